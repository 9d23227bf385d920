/*
 * Drives the list editor window TListEditF through its widgets, using helpers that find the tree
 * view, read its model cells, focus a row by its text, append a row through an add button and read
 * a table column back in AutoID order. Each test builds a PartiesFixture, opens a list for one
 * ListEditConfig, clicks named buttons, and compares the recorded messages, the model cells and
 * the stored rows. Windows that open modally from menu commands or choosers are handled inside
 * whenModal callbacks, which close them so the blocking call returns. The warehouse list saves
 * with RzToolButton1 and removes with RzToolButton3, where the other lists use btnSave and btnDel.
 */
#include "PartiesFixture.h"

#include "ListEditFrm.h"
#include "Typing.h"
#include "WindowRegistry.h"

#include <QAbstractItemView>
#include <QLineEdit>

namespace {

// The view named cxTreeList1 holds the list's rows, and every other helper reaches the model
// through it.
QAbstractItemView *tree(QWidget *list)
{
    return list->findChild<QAbstractItemView *>(u"cxTreeList1"_s);
}

QAbstractItemModel *model(QWidget *list)
{
    return tree(list)->model();
}

// Column 0 holds the row id (-1 for an unsaved row) and column 1 the first text column, so the
// default reads the first text of every row in model order.
QStringList shown(QWidget *list, int column = 1)
{
    QStringList values;
    for (int r = 0; r < model(list)->rowCount(); ++r)
        values << model(list)->index(r, column).data().toString();
    return values;
}

// Focuses the first row whose column 1 text matches; a QVERIFY2 failure returns from this helper
// only, and the test records the failure.
void focusRow(QWidget *list, const QString &text)
{
    const int row = int(shown(list).indexOf(text));
    QVERIFY2(row >= 0, qPrintable(text));
    tree(list)->setCurrentIndex(model(list)->index(row, 1));
}

// Expects the button to append its row at the end of the model; values fill columns 1, 2, … in
// order and column 0 is left to the editor.
void addRow(QWidget *list, const QString &button, const QStringList &values)
{
    click(list, button);
    const int row = model(list)->rowCount() - 1;
    for (int c = 0; c < values.size(); ++c)
        model(list)->setData(model(list)->index(row, c + 1), values[c]);
}

// NULL comes back as <NULL>, so an empty string and a NULL compare differently; the statement is
// built by concatenation, so table and column must be test constants.
QStringList stored(Db &db, const QString &table, const QString &column)
{
    QStringList values;
    QSqlQuery q = db.query(u"select "_s + column + u" from "_s + table + u" order by AutoID"_s);
    while (q.next())
        values << (q.value(0).isNull() ? u"<NULL>"_s : q.value(0).toString());
    return values;
}

} // namespace

// The list editor of the small master tables and the warehouse chooser.
class TestListEditor : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void menuCommandsOpenTheirWindows_data();
    void menuCommandsOpenTheirWindows();
    void savesAddAndUpdate_data();
    void savesAddAndUpdate();
    void typingStopsAtTheColumnsLimit_data();
    void typingStopsAtTheColumnsLimit();
    void removalsReachOnlyStoredRows();
    void failedSaveWritesNothing();
    void reloadDropsQueuedRemovals();
    void rowsDeletedMeanwhile_data();
    void rowsDeletedMeanwhile();
    void saveKeepsWhatAnotherWorkstationSaved_data();
    void saveKeepsWhatAnotherWorkstationSaved();
    void warehouseInUseIsNotDeleted_data();
    void warehouseInUseIsNotDeleted();
    void warehouseChooser();
};

