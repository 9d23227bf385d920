/*
 * Drives the program's windows end to end with Qt Test, replaying scripted steps as real clicks,
 * key presses and input-method text. Fixture seeds a small shop and shows the main window afresh
 * for every data row. runCommand triggers a main-window command and hands the opened dialog or MDI
 * child to exercise, which calls act for each step and recurses into every modal dialog a step
 * opens. Modal dialogs are caught by whenModal timers armed before the step that opens them, and
 * each caught dialog is closed again so its exec() returns. Messages shown along the way are read
 * back from the fixture and compared per row.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "Db.h"
#include "DocumentWindows.h"
#include "MainFrm.h"
#include "MasterdataWindows.h"
#include "ModalDriver.h"
#include "PickLists.h"
#include "QueryShop.h"
#include "QueryWindows.h"
#include "TestDb.h"
#include "TextLimits.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

// The shop's documents lie in this month, which the lists show by default; the
// typed date ranges run over the whole month.
QDate firstOfMonth()
{
    // The result moves with the clock: on any day of a month it is the 1st of that month.
    const QDate today = QDate::currentDate();
    return {today.year(), today.month(), 1};
}

// The small shop every window opens on: both kinds of product in two warehouses, and
// purchases, sales and transfers executed and not, settled and not, a return of each
// party, stock rows, settlements, a points exchange, a cost and a salesman.
struct WindowShop : QueryShop
{
    // Ids handed back by product() in the constructor; the document lines and stock rows below
    // refer to them.
    int profile = 0;
    int hardware = 0;

    explicit WindowShop(const Db &database)
        : QueryShop(database)
    {
        // Every document and settlement carries 10:00 on the 1st of the month, inside the
        // {from}..{to} range that substitute types.
        const QDateTime day(firstOfMonth(), QTime(10, 0));
        profile = product(u"P60"_s, 1, 1.2);
        // The second product gets a maker and a series of its own, and the inherited series member
        // is reassigned to that series before H1 is added.
        const int hardwareMaker = db.insert(u"insert into cjInfo (cjmc, lx) values ('五金厂', 2)"_s);
        series = db.insert(u"insert into xlInfo (xlmc, cjInfoId, xl) values ('拉手', ?, 2)"_s, {hardwareMaker});
        hardware = product(u"H1"_s, 2);
        // No where clause: both products get the same colour, unit, number and stock bounds.
        db.exec(u"update cpInfo set ys = '银白', dw = '支', bh = '1.2', MinSL = 50, MaxSL = 500"_s);
        db.exec(u"insert into ygInfo (ygmc) values ('赵六')"_s);
        // Applies to every customer row, as the update below applies to every supplier row.
        db.exec(u"update KeHuInfo set jf = 120, zhje = 0"_s);
        db.exec(u"update gysInfo set zhje = 0"_s);

        // Every purchase gets the same two lines, one for each product, and its two status columns
        // are then written directly. The id is returned so that R1 can be tied to a jsInfo row.
        auto purchaseOf = [&](const QString &number, bool isReturn, const QString &state, const QString &settled) {
            const int id = purchase(number, day, isReturn);
            purchaseLine(id, profile, 1, 10, 20, 72, 6000);
            purchaseLine(id, hardware, 2, 50, 3);
            db.exec(u"update rkd_m set zxzt = ?, jszt = ? where AutoID = ?"_s, {state, settled, id});
            return id;
        };
        // R1 takes the first value in both columns and gets the settlement row below. R2 takes the
        // other value in both, R3 is the return, and R4 differs from R1 only in the second column.
        // listOpensItsWindows edits R2 and views R1.
        const int settledPurchase = purchaseOf(u"R1"_s, false, u"已执行"_s, u"已结算"_s);
        purchaseOf(u"R2"_s, false, u"未执行"_s, u"未结算"_s);
        purchaseOf(u"R3"_s, true, u"已执行"_s, u"未结算"_s);
        purchaseOf(u"R4"_s, false, u"已执行"_s, u"未结算"_s);

        // Sales mirror the purchases and also name '赵六', the staff row inserted above, in ywy.
        auto saleOf = [&](const QString &number, bool isReturn, const QString &state, const QString &settled) {
            const int id = sale(number, day, isReturn);
            saleLine(id, profile, 1, 4, 25, 28.8, 6000, 6000);
            saleLine(id, hardware, 2, 10, 5);
            db.exec(u"update xsd_m set zxzt = ?, jszt = ?, ywy = '赵六' where AutoID = ?"_s, {state, settled, id});
            return id;
        };
        // X4 is the document the settlement rows pick from the 销售订单 list and settle.
        const int settledSale = saleOf(u"X1"_s, false, u"已执行"_s, u"已结算"_s);
        saleOf(u"X2"_s, false, u"未执行"_s, u"未结算"_s);
        saleOf(u"X3"_s, true, u"已执行"_s, u"未结算"_s);
        saleOf(u"X4"_s, false, u"已执行"_s, u"未结算"_s);

        // warehouseA and warehouseB are inherited from QueryShop. D1 moves both products between
        // them, while D2 has only a hardware line.
        const int moved = transfer(u"D1"_s, day, warehouseA, warehouseB);
        transferLine(moved, profile, 1, 1);
        transferLine(moved, hardware, 2, 5);
        // Runs over every dbd_c row with lx = 1, in both transfers, not only D1.
        db.exec(u"update dbd_c set xccd = 6000 where lx = 1"_s);
        // Only D1's state is written. D2 keeps what transfer() gave it and is the transfer opened
        // for editing in the list and chooser tests.
        db.exec(u"update dbd_m set zxzt = '已执行' where AutoID = ?"_s, {moved});
        const int open = transfer(u"D2"_s, day, warehouseA, warehouseB);
        transferLine(open, hardware, 2, 2);

        // Each product is split over both warehouses, 9 and 1 of the profile and 55 and 5 of the
        // hardware.
        stock(profile, warehouseA, 6000, 9, 1300);
        stock(profile, warehouseB, 6000, 1, 140);
        stock(hardware, warehouseA, 0, 55, 165);
        stock(hardware, warehouseB, 0, 5, 15);
        // Touches only rows whose xccd is 6000, the two profile rows: 9 × 7.2 = 64.8 and 1 × 7.2 =
        // 7.2.
        db.exec(u"update kcInfo set zzl = sl * 7.2 where xccd = 6000"_s);

        // The two settlements are tied to R1 and X1 by id and number. longRemarkIsRefusedOnSave
        // expects jsInfo to still hold exactly these 2 rows after a refused save.
        db.exec(u"insert into jsInfo (lx, ddid, ddxh, jsfs, yjsje, wjsje, yhje, jsrq) values (?, ?, 'R1', '现金', 350, 0, 0, ?)"_s,
                {u"采购订单"_s, settledPurchase, day});
        db.exec(u"insert into jsInfo (lx, ddid, ddxh, jsfs, yjsje, wjsje, yhje, jsrq) values (?, ?, 'X1', '现金', 770, 0, 0, ?)"_s,
                {u"销售订单"_s, settledSale, day});
        // The points exchange names the same customer text that the customer grids are clicked by
        // in the rows below.
        db.exec(u"insert into jfdh (khid, khmc, dhrq, dhjf, dqdhje, bz) values (?, '甲门窗', ?, 20, 20, '')"_s,
                {customer, day});
        // The single Cost row is the one "grd1=房租" selects, and a refused cost save must leave the
        // count at 1.
        db.exec(u"insert into Cost (CostType, CostDate, Amount, UserName, remark) values ('房租', ?, 800, '经理', '')"_s,
                {day});
    }
};

// The program as it runs after the start-up: every subsystem's windows registered, the
// pick lists filled, the manager (who holds every right) logged in, the main window shown.
struct Fixture : AppFixture
{
    // Members are built in declaration order, so the shop's rows exist before TMainF is
    // constructed.
    WindowShop shop{t.db()};
    TMainF mainF{app};

    // A failing QCOMPARE or QVERIFY here only returns from the constructor. The test body then
    // goes on with a half-built fixture, and its later checks stop on QTest::currentTestFailed.
    Fixture()
    {
        // The program folder is the source tree, whose delivered report templates the
        // start-up copies into the user's folder.
        app.setPaths(AppPaths::forFolders(QStringLiteral(PLDR_FIXTURES_DIR) + u"/../.."_s, folder.path(), folder.path()));
        // Compared with an empty string, so any text the call returns fails the test and is
        // printed.
        QCOMPARE(app.paths().prepareUserFolders(), QString());
        registerMasterdataWindows(app);
        registerDocumentWindows(app);
        registerQueryWindows(app);
        fillPickListsAtStartUp(app);
        app.loadPointsRule();
        // A fixed size gives every row the same geometry for the grabbed pictures and for click
        // points computed from widget rectangles.
        mainF.resize(1280, 800);
        mainF.show();
        // Clicks and grabs need a mapped window, so the constructor waits for the main window to
        // be exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&mainF));
    }
};

// Replaces every {from} with the 1st of the current month and every {to} with its last day, found
// as the 1st of the next month minus one day. In a month of 30 days, {to} is its 30th. Text
// without placeholders comes back unchanged.
QString substitute(QString text)
{
    const QDate first = firstOfMonth();
    text.replace(u"{from}"_s, first.toString(u"yyyy-MM-dd"_s));
    text.replace(u"{to}"_s, first.addMonths(1).addDays(-1).toString(u"yyyy-MM-dd"_s));
    return text;
}

// Text as an input method hands it over: the way CJK text reaches a widget.
void typeText(QWidget *widget, const QString &text)
{
    // Only a commit string is set, with no preedit, and sendEvent delivers it synchronously. For
    // line edits it inserts at the cursor, which is why callers clear the widget first.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// Where a grid shows the text, for a click on that row.
QModelIndex findShown(const QAbstractItemModel *model, const QString &text, const QModelIndex &parent = {})
{
    // Depth-first and row by row: the row's own columns are compared before the children under its
    // column 0. The display text must match exactly, and the first match wins. An invalid index
    // means the text is shown nowhere, e.g. a product row under a collapsed series is still found.
    for (int r = 0; r < model->rowCount(parent); ++r) {
        for (int c = 0; c < model->columnCount(parent); ++c) {
            const QModelIndex index = model->index(r, c, parent);
            if (index.data().toString() == text)
                return index;
        }
        const QModelIndex child = findShown(model, text, model->index(r, 0, parent));
        if (child.isValid())
            return child;
    }
    return {};
}

QAbstractItemView *itemView(QWidget *widget)
{
    // Either the widget itself or its first descendant view. The result is null when there is
    // neither.
    if (auto *view = qobject_cast<QAbstractItemView *>(widget))
        return view;
    return widget->findChild<QAbstractItemView *>();
}

QString grabFolder()
{
    // Empty when the variable is unset, and then pictures are only grabbed, never saved.
    return qEnvironmentVariable("PLDR_TEST_GRABS");
}

// Paints the window the way the screen would show it; with PLDR_TEST_GRABS naming a
// folder, the picture is kept there to be looked at.
void paint(QWidget *window, const QString &name)
{
    // An MDI child's window() is the main window, so its picture shows the whole frame around it.
    QWidget *shown = window->isWindow() ? window : window->window();
    const QPixmap picture = shown->grab();
    QVERIFY2(!picture.isNull(), qPrintable(name));
    if (!grabFolder().isEmpty()) {
        QString file = name;
        // Slashes are replaced so that a name cannot point into a subfolder of the grab folder.
        file.replace(u'/', u'_');
        QDir().mkpath(grabFolder());
        picture.save(grabFolder() + u'/' + file + u".png"_s);
    }
}

// "field=table.column,...,-field": every field of the window that takes typing is named,
// a stored text with the column it writes, whose limit it must take, and a number or a
// filter with "-". A field with a validator takes numbers only.
void checkTextLimits(QWidget *window, const QString &fields)
{
    // "EditBz=jfdh.bz,-EditDhjf" parses into columns {EditBz → jfdh.bz} and others {EditDhjf}.
    // Only the text after the first '=' is kept as the column.
    QHash<QString, QString> columns;
    QStringList others;
    for (const QString &field : fields.split(u',')) {
        if (field.startsWith(u'-'))
            others << field.mid(1);
        else
            columns.insert(field.section(u'=', 0, 0), field.section(u'=', 1));
    }
    QStringList found;
    // Only line edits are checked. Boxes of several lines are not line edits, and their length is
    // tested on saving instead.
    for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        QWidget *owner = edit->parentWidget();
        // The text fields of dates and spin boxes take what their owners allow.
        if (qobject_cast<QAbstractSpinBox *>(owner) || !edit->isVisible() || !edit->isEnabled() || edit->isReadOnly()
            || edit->validator())
            continue;
        // An editable combo's inner line edit is reported under the combo's name, e.g. cmbYwy.
        const QString name = qobject_cast<QComboBox *>(owner) ? owner->objectName() : edit->objectName();
        found << name;
        // Names given with '-' are only recorded as found; their limits are not compared.
        if (others.contains(name))
            continue;
        QVERIFY2(columns.contains(name), qPrintable(name + u" takes typing but is not named"_s));
        const QString column = columns.value(name);
        // "xsd_m.fhr" gives the table "xsd_m" and the column "fhr". A column without a limit fails
        // on the next line.
        const int limit = TextLimits::forColumn(column.section(u'.', 0, 0), column.section(u'.', 1));
        QVERIFY2(limit > 0, qPrintable(column + u" has no limit"_s));
        QVERIFY2(edit->maxLength() == limit,
                 qPrintable(u"%1 takes %2 characters, %3 %4"_s.arg(name).arg(edit->maxLength()).arg(column).arg(limit)));
    }
    // The reverse check covers named columns only. Every stored field named must have been found,
    // while a '-' name may be absent from the window.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        QVERIFY2(found.contains(it.key()), qPrintable(it.key() + u" takes no typing"_s));
}

// One thing a person does in a window, named by the widget's objectName: "name" clicks a
// button (a check box toggles) or a context menu's item, "name=text" types a date, a text or a drop-down choice,
// clicks the row of a grid that shows the text, or the tab of the page of that name. A
// grid's row is double-clicked when asked to; "name=" then double-clicks below the rows.
// "name^title" clicks a grid's column title; "#..." checks the text fields' limits.
void act(QWidget *window, const QString &step, bool doubleClick = false)
{
    // Tested before '=', so a column title step is never split into a name and a value.
    if (step.contains(u'^')) {
        auto *holder = window->findChild<QWidget *>(step.section(u'^', 0, 0));
        QVERIFY2(holder, qPrintable(step));
        QAbstractItemView *view = itemView(holder);
        // A table view keeps its column titles in its horizontal header and a tree view in
        // header().
        QHeaderView *header = qobject_cast<QTableView *>(view) ? static_cast<QTableView *>(view)->horizontalHeader()
                                                               : static_cast<QTreeView *>(view)->header();
        const QString title = step.section(u'^', 1);
        int section = 0;
        // The first section whose header text equals the title is taken. Running past the last
        // section, or reaching a hidden one, fails the step.
        while (section < header->count()
               && header->model()->headerData(section, Qt::Horizontal).toString() != title)
            ++section;
        QVERIFY2(section < header->count() && !header->isSectionHidden(section), qPrintable(step));
        // The click lands in the middle of the section's visible part, so a scrolled header still
        // receives it on the right title.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                 header->height() / 2));
        return;
    }
    if (step.startsWith(u'#')) {
        checkTextLimits(window, step.mid(1));
        return;
    }
    // Only the first '=' splits, so the value may itself contain '='. Placeholders are substituted
    // in the value alone.
    const qsizetype split = step.indexOf(u'=');
    const QString name = split < 0 ? step : step.left(split);
    const QString value = split < 0 ? QString() : substitute(step.mid(split + 1));
    auto *widget = window->findChild<QWidget *>(name);
    // Context-menu items are QActions, reached only when no widget has the name and the step has
    // no '='. They are triggered directly, but only if they are visible and enabled, as a shown
    // menu would offer them.
    if (!widget && split < 0) {
        if (QAction *item = window->findChild<QAction *>(name)) {
            QVERIFY2(item->isVisible() && item->isEnabled(), qPrintable(name + u" is not offered"_s));
            item->trigger();
            return;
        }
    }
    QVERIFY2(widget, qPrintable(u"no "_s + name));
    QVERIFY2(widget->isVisible() && widget->isEnabled(), qPrintable(name + u" cannot be reached"_s));
    if (split < 0) {
        auto *button = qobject_cast<QAbstractButton *>(widget);
        QVERIFY2(button, qPrintable(name));
        // A check box takes clicks on its box and text only, which begin at its left.
        const bool box = button->isCheckable() && !qobject_cast<QPushButton *>(button)
                         && !qobject_cast<QToolButton *>(button);
        const bool wasChecked = button->isChecked();
        QTest::mouseClick(button, Qt::LeftButton, {},
                          box ? QPoint(button->height() / 2, button->height() / 2) : button->rect().center());
        if (box)
            QVERIFY2(button->isChecked() != wasChecked || qobject_cast<QRadioButton *>(button), qPrintable(name));
        return;
    }
    if (auto *date = qobject_cast<QDateEdit *>(widget)) {
        // Digits fill the year, month and day from the start, an empty box included.
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(5, date->height() / 2));
        QTest::keyClick(date, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(date, QString(value).remove(u'-'));
        QTest::keyClick(date, Qt::Key_Tab);
        QCOMPARE(date->date(), QDate::fromString(value, u"yyyy-MM-dd"_s));
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        if (combo->isEditable()) {
            // An editable combo is cleared and filled through the input method, like a line edit.
            combo->lineEdit()->clear();
            typeText(combo->lineEdit(), value);
        } else {
            // The text must be an exact item. It is reached by Home and then Down index times, so
            // the choice arrives by keys rather than by setCurrentIndex.
            const int index = combo->findText(value);
            QVERIFY2(index >= 0, qPrintable(name + u": "_s + value));
            combo->setFocus();
            QTest::keyClick(combo, Qt::Key_Home);
            for (int i = 0; i < index; ++i)
                QTest::keyClick(combo, Qt::Key_Down);
        }
        QCOMPARE(combo->currentText(), value);
        return;
    }
    if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        // The value names the page's objectName, e.g. TabSheet2, not the text on its tab.
        const int index = tabs->indexOf(tabs->findChild<QWidget *>(value));
        QVERIFY2(index >= 0, qPrintable(name + u" has no page "_s + value));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        QCOMPARE(tabs->currentIndex(), index);
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->clear();
        typeText(edit, value);
        return;
    }
    if (auto *box = qobject_cast<QPlainTextEdit *>(widget)) {
        box->clear();
        typeText(box, value);
        return;
    }
    QAbstractItemView *view = itemView(widget);
    QVERIFY2(view, qPrintable(name));
    // An empty value is allowed only as a double-click. The point 10 pixels in from the left and
    // from the bottom must hit no row, so the grid needs room below its rows.
    if (value.isEmpty()) {
        // Below the rows, where a list of picks opens its chooser.
        QVERIFY(doubleClick);
        const QPoint below(10, view->viewport()->height() - 10);
        QVERIFY(!view->indexAt(below).isValid());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, below);
        return;
    }
    const QModelIndex index = findShown(view->model(), value);
    QVERIFY2(index.isValid(), qPrintable(name + u" shows no "_s + value));
    // Scrolled first, so that visualRect gives a point inside the viewport. Only the row is
    // compared afterwards, as a click may land in another column's cell.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(view->currentIndex().row(), index.row());
    if (doubleClick)
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

bool isA(QWidget *window, const QString &className)
{
    // Both matches go by meta-object class name. A window passes if it, or any widget inside it,
    // inherits the class, so an MDI child is matched by the form it holds.
    if (window->inherits(className.toLatin1().constData()))
        return true;
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    return std::any_of(children.begin(), children.end(),
                       [&](QWidget *w) { return w->inherits(className.toLatin1().constData()); });
}

// Closes the dialog as its close box would; one that refused would hold the test for ever.
void closeDialog(QDialog *dialog, const QString &name)
{
    // close() can be refused by the dialog. done(Rejected) then ends its exec() anyway, and the
    // test is failed.
    dialog->close();
    if (dialog->isVisible()) {
        dialog->done(QDialog::Rejected);
        QFAIL(qPrintable(name + u": the dialog stayed open"_s));
    }
}

// Paints the window, runs the steps in it and paints it again. A step ending in ">"
// (a button, or a grid row to double-click) opens a modal dialog: the steps up to the
// matching "<", or to the end, run in that dialog, the first of them naming its class,
// before it is closed.
void exercise(QWidget *window, const QStringList &steps, const QString &name)
{
    // The picture is taken before any step. The loop stops at the first failed check, so later
    // steps never act on a broken state.
    paint(window, name + u"-opened"_s);
    for (qsizetype i = 0; i < steps.size() && !QTest::currentTestFailed(); ++i) {
        const QString &step = steps.at(i);
        if (!step.endsWith(u'>')) {
            act(window, step);
            continue;
        }
        // Finds the "<" that matches the opener, counting nested openers. In
        // {"a>","X","b>","Y","<","c","<"} from i = 0, "b>" raises depth to 1, and the first "<"
        // only lowers it back to 0 (post-decrement). The second "<" breaks at end = 6, so inner =
        // X, b>, Y, <, c. Without a match, end reaches the list's size and inner runs to the end.
        qsizetype end = i + 1;
        for (int depth = 0; end < steps.size(); ++end) {
            if (steps.at(end).endsWith(u'>'))
                ++depth;
            else if (steps.at(end) == u"<"_s && depth-- == 0)
                break;
        }
        const QStringList inner = steps.mid(i + 1, end - i - 1);
        const QString opener = step.chopped(1);
        // In the "N16 purchase summary" row, "cxGrid1=R1>" sits at index 3 after the three date
        // steps, giving "N16 purchase summary-3 cxGrid1".
        const QString dialogName = u"%1-%2 %3"_s.arg(name).arg(i).arg(opener.section(u'=', 0, 0));
        QString opened;
        bool expected = false;
        // The timer has to be armed before act, because the opening step blocks inside the
        // dialog's exec(). The callback runs while that exec() is running, and a nested opener
        // arms its own timer inside it. Deleting through the QPointer afterwards does nothing if
        // the timer is already gone.
        QPointer<QTimer> waiting = whenModal<QDialog>([&](QDialog *dialog) {
            opened = QLatin1StringView(dialog->metaObject()->className());
            // The first inner step only names the expected class. It is matched, not acted on, and
            // the remaining steps run in the dialog.
            expected = isA(dialog, inner.value(0));
            if (expected)
                exercise(dialog, inner.mid(1), dialogName);
            // Closed whatever happened in it, or its exec() would never return.
            closeDialog(dialog, dialogName);
        }, window);
        // Passing true makes a grid-row opener double-click; a button opener ignores the flag.
        act(window, opener, true);
        delete waiting.data();
        if (QTest::currentTestFailed())
            return;
        // An empty class name means the callback never ran, so no modal dialog appeared during the
        // step.
        QVERIFY2(!opened.isEmpty(), qPrintable(opener + u" opened no dialog"_s));
        QVERIFY2(expected, qPrintable(opener + u" opened "_s + opened));
        // Jumps to the matching "<", which the loop's ++i then steps past. Steps after it run in
        // the outer window again.
        i = end;
    }
    if (!QTest::currentTestFailed())
        paint(window, name + u"-done"_s);
}

// Triggers the main window's command: a dialog is exercised inside its exec(), an MDI
// child once it is open, and then closed. A grid named must show rows afterwards.
void runCommand(Fixture &f, const QString &item, const QString &className, const QStringList &steps,
                const QString &grid = {})
{
    // Found by objectName among the main window's children, so toolbar buttons that are actions,
    // such as RzToolButton1, work too.
    QAction *action = f.mainF.findChild<QAction *>(item);
    QVERIFY2(action, qPrintable(item));
    // Qt triggers no hidden item; the hidden 实时库存汇总统计 is reached by its toolbar button.
    action->setVisible(true);
    QVERIFY(action->isEnabled());
    // The window is checked for its class and exercised under the data tag as its picture name. A
    // named grid must then hold at least one row.
    auto check = [&](QWidget *window) {
        QVERIFY2(isA(window, className),
                 qPrintable(item + u" opened "_s + QLatin1StringView(window->metaObject()->className())));
        exercise(window, steps, QString::fromLatin1(QTest::currentDataTag()));
        if (QTest::currentTestFailed() || grid.isEmpty())
            return;
        auto *holder = window->findChild<QWidget *>(grid);
        QVERIFY2(holder, qPrintable(grid));
        QVERIFY2(itemView(holder)->model()->rowCount() > 0, qPrintable(grid + u" shows no rows"_s));
    };
    bool dialog = false;
    // One trigger ends in one of two ways. Either a modal dialog is handled inside its exec(), or
    // trigger returns and the new MDI child is looked for.
    QPointer<QTimer> waiting = whenModal<QDialog>([&](QDialog *d) {
        dialog = true;
        check(d);
        // Closed whatever happened in it, or its exec() would never return.
        closeDialog(d, item);
    }, &f.mainF);
    action->trigger();
    delete waiting.data();
    if (QTest::currentTestFailed() || dialog)
        return;
    // The active subwindow is taken to be the one the command just opened.
    QMdiSubWindow *sub = f.mainF.mdiArea()->activeSubWindow();
    QVERIFY2(sub, qPrintable(item + u" opened nothing"_s));
    check(sub->widget());
    if (QTest::currentTestFailed())
        return;
    // Deferred deletions are flushed after close. A null pointer then shows the subwindow was
    // destroyed, not merely hidden.
    QPointer<QMdiSubWindow> closing = sub;
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(closing.isNull());
}

} // namespace

// Every window the menu and the toolbar open, and the windows those open in turn,
// shown, queried and painted with rows and footers over a small shop.
class TestWindows : public QObject
{
    Q_OBJECT
private slots:
    // init runs before every data row of every test function below.
    void init() { PLDR_REQUIRE_ENGINE(); }
    void commandOpensQueriesAndPaints_data();
    void commandOpensQueriesAndPaints();
    void listOpensItsWindows_data();
    void listOpensItsWindows();
    void chooserOpensFromItsWindow_data();
    void chooserOpensFromItsWindow();
    void chooserPicksOnEnter_data();
    void chooserPicksOnEnter();
    void textFieldsTakeTheirColumnsLimit_data();
    void textFieldsTakeTheirColumnsLimit();
    void longRemarkIsRefusedOnSave_data();
    void longRemarkIsRefusedOnSave();
    void queryWindowClosesByItsOwnButton_data();
    void queryWindowClosesByItsOwnButton();
};

void TestWindows::commandOpensQueriesAndPaints_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("grid");       // a grid that must show rows afterwards
    QTest::addColumn<QStringList>("said");   // the messages on the way, questions answered Yes
    // Tags read "item tag", e.g. "N15 purchase list". runCommand uses the tag as the base of every
    // picture name.
    auto row = [](const char *item, const char *tag, const char *window, const QStringList &steps,
                  const QString &grid = {}, const QStringList &said = {}) {
        QTest::addRow("%s %s", item, tag) << QString::fromLatin1(item) << QString::fromLatin1(window) << steps << grid
                                          << said;
    };
    // Shared openings: each types the month range into the window's date fields and runs its query
    // button. The lists toggle their check box before their date fields.
    const QStringList dates{u"EditDate1={from}"_s, u"EditDate2={to}"_s, u"btnSearch"_s};
    const QStringList documentList{u"btnSearch"_s, u"ck_rksj"_s, u"cmbRksj1={from}"_s, u"cmbRksj2={to}"_s, u"RzBitBtn1"_s};
    const QStringList stats{u"date1={from}"_s, u"date2={to}"_s, u"RzBitBtn1"_s};
    // Appended after an opener ending in '>': the dialog must be a TReportFormF, and the "<"
    // returns to the window that opened it.
    const QStringList print{u"TReportFormF"_s, u"<"_s};
    row("N40", "purchase", "TRkdEditF", {});
    row("N15", "purchase list", "TRkdF", documentList + QStringList{u"cxTreeList1^入库编号"_s}, u"cxTreeList1"_s);
    // Double-clicks R1's row. With no "<" after it, the inner list runs to the end and holds only
    // the editor's class.
    row("N16", "purchase summary", "TRkhzF", dates + QStringList{u"cxGrid1=R1>"_s, u"TRkdEditF"_s}, u"cxGrid1"_s);
    row("r1", "purchase lines", "TRkSearchF", dates + QStringList{u"cxGrid1^数量"_s, u"btn1>"_s} + print, u"cxGrid1"_s);
    row("t1", "sale", "TXsdEditF", {});
    row("N26", "sales list", "TXsdF", documentList, u"cxTreeList1"_s);
    // After the "<" the summary window takes the following steps again: its check box is toggled
    // and the query is rerun.
    row("N21", "sales summary", "TXshzF",
        dates + QStringList{u"cxGrid1=X1>"_s, u"TXsdEditF"_s, u"<"_s, u"chkHZ"_s, u"btnSearch"_s}, u"cxGrid1"_s);
    row("x1", "sales lines", "TXsSearchF", dates + QStringList{u"Ck_xc"_s, u"btnSearch"_s, u"cxGrid1^金额"_s}, u"cxGrid1"_s);
    row("N46", "transfer", "TDbdEditF", {});
    row("N47", "transfer list", "TDbdF",
        {u"btnSearch"_s, u"ck_dbrq"_s, u"EditDbrq1={from}"_s, u"EditDbrq2={to}"_s, u"RzBitBtn1"_s}, u"cxTreeList1"_s);
    row("N49", "transfer summary", "TdbhzF",
        {u"edtBegin={from}"_s, u"edtEnd={to}"_s, u"btnSearch"_s, u"cxGrid1=D1>"_s, u"TDbdEditF"_s}, u"cxGrid1"_s);
    row("mniN51", "transfer lines", "TDbSearchF", dates + QStringList{u"chkHZ"_s, u"btnSearch"_s, u"btn1>"_s} + print,
        u"cxGrid1"_s);
    // The settlement picks X4 and adds a settlement. The question shown on the way is answered Yes
    // and must be the only message.
    row("N28", "settlement", "TJieSuanF",
        {u"EditRq1={from}"_s, u"EditRq2={to}"_s, u"cmbDjlx=销售订单"_s, u"btnSearch"_s, u"cxTreeList_ddlb=X4"_s,
         u"btnAdd>"_s, u"TJsEditF"_s},
        u"cxTreeListXSMX"_s, {u"确定要结算该订单?"_s});
    row("N29", "profit", "TLrfxF", stats + QStringList{u"RzBitBtn2>"_s} + print, u"grd1"_s);
    row("q1", "costs", "TOtherMoneyF",
        {u"btnAdd>"_s, u"TCostEditF"_s, u"<"_s, u"grd1=房租"_s, u"btnEdit>"_s, u"TCostEditF"_s, u"<"_s, u"btnPrint>"_s,
         u"TReportFormF"_s},
        u"grd1"_s);
    row("N19", "purchase settlements", "TJhjstjF", stats + QStringList{u"rb2"_s, u"RzBitBtn1"_s, u"RzBitBtn2>"_s} + print,
        u"grd1"_s);
    row("N24", "sales settlements", "TXsjstjF", stats + QStringList{u"chkHZ"_s, u"RzBitBtn1"_s, u"RzBitBtn2>"_s} + print,
        u"grd1"_s);
    row("N20", "payments", "TFklsztjF",
        {u"EditKsrq={from}"_s, u"EditJzrq={to}"_s, u"RzBitBtn1"_s, u"RzBitBtn2>"_s, u"TReportFormF"_s}, u"cxGrid1"_s);
    row("N23", "real-time stock", "TKcTjF", {u"btnHZ"_s, u"btnPrint>"_s, u"TReportFormF"_s}, u"cxGrid1"_s);
    row("N43", "points exchanges", "TJfdhSearchF", stats, u"grd1"_s);
    // The same title is clicked twice before a row is double-clicked open.
    row("y2", "commission", "TYwytcSearchF",
        stats + QStringList{u"grd1^销售金额"_s, u"grd1^销售金额"_s, u"grd1=X1>"_s, u"TXsdEditF"_s, u"<"_s, u"btnPrint>"_s,
                            u"TReportFormF"_s},
        u"grd1"_s);
    row("N42", "stock", "TKczhcxF", {u"rb_wj"_s, u"BtnSearch"_s, u"chkSum"_s, u"cxTreeList1^库存数量"_s}, u"cxTreeList1"_s);
    row("N48", "stock warning", "TKcyjSearchF", {u"cbb1=低于限额"_s}, u"cxTreeList1"_s);
    row("c1", "synthesis", "TClhcF", {});
    row("mniN50", "in and out", "TCRKMXBFrm", {u"rzchckbx1"_s, u"dtp1={from}"_s, u"dtp2={to}"_s, u"BtnSearch"_s},
        u"grd1"_s);
    row("N13", "products", "TCpxlEditF",
        {u"cxTreeList1=60系列"_s, u"btnCpAdd>"_s, u"TCpEditF"_s, u"<"_s, u"cxGrid1=P60"_s, u"btnCpEdit>"_s, u"TCpEditF"_s,
         u"<"_s, u"btnImport1>"_s, u"TcpImportFrm"_s},
        u"cxGrid1"_s);
    row("N8", "suppliers", "TGysF",
        {u"btnAdd>"_s, u"TGysEditF"_s, u"<"_s, u"grd1=华东铝业"_s, u"RzToolButton1>"_s, u"TGysEditF"_s}, u"grd1"_s);
    row("N14", "customers", "TKeHuF",
        {u"btnAdd>"_s, u"TKeHuEditF"_s, u"<"_s, u"cxGrid1=甲门窗"_s, u"btnEdit>"_s, u"TKeHuEditF"_s, u"<"_s,
         u"btnView>"_s, u"TKeHuEditF"_s, u"<"_s, u"RzToolButton1>"_s, u"TReportFormF"_s},
        u"cxGrid1"_s);
    row("y1", "staff", "TListEditF", {}, u"cxTreeList1"_s);
    row("N9", "warehouses", "TListEditF", {}, u"cxTreeList1"_s);
    // Rows without steps only open, paint and close their window.
    row("N10", "units", "TListEditF", {});
    row("N11", "colours", "TListEditF", {});
    row("N12", "packagings", "TListEditF", {});
    row("N22", "processing", "TListEditF", {});
    row("N41", "points rule", "THyjfSetF", {});
    row("N44", "commission rule", "TTcblSetF", {});
    row("N17", "users", "TUserInfoF", {u"cxTreeList1=经理"_s, u"RzToolButton1>"_s, u"TRoleF"_s}, u"cxTreeList1"_s);
    row("N27", "settings", "TSystemInfoF", {});
    row("N18", "password", "TPassEditF", {});
    row("N30", "backup", "TSjkF", {});
    row("N31", "restore", "TSjkF", {});
    row("N25", "upgrade", "TsjksjF", {});
    row("N38", "reset", "TReSystemF", {});
    row("N37", "about", "TAbortF", {});
    // Toolbar shortcuts to the same windows as the menu items above.
    row("RzToolButton1", "purchase list", "TRkdF", documentList, u"cxTreeList1"_s);
    row("RzToolButton2", "purchase summary", "TRkhzF", dates, u"cxGrid1"_s);
    row("RzToolButton3", "sales list", "TXsdF", documentList, u"cxTreeList1"_s);
    row("RzToolButton4", "real-time stock", "TKcTjF", {u"btnHZ"_s}, u"cxGrid1"_s);
}

void TestWindows::commandOpensQueriesAndPaints()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(QStringList, steps);
    QFETCH(QString, grid);
    QFETCH(QStringList, said);
    Fixture f;
    // One Yes answer is given for each expected message. The texts seen afterwards must equal the
    // list exactly, and an empty list means no message at all.
    f.messages.answers = QList<bool>(said.size(), true);
    runCommand(f, item, window, steps, grid);
    QCOMPARE(f.messages.texts(), said);
}

void TestWindows::listOpensItsWindows_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("steps");
    const QStringList month{u"btnSearch"_s, u"ck_rksj"_s, u"cmbRksj1={from}"_s, u"cmbRksj2={to}"_s, u"RzBitBtn1"_s};
    const QStringList transferMonth{u"btnSearch"_s, u"ck_dbrq"_s, u"EditDbrq1={from}"_s, u"EditDbrq2={to}"_s,
                                    u"RzBitBtn1"_s};
    struct List
    {
        const char *item;
        const char *name;
        QStringList month;
        QString open;
        QString done;
        QString editor;
    };
    const List lists[] = {
        {"N15", "purchase", month, u"R2"_s, u"R1"_s, u"TRkdEditF"_s},
        {"N26", "sales", month, u"X2"_s, u"X1"_s, u"TXsdEditF"_s},
        {"N47", "transfer", transferMonth, u"D2"_s, u"D1"_s, u"TDbdEditF"_s},
    };
    // Only the purchase document has a delivered template: it is previewed and designed.
    const QStringList templates{u"cxTreeList1=入库单"_s, u"RzToolButton2>"_s, u"QPrintPreviewDialog"_s, u"<"_s,
                                u"RzToolButton4>"_s, u"TTemplateEditorF"_s};
    // Each list gives four rows, e.g. "purchase new", "purchase edit", "purchase view" and
    // "purchase print". The edit rows click the unexecuted document straight away, as the lists
    // show the month by default. The view and print rows run the typed month query first.
    for (const List &l : lists) {
        QTest::addRow("%s new", l.name) << QString::fromLatin1(l.item) << QStringList{u"btnAdd>"_s, l.editor};
        QTest::addRow("%s edit", l.name) << QString::fromLatin1(l.item)
                                         << QStringList{u"cxTreeList1="_s + l.open, u"btnEdit>"_s, l.editor};
        QTest::addRow("%s view", l.name) << QString::fromLatin1(l.item)
                                         << l.month + QStringList{u"cxTreeList1="_s + l.done, u"btnView>"_s, l.editor};
        // For purchases, the steps go on inside TReportFormF with no "<". The preview dialog is
        // opened and closed, and the template editor is opened last and closed with the report
        // form.
        QTest::addRow("%s print", l.name) << QString::fromLatin1(l.item)
                                          << l.month + QStringList{u"cxTreeList1="_s + l.done, u"btnPrint>"_s,
                                                                   u"TReportFormF"_s}
                                                 + (l.editor == u"TRkdEditF"_s ? templates : QStringList());
    }
}

// The document lists open the editor on a new document, on an unexecuted one to edit,
// on an executed one to view, and the print templates of one.
void TestWindows::listOpensItsWindows()
{
    QFETCH(QString, item);
    QFETCH(QStringList, steps);
    Fixture f;
    // All three lists pass the DocumentListFrm check through isA's inheritance match.
    runCommand(f, item, u"DocumentListFrm"_s, steps);
    QCOMPARE(f.messages.texts(), QStringList());
}

void TestWindows::chooserOpensFromItsWindow_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("steps");
    const QString products = u"TCpxlEditF"_s;
    const QString stockRows = u"TKczhcxF"_s;
    QTest::newRow("product for a purchase") << u"N40"_s << u"TRkdEditF"_s
                                            << QStringList{u"btnAdd>"_s, products, u"cxTreeList1=60系列"_s,
                                                           u"cxGrid1=P60"_s, u"btnChoose"_s};
    // The hardware line's button is on the second page, so the tab is switched before the button
    // is clicked.
    QTest::newRow("hardware for a purchase") << u"N40"_s << u"TRkdEditF"_s
                                             << QStringList{u"RzPageControl1=TabSheet2"_s, u"RzToolButton1>"_s, products, u"cxTreeList1=拉手"_s,
                                                            u"cxGrid1=H1"_s, u"btnChoose"_s};
    QTest::newRow("warehouse for a purchase") << u"N40"_s << u"TRkdEditF"_s
                                              << QStringList{u"btnCk>"_s, u"TListEditF"_s, u"cxTreeList1=一号库"_s,
                                                             u"btnChoose"_s};
    QTest::newRow("supplier for a purchase") << u"N40"_s << u"TRkdEditF"_s
                                             << QStringList{u"btnGys>"_s, u"TGysF"_s, u"grd1=华东铝业"_s,
                                                            u"btnChoose"_s};
    QTest::newRow("customer for a sale") << u"t1"_s << u"TXsdEditF"_s
                                         << QStringList{u"btnGys>"_s, u"TKeHuF"_s, u"cxGrid1=甲门窗"_s,
                                                        u"btnChoose"_s};
    QTest::newRow("stock row for a sale")
        << u"N26"_s << u"TXsdF"_s
        << QStringList{u"cxTreeList1=X2"_s, u"btnEdit>"_s, u"TXsdEditF"_s, u"RzToolButton3>"_s, stockRows,
                       u"cxTreeList1=P60"_s, u"btnChoose"_s};
    QTest::newRow("stock row for a transfer")
        << u"N47"_s << u"TDbdF"_s
        << QStringList{u"cxTreeList1=D2"_s, u"btnEdit>"_s, u"TDbdEditF"_s, u"RzPageControl1=TabSheet2"_s, u"RzToolButton4>"_s, stockRows,
                       u"cxTreeList1=H1"_s, u"btnChoose"_s};
    QTest::newRow("product for the in and out report")
        << u"mniN50"_s << u"TCRKMXBFrm"_s
        << QStringList{u"btn1>"_s, products, u"cxTreeList1=60系列"_s, u"cxGrid1=P60"_s, u"btnChoose"_s};
    // "cxTreeList_ll=>" loses its '>' and leaves "cxTreeList_ll=", whose empty value double-clicks
    // below the rows.
    QTest::newRow("stock row for a synthesis") << u"c1"_s << u"TClhcF"_s
                                               << QStringList{u"cxTreeList_ll=>"_s, stockRows, u"cxTreeList1=P60"_s,
                                                              u"btnChoose"_s};
    QTest::newRow("product for a synthesis") << u"c1"_s << u"TClhcF"_s
                                             << QStringList{u"cxTreeList_cl=>"_s, products, u"cxTreeList1=60系列"_s,
                                                            u"cxGrid1=P60"_s, u"btnChoose"_s};
    QTest::newRow("stock import parameters") << u"N42"_s << u"TKczhcxF"_s
                                             << QStringList{u"BtnImport>"_s, u"TImportFrm"_s};
    QTest::newRow("points exchange") << u"N14"_s << u"TKeHuF"_s
                                     << QStringList{u"cxGrid1=甲门窗"_s, u"RzToolButton2>"_s, u"TJfdhF"_s};
}

// The choosers, opened as the editors and the other windows open them, and a pick
// handed back.
void TestWindows::chooserOpensFromItsWindow()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(QStringList, steps);
    Fixture f;
    // An editor given a line asks before it closes: the test leaves it unsaved.
    f.messages.choices = QList<Messages::Answer>(3, Messages::Answer::No);
    runCommand(f, item, window, steps);
    QStringList texts = f.messages.texts();
    texts.removeIf([](const QString &text) { return text.endsWith(u"已修改，是否保存？"_s); });
    QCOMPARE(texts, QStringList());
}

void TestWindows::chooserPicksOnEnter_data()
{
    QTest::addColumn<QString>("chooser");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("row");
    QTest::newRow("warehouse") << u"warehouse"_s << QStringList() << u"cxTreeList1"_s << u"一号库"_s;
    QTest::newRow("supplier") << u"supplier"_s << QStringList() << u"grd1"_s << u"华东铝业"_s;
    QTest::newRow("customer") << u"customer"_s << QStringList() << u"cxGrid1"_s << u"甲门窗"_s;
    QTest::newRow("product") << u"product"_s << QStringList{u"cxTreeList1=60系列"_s} << u"cxGrid1"_s << u"P60"_s;
    QTest::newRow("stock row") << u"stockRow"_s << QStringList() << u"cxTreeList1"_s << u"P60"_s;
}

// Enter on the row a person moved to picks it, as a double-click does.
void TestWindows::chooserPicksOnEnter()
{
    QFETCH(QString, chooser);
    QFETCH(QStringList, steps);
    QFETCH(QString, grid);
    QFETCH(QString, row);
    Fixture f;
    // Armed before the chooser call, which blocks in the dialog's exec() until the callback's
    // Return closes it. A dialog still visible after Enter is rejected so that the call returns,
    // and the test fails.
    QPointer<QTimer> waiting = whenModal<QDialog>([&](QDialog *dialog) {
        for (const QString &step : std::as_const(steps))
            act(dialog, step);
        act(dialog, grid + u'=' + row);
        QAbstractItemView *view = itemView(dialog->findChild<QWidget *>(grid));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Return);
        if (dialog->isVisible()) {
            dialog->done(QDialog::Rejected);
            QFAIL("Enter picked nothing");
        }
    }, &f.mainF);
    Choosers &choosers = f.app.choosers();
    bool picked = false;
    ChooserOptions options;
    // The options are passed only to the product and stock-row choosers; the other three take a
    // title.
    options.returnOnChoose = true;
    if (chooser == u"warehouse"_s)
        picked = choosers.warehouse(&f.mainF, u"仓库选择"_s).has_value();
    else if (chooser == u"supplier"_s)
        picked = choosers.supplier(&f.mainF, u"供应商选择"_s).has_value();
    else if (chooser == u"customer"_s)
        picked = choosers.customer(&f.mainF, u"客户选择"_s).has_value();
    else if (chooser == u"product"_s)
        picked = choosers.product(&f.mainF, options, {}).has_value();
    else
        picked = choosers.stockRow(&f.mainF, options, {}).has_value();
    delete waiting.data();
    QVERIFY(picked);
}

void TestWindows::textFieldsTakeTheirColumnsLimit_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("steps");
    auto row = [](const char *tag, const char *item, const char *window, const QStringList &steps) {
        QTest::newRow(tag) << QString::fromLatin1(item) << QString::fromLatin1(window) << steps;
    };
    const QString series = u"cxTreeList1=60系列"_s;
    row("maker", "N13", "TCpxlEditF",
        {u"cxTreeList1=某厂"_s, u"N1>"_s, u"TCjEditF"_s, u"#EditCjmc=cjInfo.cjmc,EditDh=cjInfo.dh,EditDz=cjInfo.dz,EditBz=cjInfo.bz"_s});
    row("series", "N13", "TCpxlEditF", {series, u"N5>"_s, u"TXlEditF"_s, u"#EditXlmc=xlInfo.xlmc"_s});
    row("series copy", "N13", "TCpxlEditF", {series, u"k1>"_s, u"TAF"_s, u"#EditNewXl=xlInfo.xlmc"_s});
    row("product", "N13", "TCpxlEditF",
        {series, u"btnCpAdd>"_s, u"TCpEditF"_s, u"#EditDM=cpInfo.xcdm,EditMC=cpInfo.pm,EditBH=cpInfo.bh"_s});
    row("hardware", "N13", "TCpxlEditF",
        {u"rb2"_s, u"cxTreeList1=拉手"_s, u"btnCpAdd>"_s, u"TCpEditF"_s, u"#EditDM=cpInfo.xcdm,EditMC=cpInfo.pm,EditGG=cpInfo.gg"_s});
    row("supplier", "N8", "TGysF",
        {u"btnAdd>"_s, u"TGysEditF"_s,
         u"#EditGys=gysInfo.gysmc,EditLxr=gysInfo.lxr,EditLxdh=gysInfo.lxdh,EditLxdz=gysInfo.lxdz"_s});
    // The customer list's own filter fields are checked first. All three are named with '-', so
    // the list must have no other typing field. The editor's fields are checked after it opens.
    row("customer", "N14", "TKeHuF",
        {u"#-EditDwmc,-EditJlr,-EditLxr"_s, u"btnAdd>"_s, u"TKeHuEditF"_s,
         u"#Edit1=KeHuInfo.dwmc,Edit2=KeHuInfo.lxdh,Edit4=KeHuInfo.cz,Edit5=KeHuInfo.jlr,Edit6=KeHuInfo.sj,"
         "Edit7=KeHuInfo.lxr,Edit8=KeHuInfo.yx,edtZJM=KeHuInfo.zjm"_s});
    row("points exchange", "N14", "TKeHuF",
        {u"cxGrid1=甲门窗"_s, u"RzToolButton2>"_s, u"TJfdhF"_s, u"#EditBz=jfdh.bz,-EditDhjf"_s});
    // The editors are themselves the command's window, so their fields are checked without opening
    // a dialog.
    row("purchase", "N40", "TRkdEditF", {u"#EditCzr=rkd_m.czr,-edtEditYf,-edtZZL"_s});
    row("sale", "t1", "TXsdEditF", {u"#EditCzr=xsd_m.fhr,cmbYwy=xsd_m.ywy,-EditKh,-EditYf,-edtZZL"_s});
    row("transfer", "N46", "TDbdEditF", {u"#EditDbr=dbd_m.dbr"_s});
    row("cost", "q1", "TOtherMoneyF", {u"btnAdd>"_s, u"TCostEditF"_s, u"#RzDBEdit1=Cost.CostType,-RzDBEdit2"_s});
    row("print settings", "N27", "TSystemInfoF",
        {u"#RzDBEdit1=PrintSet.rkdjbt,RzDBEdit2=PrintSet.xsdjbt,RzDBEdit3=PrintSet.djggy,RzDBEdit4=PrintSet.gsxsdh,"
         "RzDBEdit5=PrintSet.gszhxx"_s});
    // Both new-password fields must take the same upass limit.
    row("password", "N18", "TPassEditF", {u"#txtNewPass=userInfo.upass,txtNewPassSure=userInfo.upass,-txtOldPass"_s});
}

// Every window with fields that store text: none takes more than its column's limit.
void TestWindows::textFieldsTakeTheirColumnsLimit()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(QStringList, steps);
    Fixture f;
    f.messages.choices = QList<Messages::Answer>(3, Messages::Answer::No);
    runCommand(f, item, window, steps);
}

void TestWindows::longRemarkIsRefusedOnSave_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("said");    // questions answered Yes
    QTest::addColumn<QString>("stored");      // what the table holds afterwards
    QTest::addColumn<QString>("expected");
    // limit is 200 characters; over adds one more, making 201.
    const QString limit(200, u'注');
    const QString over = limit + u'尾';
    const QStringList series{u"cxTreeList1=60系列"_s, u"N5>"_s, u"TXlEditF"_s};
    // coalesce turns the maximum into 0 when every bz is null or when the table is empty. A
    // refused save must therefore leave it at 0.
    const QString seriesRemark = u"select coalesce(max(length(bz)), 0) from xlInfo"_s;
    QTest::newRow("series remark at its limit") << u"N13"_s << u"TCpxlEditF"_s
                                                << series + QStringList{u"EditBz="_s + limit, u"btnOk"_s}
                                                << QStringList{u"修改成功!"_s} << seriesRemark << u"200"_s;
    QTest::newRow("series remark over it") << u"N13"_s << u"TCpxlEditF"_s
                                           << series + QStringList{u"EditBz="_s + over, u"btnOk"_s}
                                           << QStringList{u"备注不能超过200个字符!"_s} << seriesRemark << u"0"_s;
    // The count stays at the seeded single row when the 201-character description is refused.
    QTest::newRow("cost description") << u"q1"_s << u"TOtherMoneyF"_s
                                      << QStringList{u"btnAdd>"_s, u"TCostEditF"_s, u"RzDBEdit1=运费"_s,
                                                     u"RzDBEdit2=5"_s, u"RzDBMemo1="_s + over, u"btnOk"_s}
                                      << QStringList{u"费用说明不能超过200个字符!"_s}
                                      << u"select count(*) from Cost"_s << u"1"_s;
    // Two messages are expected: the settle question answered Yes, then the refusal. jsInfo must
    // keep only its 2 seeded rows.
    QTest::newRow("settlement remark")
        << u"N28"_s << u"TJieSuanF"_s
        << QStringList{u"EditRq1={from}"_s, u"EditRq2={to}"_s, u"cmbDjlx=销售订单"_s, u"btnSearch"_s,
                       u"cxTreeList_ddlb=X4"_s, u"btnAdd>"_s, u"TJsEditF"_s, u"EditJsje=10"_s,
                       u"RzDBRichEdit1="_s + over, u"RzBitBtn1"_s}
        << QStringList{u"确定要结算该订单?"_s, u"备注不能超过200个字符!"_s} << u"select count(*) from jsInfo"_s
        << u"2"_s;
}

// A box of several lines has no limit of its own: an over-long text is refused on saving.
void TestWindows::longRemarkIsRefusedOnSave()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, said);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    Fixture f;
    f.messages.answers = QList<bool>(said.size(), true);
    runCommand(f, item, window, steps);
    QCOMPARE(f.messages.texts(), said);
    // The scalar is compared as text against the expected column, e.g. "200".
    QCOMPARE(f.t.db().scalar(stored).toString(), expected);
}

void TestWindows::queryWindowClosesByItsOwnButton_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("button");
    QTest::newRow("purchase summary") << u"N16"_s << u"btnClose"_s;
    QTest::newRow("sales summary") << u"N21"_s << u"btnClose"_s;
    QTest::newRow("transfer summary") << u"N49"_s << u"btnClose"_s;
    QTest::newRow("purchase lines") << u"r1"_s << u"btnClose"_s;
    QTest::newRow("sales lines") << u"x1"_s << u"btnClose"_s;
    QTest::newRow("transfer lines") << u"mniN51"_s << u"btnClose"_s;
    QTest::newRow("real-time stock") << u"N23"_s << u"btnClose"_s;
    QTest::newRow("profit") << u"N29"_s << u"RzBitBtn3"_s;
    QTest::newRow("purchase settlements") << u"N19"_s << u"RzBitBtn3"_s;
    QTest::newRow("sales settlements") << u"N24"_s << u"RzBitBtn3"_s;
    QTest::newRow("payments") << u"N20"_s << u"RzBitBtn3"_s;
}

// A query window's own 关闭 or 退出 closes its MDI window, frame and all, and the
// command opens it again with its content.
void TestWindows::queryWindowClosesByItsOwnButton()
{
    QFETCH(QString, item);
    QFETCH(QString, button);
    Fixture f;
    QAction *action = f.mainF.findChild<QAction *>(item);
    QVERIFY2(action, qPrintable(item));
    action->setVisible(true);
    // A second opening checks that the command still builds a fresh window after its own button
    // has closed the first.
    for (int opening = 1; opening <= 2; ++opening) {
        action->trigger();
        QMdiSubWindow *sub = f.mainF.mdiArea()->activeSubWindow();
        QVERIFY2(sub && sub->widget() && sub->widget()->isVisible(), qPrintable(u"opening %1"_s.arg(opening)));
        QPointer<QMdiSubWindow> closing = sub;
        auto *close = sub->widget()->findChild<QAbstractButton *>(button);
        QVERIFY2(close, qPrintable(button));
        QTest::mouseClick(close, Qt::LeftButton);
        // The flush lets the deferred deletion run. The subwindow must then be gone, and the area
        // must hold no subwindow at all.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(closing.isNull());
        QVERIFY(f.mainF.mdiArea()->subWindowList().isEmpty());
    }
}

// QTEST_MAIN supplies main() and the application object. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestWindows)
#include "dbt_windows.moc"