void TestListEditor::menuCommandsOpenTheirWindows_data()
{
    QTest::addColumn<WindowKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("units") << WindowKind::Units << u"产品单位维护"_s;
    QTest::newRow("colours") << WindowKind::Colours << u"产品颜色维护"_s;
    QTest::newRow("packagings") << WindowKind::Packagings << u"包装方式维护"_s;
    QTest::newRow("processing") << WindowKind::ProcessingRequirements << u"加工要求维护"_s;
    QTest::newRow("warehouses") << WindowKind::Warehouses << u"仓库信息维护"_s;
    QTest::newRow("staff") << WindowKind::Staff << u"员工信息编辑"_s;
    QTest::newRow("suppliers") << WindowKind::Suppliers << u"供应商信息维护"_s;
    QTest::newRow("customers") << WindowKind::Customers << u"客户资料维护"_s;
    QTest::newRow("points rule") << WindowKind::PointsRule << u"会员积分设置"_s;
    QTest::newRow("commission rule") << WindowKind::CommissionRule << u"业务员提成比例设置"_s;
}

// The handler is registered before exec because exec blocks while the dialog is modal; it records
// the title and closes the dialog so exec returns, and no message may be recorded along the way.
void TestListEditor::menuCommandsOpenTheirWindows()
{
    QFETCH(WindowKind, kind);
    QFETCH(QString, caption);
    PartiesFixture f;
    QString opened;
    whenModal<QDialog>([&opened](QDialog *dialog) {
        opened = dialog->windowTitle();
        dialog->close();
    });
    QVERIFY(f.app.windows().exec(kind, WindowRequest{}).has_value());
    QCOMPARE(opened, caption);
    QVERIFY2(f.messages.entries.isEmpty(), qPrintable(f.messages.texts().join(u'|')));
}

void TestListEditor::savesAddAndUpdate_data()
{
    QTest::addColumn<QString>("configName");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("saveButton");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("pickList");

    QTest::newRow("units") << u"units"_s << u"dwInfo"_s << QStringList{u"jldw"_s} << u"btnSave"_s
                           << u"产品单位信息保存成功!"_s << u"units"_s;
    QTest::newRow("colours") << u"colours"_s << u"ColorInfo"_s << QStringList{u"ysmc"_s} << u"btnSave"_s
                             << u"产品颜色信息保存成功!"_s << u"colors"_s;
    QTest::newRow("packagings") << u"packagings"_s << u"BzfsInfo"_s << QStringList{u"bzfs"_s} << u"btnSave"_s
                                << u"包装方式信息保存成功!"_s << u"packagings"_s;
    QTest::newRow("processing") << u"processings"_s << u"jgyqInfo"_s << QStringList{u"jgyq"_s} << u"btnSave"_s
                                << u"加工要求信息保存成功!"_s << u"processings"_s;
    QTest::newRow("warehouses") << u"warehouses"_s << u"ckInfo"_s << QStringList{u"ckmc"_s} << u"RzToolButton1"_s
                                << u"仓库信息保存成功!"_s << QString();
    QTest::newRow("staff") << u"staff"_s << u"ygInfo"_s << QStringList{u"ygmc"_s, u"bm"_s, u"tel"_s, u"bz"_s}
                           << u"btnSave"_s << u"员工信息保存成功!"_s << QString();
}

// Any name not matched yields the staff config.
ListEditConfig configNamed(const QString &name)
{
    if (name == u"units"_s)
        return ListEditConfig::units();
    if (name == u"colours"_s)
        return ListEditConfig::colours();
    if (name == u"packagings"_s)
        return ListEditConfig::packagings();
    if (name == u"processings"_s)
        return ListEditConfig::processings();
    if (name == u"warehouses"_s)
        return ListEditConfig::warehouses();
    return ListEditConfig::staff();
}

// The key here is colors while the config name is colours; any other name returns the processings
// list.
QStringList pickListOf(AppContext &app, const QString &name)
{
    if (name == u"units"_s)
        return app.pickLists().units;
    if (name == u"colors"_s)
        return app.pickLists().colors;
    if (name == u"packagings"_s)
        return app.pickLists().packagings;
    return app.pickLists().processings;
}

void TestListEditor::savesAddAndUpdate()
{
    QFETCH(QString, configName);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QString, saveButton);
    QFETCH(QString, message);
    QFETCH(QString, pickList);
    PartiesFixture f;
    TListEditF list(f.app, configNamed(configName));
    list.show();
    // The list opens with no rows on an empty table.
    QCOMPARE(shown(&list), QStringList{});

    QStringList full;
    for (int c = 0; c < columns.size(); ++c)
        full << u"值"_s + QString::number(c);
    // The first row gets 值0, 值1, … in its columns, one per configured column.
    addRow(&list, u"btnAdd"_s, full);
    // The second row stays empty, and a cell of the first is still in its editor.
    click(&list, u"btnAdd"_s);
    // The line editor's text 甲 is set but not committed to the model, so the save must take the
    // editor's value over the model's 值0.
    const QModelIndex typed = model(&list)->index(0, 1);
    tree(&list)->setCurrentIndex(typed);
    tree(&list)->edit(typed);
    auto *editor = qobject_cast<QLineEdit *>(tree(&list)->indexWidget(typed));
    QVERIFY(editor);
    editor->setText(u"甲"_s);
    click(&list, saveButton);

    // Exactly one information message appears, two rows are inserted, and column 0 must now show
    // the ids written back.
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Information);
    const QStringList ids = stored(f.db(), table, u"AutoID"_s);
    QCOMPARE(ids.size(), 2);
    QCOMPARE(shown(&list, 0), ids);
    // The untouched second row is stored as an empty string, not NULL, because stored would report
    // NULL as <NULL>.
    QCOMPARE(stored(f.db(), table, columns[0]), (QStringList{u"甲"_s, QString()}));
    for (const QString &column : columns.mid(1))
        QCOMPARE(stored(f.db(), table, column).constLast(), QString());
    if (!pickList.isEmpty()) {
        // The colour pick list holds an empty entry ahead of the stored values; the other pick
        // lists hold only the stored values.
        const QStringList expected = pickList == u"colors"_s ? QStringList{QString(), u"甲"_s, QString()}
                                                             : QStringList{u"甲"_s, QString()};
        QCOMPARE(pickListOf(f.app, pickList), expected);
    }

    // A second save updates the rows the first one inserted.
    model(&list)->setData(model(&list)->index(1, 1), u"乙"_s);
    // Unchanged AutoIDs mean the second save updated the rows instead of inserting new ones; the
    // first row's second column still holds 值1 from addRow.
    click(&list, saveButton);
    QCOMPARE(stored(f.db(), table, u"AutoID"_s), ids);
    QCOMPARE(stored(f.db(), table, columns[0]), (QStringList{u"甲"_s, u"乙"_s}));
    if (columns.size() > 1)
        QCOMPARE(stored(f.db(), table, columns[1]).constFirst(), u"值1"_s);
}

void TestListEditor::typingStopsAtTheColumnsLimit_data()
{
    QTest::addColumn<QString>("configName");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("cell");          // the list's column, 1 for the first text
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("saveButton");
    QTest::addColumn<int>("limit");
    QTest::newRow("unit") << u"units"_s << u"dwInfo"_s << 1 << u"jldw"_s << u"btnSave"_s << 50;
    QTest::newRow("warehouse") << u"warehouses"_s << u"ckInfo"_s << 1 << u"ckmc"_s << u"RzToolButton1"_s << 100;
    QTest::newRow("staff name") << u"staff"_s << u"ygInfo"_s << 1 << u"ygmc"_s << u"btnSave"_s << 50;
    QTest::newRow("staff remark") << u"staff"_s << u"ygInfo"_s << 4 << u"bz"_s << u"btnSave"_s << 200;
}

void TestListEditor::typingStopsAtTheColumnsLimit()
{
    QFETCH(QString, configName);
    QFETCH(QString, table);
    QFETCH(int, cell);
    QFETCH(QString, column);
    QFETCH(QString, saveButton);
    QFETCH(int, limit);
    PartiesFixture f;
    TListEditF list(f.app, configNamed(configName));
    list.show();
    click(&list, u"btnAdd"_s);
    const QModelIndex index = model(&list)->index(0, cell);
    tree(&list)->setCurrentIndex(index);
    tree(&list)->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(tree(&list)->indexWidget(index));
    QVERIFY(editor);
    // Example for units with limit 50: 49 copies of a followed by xyz are 52 typed characters, and
    // the stored value is the first 50, ending in x.
    const QString typed = QString(limit - 1, u'a') + u"xyz"_s;
    QTest::keyClicks(editor, typed);
    // Return commits the editor's text to the model before the save.
    QTest::keyClick(editor, Qt::Key_Return);
    click(&list, saveButton);

    QCOMPARE(stored(f.db(), table, column), QStringList{typed.left(limit)});
}

void TestListEditor::removalsReachOnlyStoredRows()
{
    PartiesFixture f;
    f.db().exec(u"insert into dwInfo (jldw) values (?), (?)"_s, {u"米"_s, u"支"_s});
    TListEditF list(f.app, ListEditConfig::units());
    list.show();
    // Removing the unsaved row only drops it, while removing the stored row 米 queues its id, so
    // DeletedIDs holds 1 entry, not 2.
    addRow(&list, u"btnAdd"_s, {u"新"_s});
    focusRow(&list, u"新"_s);
    click(&list, u"btnDel"_s);
    focusRow(&list, u"米"_s);
    click(&list, u"btnDel"_s);
    QCOMPARE(shown(&list), QStringList{u"支"_s});
    QCOMPARE(list.DeletedIDs().size(), 1);
    // Nothing reaches the table before 保存.
    QCOMPARE(stored(f.db(), u"dwInfo"_s, u"jldw"_s), (QStringList{u"米"_s, u"支"_s}));
    // The save carries out the queued delete, empties the queue and refreshes the units pick list.
    click(&list, u"btnSave"_s);
    QCOMPARE(stored(f.db(), u"dwInfo"_s, u"jldw"_s), QStringList{u"支"_s});
    QVERIFY(list.DeletedIDs().isEmpty());
    QCOMPARE(f.app.pickLists().units, QStringList{u"支"_s});
}

void TestListEditor::failedSaveWritesNothing()
{
    PartiesFixture f;
    f.db().exec(u"insert into ColorInfo (ysmc) values (?), (?)"_s, {u"白"_s, u"黑"_s});
    // The pick list is filled before the edits so the test can check that the failed save leaves
    // it unchanged.
    f.app.pickLists().FillColorCombo(f.db());
    // Only the value 坏 is refused, so the rename, the delete and the first insert would each
    // succeed alone; the save must still leave the table untouched.
    f.refuseText(u"ColorInfo"_s, u"ysmc"_s, u"坏"_s);
    TListEditF list(f.app, ListEditConfig::colours());
    list.show();
    model(&list)->setData(model(&list)->index(0, 1), u"银白"_s);
    focusRow(&list, u"黑"_s);
    click(&list, u"btnDel"_s);
    addRow(&list, u"btnAdd"_s, {u"香槟"_s});
    addRow(&list, u"btnAdd"_s, {u"坏"_s});
    click(&list, u"btnSave"_s);

    // One critical message carries the database's refusal text.
    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Critical);
    QVERIFY2(f.messages.entries[0].text.contains(u"refused"_s), qPrintable(f.messages.entries[0].text));
    QCOMPARE(stored(f.db(), u"ColorInfo"_s, u"ysmc"_s), (QStringList{u"白"_s, u"黑"_s}));
    // The list keeps the work: no id was written back, the removal is still queued.
    QCOMPARE(shown(&list, 0).mid(1), (QStringList{u"-1"_s, u"-1"_s}));
    QCOMPARE(list.DeletedIDs().size(), 1);
    QCOMPARE(f.app.pickLists().colors, (QStringList{QString(), u"白"_s, u"黑"_s}));

    // Put right, the same list saves everything at once.
    f.messages.clear();
    // Renaming row 2 away from 坏 lets the whole batch through: the rename to 银白, the queued
    // removal of 黑 and both inserts.
    model(&list)->setData(model(&list)->index(2, 1), u"古铜"_s);
    click(&list, u"btnSave"_s);
    QCOMPARE(f.messages.texts(), QStringList{u"产品颜色信息保存成功!"_s});
    QCOMPARE(stored(f.db(), u"ColorInfo"_s, u"ysmc"_s), (QStringList{u"银白"_s, u"香槟"_s, u"古铜"_s}));
}

void TestListEditor::reloadDropsQueuedRemovals()
{
    PartiesFixture f;
    f.db().exec(u"insert into ckInfo (ckmc) values (?), (?)"_s, {u"一号仓"_s, u"二号仓"_s});
    // Runs while the warehouse chooser is modal: it queues the removal of 一号仓 and adds an unsaved
    // row, then filters.
    whenModal<TListEditF>([&f](TListEditF *list) {
        auto *filter = list->findChild<QLineEdit *>(u"edtFilter"_s);
        QVERIFY(filter->isVisible());
        focusRow(list, u"一号仓"_s);
        click(list, u"RzToolButton3"_s);
        addRow(list, u"btnAdd"_s, {u"未存仓"_s});
        // Filtering reloads: the removal and the unsaved row are gone with it.
        filter->setText(u"二号"_s);
        QCOMPARE(shown(list), QStringList{u"二号仓"_s});
        QVERIFY(list->DeletedIDs().isEmpty());
        filter->setText(QString());
        QCOMPARE(shown(list), (QStringList{u"一号仓"_s, u"二号仓"_s}));
        click(list, u"RzToolButton1"_s);
        list->close();
    });
    // The chooser yields nullopt because the list was closed without choosing.
    QCOMPARE(f.app.choosers().warehouse(nullptr, u"仓库选择-入库单"_s), std::nullopt);
    QCOMPARE(f.messages.texts(), QStringList{u"仓库信息保存成功!"_s});
    // The save after the filter was cleared had nothing queued, so both warehouses remain and 未存仓
    // was never stored.
    QCOMPARE(stored(f.db(), u"ckInfo"_s, u"ckmc"_s), (QStringList{u"一号仓"_s, u"二号仓"_s}));
}

void TestListEditor::rowsDeletedMeanwhile_data()
{
    QTest::addColumn<QString>("configName");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("renamed");   // else removed from the list
    QTest::addColumn<QString>("message");
    QTest::newRow("unit renamed") << u"units"_s << u"dwInfo"_s << u"jldw"_s << true << u"计量单位[丙]已被其他工作站删除!"_s;
    QTest::newRow("colour removed") << u"colours"_s << u"ColorInfo"_s << u"ysmc"_s << false
                                    << u"颜色[甲]已被其他工作站删除!"_s;
    QTest::newRow("packaging renamed") << u"packagings"_s << u"BzfsInfo"_s << u"bzfs"_s << true
                                       << u"包装方式[丙]已被其他工作站删除!"_s;
    QTest::newRow("processing removed") << u"processings"_s << u"jgyqInfo"_s << u"jgyq"_s << false
                                        << u"加工要求[甲]已被其他工作站删除!"_s;
    QTest::newRow("warehouse renamed") << u"warehouses"_s << u"ckInfo"_s << u"ckmc"_s << true
                                       << u"仓库[丙]已被其他工作站删除!"_s;
    QTest::newRow("warehouse removed") << u"warehouses"_s << u"ckInfo"_s << u"ckmc"_s << false
                                       << u"仓库[甲]已被其他工作站删除!"_s;
    QTest::newRow("staff renamed") << u"staff"_s << u"ygInfo"_s << u"ygmc"_s << true << u"员工[丙]已被其他工作站删除!"_s;
}

void TestListEditor::rowsDeletedMeanwhile()
{
    QFETCH(QString, configName);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(bool, renamed);
    QFETCH(QString, message);
    PartiesFixture f;
    // Test constants only.
    f.db().exec(u"insert into %1 (%2) values (?), (?)"_s.arg(table, column), {u"甲"_s, u"乙"_s});
    const bool warehouses = configName == u"warehouses"_s;
    TListEditF list(f.app, configNamed(configName));
    list.show();
    focusRow(&list, u"甲"_s);
    if (renamed)
        model(&list)->setData(model(&list)->index(0, 1), u"丙"_s);
    else
        click(&list, warehouses ? u"RzToolButton3"_s : u"btnDel"_s);
    addRow(&list, u"btnAdd"_s, {u"丁"_s});
    // The other workstation deletes 甲 after the list loaded it, whether the list renamed it to 丙
    // or queued its removal.
    f.db().exec(u"delete from %1 where %2 = ?"_s.arg(table, column), {u"甲"_s});
    click(&list, warehouses ? u"RzToolButton1"_s : u"btnSave"_s);
    // One warning names the row by its text in the list (丙 when renamed, 甲 when removed), and only
    // 乙 is left, so the new row 丁 was not stored either.
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
    QCOMPARE(stored(f.db(), table, column), QStringList{u"乙"_s});
}

void TestListEditor::saveKeepsWhatAnotherWorkstationSaved_data()
{
    QTest::addColumn<QString>("configName");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("otherColumn");   // what the other workstation changes of the first row
    QTest::addColumn<int>("typedCell");         // the list's column typed into, in the first row
    QTest::addColumn<QString>("expected");      // the first row's columns afterwards
    QTest::newRow("warehouse, another row") << u"warehouses"_s << u"ckInfo"_s << QString() << 1
                                            << u"一号仓改"_s;
    QTest::newRow("staff, another column of the row") << u"staff"_s << u"ygInfo"_s << u"bm"_s << 3
                                                      << u"甲|财务部|1234|"_s;
}

// Another workstation saves the list while it is open here: what is typed here is
// saved beside it, and nothing of its own is written back from this list.
void TestListEditor::saveKeepsWhatAnotherWorkstationSaved()
{
    QFETCH(QString, configName);
    QFETCH(QString, table);
    QFETCH(QString, otherColumn);
    QFETCH(int, typedCell);
    QFETCH(QString, expected);
    PartiesFixture f;
    const bool warehouses = configName == u"warehouses"_s;
    // Test constants only.
    if (warehouses)
        f.db().exec(u"insert into ckInfo (ckmc) values ('一号仓'), ('二号仓')"_s);
    else
        f.db().exec(u"insert into ygInfo (ygmc, bm, tel, bz) values ('甲', '销售部', '', ''), ('乙', '', '', '')"_s);
    TListEditF list(f.app, configNamed(configName));
    list.show();
    // grab renders the shown window, which must give a non-null pixmap before typing.
    QVERIFY(!list.grab().isNull());
    // List column 1 of warehouses is the name, and column 3 of staff is tel by the column order
    // ygmc, bm, tel, bz.
    typeIntoCell(tree(&list), model(&list)->index(0, typedCell), warehouses ? u"一号仓改"_s : u"1234"_s);

    // Fixed names of the test's own tables.
    if (warehouses)
        f.db().exec(u"update ckInfo set ckmc = '二号仓改' where ckmc = '二号仓'"_s);
    else
        f.db().exec(u"update ygInfo set %1 = '财务部' where ygmc = '甲'"_s.arg(otherColumn));
    // For warehouses, the other workstation's rename to 二号仓改 must survive; for staff, its change
    // to bm survives next to the tel typed here, as 甲|财务部|1234| shows.
    click(&list, warehouses ? u"RzToolButton1"_s : u"btnSave"_s);
    // value(0) gives a default entry when nothing was recorded, so an empty message list fails the
    // comparison instead of indexing out of range.
    QCOMPARE(f.messages.entries.value(0).icon, Messages::Icon::Information);
    if (warehouses) {
        QCOMPARE(stored(f.db(), table, u"ckmc"_s), (QStringList{expected, u"二号仓改"_s}));
    } else {
        QSqlQuery q = f.db().query(u"select ygmc, bm, tel, bz from ygInfo order by AutoID"_s);
        QVERIFY(q.next());
        QCOMPARE(QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString()})
                     .join(u'|'),
                 expected);
    }
}

void TestListEditor::warehouseInUseIsNotDeleted_data()
{
    QTest::addColumn<QString>("usedBy");   // the statement that names warehouse ? (its id)
    QTest::addColumn<QString>("message");
    QTest::newRow("stock") << u"insert into kcInfo (cpId, ckId, xccd, sl) values (1, ?, 6000, 0)"_s
                           << u"仓库[一号仓]已经在库存中使用,无法删除!"_s;
    QTest::newRow("purchase") << u"insert into rkd_m (rkbh, ckId, zxzt) values ('R1', ?, '已执行')"_s
                              << u"仓库[一号仓]已经在入库单中使用,无法删除!"_s;
    QTest::newRow("transfer's destination") << u"insert into dbd_m (dbdh, drckId, zxzt) values ('D1', ?, '未执行')"_s
                                            << u"仓库[一号仓]已经在调拨单中使用,无法删除!"_s;
    QTest::newRow("unused") << QString() << QString();
}

// A warehouse that stock or a document names stays when the list deletes it.
void TestListEditor::warehouseInUseIsNotDeleted()
{
    QFETCH(QString, usedBy);
    QFETCH(QString, message);
    PartiesFixture f;
    // insert returns the new row's id, which is bound to the ? of usedBy.
    const int warehouse = f.db().insert(u"insert into ckInfo (ckmc) values ('一号仓')"_s);
    if (!usedBy.isEmpty())
        f.db().exec(usedBy, {warehouse});
    TListEditF list(f.app, ListEditConfig::warehouses());
    list.show();
    focusRow(&list, u"一号仓"_s);
    click(&list, u"RzToolButton3"_s);
    click(&list, u"RzToolButton1"_s);
    // With no use of the warehouse there is no message, and the delete reaches the table.
    if (message.isEmpty()) {
        QCOMPARE(stored(f.db(), u"ckInfo"_s, u"ckmc"_s), QStringList());
        return;
    }
    // Each kind of use is reported by a warning that names where the warehouse is used, and the
    // row stays in the table.
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
    QCOMPARE(stored(f.db(), u"ckInfo"_s, u"ckmc"_s), QStringList{u"一号仓"_s});
}

void TestListEditor::warehouseChooser()
{
    PartiesFixture f;
    // The names with 50% and 500 check that a typed % matches literally rather than as a wildcard:
    // the filter " 50% " shows only 东区50%仓, so its surrounding spaces are not matched.
    for (const QString &name : {u"东仓"_s, u"西仓"_s, u"东区50%仓"_s, u"东区500仓"_s})
        f.db().exec(u"insert into ckInfo (ckmc) values (?)"_s, {name});
    const int west = f.db().scalar(u"select AutoID from ckInfo where ckmc = ?"_s, {u"西仓"_s}).toInt();
    // Without rights the chooser still lets the user choose, but the save button is disabled.
    f.loginWithoutRights();

    whenModal<TListEditF>([&f](TListEditF *list) {
        QCOMPARE(list->windowTitle(), u"仓库选择-调拨单-调出仓库"_s);
        QVERIFY(list->findChild<QAbstractButton *>(u"btnChoose"_s)->isVisible());
        // Saving needs the maintenance right.
        QVERIFY(!list->findChild<QAbstractButton *>(u"RzToolButton1"_s)->isEnabled());
        auto *filter = list->findChild<QLineEdit *>(u"edtFilter"_s);
        filter->setText(u" 50% "_s);
        QCOMPARE(shown(list), QStringList{u"东区50%仓"_s});
        filter->setText(u"仓"_s);
        QCOMPARE(shown(list).size(), 4);

        // With no current row, choosing warns once, and after an unsaved row is added it warns
        // again; the window stays open both times.
        tree(list)->setCurrentIndex({});
        click(list, u"btnChoose"_s);
        addRow(list, u"btnAdd"_s, {u"新仓"_s});
        click(list, u"btnChoose"_s);
        QCOMPARE(f.messages.texts(), (QStringList{u"请选择一个仓库!"_s, u"请先保存新添加的仓库后在选择!"_s}));
        QCOMPARE(f.messages.entries[1].icon, Messages::Icon::Warning);
        QVERIFY(list->isVisible());
        focusRow(list, u"西仓"_s);
        // The double-click chooses the focused row, so the chooser returns the id of 西仓 read
        // earlier.
        emit tree(list)->doubleClicked(tree(list)->currentIndex());
    });
    QCOMPARE(f.app.choosers().warehouse(nullptr, u"仓库选择-调拨单-调出仓库"_s), std::optional<int>(west));
}

QTEST_MAIN(TestListEditor)
#include "dbt_listeditor.moc"
