/*
 * Tests the system-reset dialog TReSystemF and the print-settings dialog TSystemInfoF against a
 * test database with nobody logged in. The Fixture seeds one row into most tables and reports
 * which of the three table lists ended up empty and what the account balances sum to. The free
 * helpers drive the dialogs by object name: they tick boxes, click buttons, and read or fill the
 * five RzDBEdit fields. The reset tests check three things: which tables each box setting empties,
 * the confirmation and result messages, and that a failing statement rolls everything back. The
 * print tests check that saving rewrites only the first PrintSet row, and that closing without
 * saving leaves PrintSet as it was.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "DataTable.h"
#include "Db.h"
#include "PrintSettings.h"
#include "ReSystemFrm.h"
#include "RecordingMessages.h"
#include "SystemInfoFrm.h"
#include "TestDb.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Every table the initialisation empties, keeps or never touches, with a row each.
const QStringList documentTables = {u"xsd_c"_s, u"xsd_m"_s, u"rkd_c"_s, u"rkd_m"_s,
                                    u"dbd_c"_s, u"dbd_m"_s, u"jsInfo"_s, u"kcinfo"_s};
// Emptied only when their boxes are unticked. The "every box unticked" row expects all ten empty,
// and the "every box ticked" row expects none of them empty.
const QStringList masterTables = {u"gysInfo"_s, u"KeHuInfo"_s, u"dwInfo"_s, u"colorInfo"_s, u"bzfsInfo"_s,
                                  u"jgyqInfo"_s, u"ckInfo"_s, u"cjInfo"_s, u"xlInfo"_s, u"cpInfo"_s};
// No data row expects any of these empty, so listing them lets emptyTables also prove the reset
// left them holding rows.
const QStringList untouchedTables = {u"userInfo"_s, u"role"_s, u"Cost"_s, u"jfdh"_s,
                                     u"ygInfo"_s, u"JfSetInfo"_s, u"tcbl"_s, u"PrintSet"_s};

// Builds the application with nobody logged in; the reset and print dialogs are constructed
// directly, so no login is needed.
struct Fixture : AppFixture
{
    Fixture()
        : AppFixture({.login = Login::Nobody})
    {
    }

    // Gives each document and master table a row, plus some untouched ones. gysInfo and KeHuInfo
    // get non-zero zhje (120 and -35), so a reset that keeps those rows must visibly zero their
    // balances.
    void seed()
    {
        const QStringList inserts = {
            u"insert into xsd_m (xsbh) values ('X1')"_s, u"insert into xsd_c (xsdId) values (1)"_s,
            u"insert into rkd_m (rkbh) values ('R1')"_s, u"insert into rkd_c (rkdId) values (1)"_s,
            u"insert into dbd_m (dbdh) values ('D1')"_s, u"insert into dbd_c (dbdId) values (1)"_s,
            u"insert into jsInfo (lx) values (1)"_s, u"insert into kcInfo (cpId) values (1)"_s,
            u"insert into gysInfo (gysmc, zhje) values ('甲', 120)"_s,
            u"insert into KeHuInfo (dwmc, zhje) values ('乙', -35)"_s,
            u"insert into dwInfo (jldw) values ('支')"_s, u"insert into ColorInfo (ysmc) values ('白')"_s,
            u"insert into BzfsInfo (bzfs) values ('箱')"_s, u"insert into jgyqInfo (jgyq) values ('切')"_s,
            u"insert into ckInfo (ckmc) values ('一号库')"_s, u"insert into cjInfo (cjmc) values ('厂')"_s,
            u"insert into xlInfo (xlmc) values ('系')"_s, u"insert into cpInfo (xcdm) values ('P1')"_s,
            u"insert into Cost (CostType) values (1)"_s, u"insert into jfdh (khid) values (1)"_s,
            u"insert into ygInfo (ygmc) values ('丙')"_s,
        };
        for (const QString &sql : inserts)
            t.db().exec(sql);
        // The role name goes in as a bound parameter rather than inside the SQL text.
        t.db().exec(u"insert into role (userid, rolename, flag) values (1, ?, 1)"_s, {u"系统初始化"_s});
    }
    // The table name is concatenated into the SQL, so callers pass only names from the fixed
    // lists.
    int rows(const QString &table) { return t.db().scalar(u"select count(*) from "_s + table).toInt(); }
    // Walks the lists in their declared order, so a test can build its expected list by filtering
    // the same lists in the same order and compare directly.
    QStringList emptyTables()
    {
        QStringList empty;
        for (const QStringList *list : {&documentTables, &masterTables, &untouchedTables}) {
            for (const QString &table : *list) {
                if (rows(table) == 0)
                    empty << table;
            }
        }
        return empty;
    }
    // sum() over no rows is NULL, and a null QVariant converts to 0.0, so an emptied table also
    // reads as a zero balance.
    double balance(const QString &table)
    {
        return t.db().scalar(u"select sum(zhje) from "_s + table).toDouble();
    }
};

// Disabled boxes are skipped, so any box the dialog locks keeps the state the dialog gave it.
void setAllBoxes(TReSystemF &dialog, bool ticked)
{
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>()) {
        if (box->isEnabled())
            box->setChecked(ticked);
    }
}

// A QPushButton click emits clicked synchronously, so the dialog's handler has finished when this
// returns.
void click(QWidget *dialog, const QString &button)
{
    dialog->findChild<QPushButton *>(button)->click();
}

// Reads RzDBEdit1 to RzDBEdit5 in that order, matching the column order storedRows uses.
QStringList edits(QWidget *dialog)
{
    QStringList texts;
    for (int i = 1; i <= 5; ++i)
        texts << dialog->findChild<QLineEdit *>(u"RzDBEdit%1"_s.arg(i))->text();
    return texts;
}

// texts must hold at least five entries; entry i-1 goes into RzDBEdit i.
void fill(QWidget *dialog, const QStringList &texts)
{
    for (int i = 1; i <= 5; ++i)
        dialog->findChild<QLineEdit *>(u"RzDBEdit%1"_s.arg(i))->setText(texts.at(i - 1));
}

// Ordering by AutoID makes the first stored row come first, so the test can tell which row a save
// rewrote. Each row becomes its five columns joined by '|'.
QStringList storedRows(Db &db)
{
    QStringList rows;
    QSqlQuery q = db.query(u"select rkdjbt, xsdjbt, djggy, gsxsdh, gszhxx from PrintSet order by AutoID"_s);
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < 5; ++c)
            row << q.value(c).toString();
        rows << row.join(u'|');
    }
    return rows;
}

// One text per edit. The first lands in rkdjbt and the last in gszhxx, which the read-back through
// OpenPrintSettings confirms.
const QStringList newTexts = {u"进货单"_s, u"出货单"_s, u"品质第一"_s, u"0571-1234567"_s, u"工行 6222 0000"_s};

} // namespace

class TestMaintenanceInit : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void resetEmptiesWhatTheBoxesAllow_data();
    void resetEmptiesWhatTheBoxesAllow();
    void failedResetEmptiesNothing();
    void printSettingsSaveTheFirstRow_data();
    void printSettingsSaveTheFirstRow();
    void printSettingsClosedWithoutSavingWriteNothing_data();
    void printSettingsClosedWithoutSavingWriteNothing();
};

void TestMaintenanceInit::resetEmptiesWhatTheBoxesAllow_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QStringList>("untick");
    QTest::addColumn<QStringList>("emptied");
    // documentTables are emptied in every row. The unticked row also empties the ten master
    // tables, and unticking CheckBoxCP alone empties cjInfo, xlInfo and cpInfo together.
    QTest::newRow("every box ticked") << true << QStringList() << documentTables;
    QTest::newRow("every box unticked") << false << QStringList() << documentTables + masterTables;
    QTest::newRow("products and series go together")
        << true << QStringList{u"CheckBoxCP"_s}
        << documentTables + QStringList{u"cjInfo"_s, u"xlInfo"_s, u"cpInfo"_s};
}

void TestMaintenanceInit::resetEmptiesWhatTheBoxesAllow()
{
    QFETCH(bool, ticked);
    QFETCH(QStringList, untick);
    QFETCH(QStringList, emptied);
    Fixture f;
    f.seed();
    TReSystemF dialog(f.app);
    // The user box starts ticked before the test changes any box.
    QVERIFY(dialog.findChild<QCheckBox *>(u"CheckBoxUser"_s)->isChecked());
    setAllBoxes(dialog, ticked);
    for (const QString &box : untick)
        dialog.findChild<QCheckBox *>(box)->setChecked(false);
    // The single queued answer says yes to the confirmation question.
    f.messages.answers = {true};
    click(&dialog, u"RzBitBtn1"_s);

    // Exactly two messages are expected: the confirmation question, then the completion notice.
    QCOMPARE(f.messages.texts(), (QStringList{u"建议初始化前备份数据库,\n数据库初始化将清楚系统内所有数据.\n是否继续?"_s,
                                              u"数据初始化完成!"_s}));
    QCOMPARE(f.messages.entries.last().icon, Messages::Icon::Information);
    // Filters the three lists in emptyTables' own order, so the comparison does not depend on the
    // order of the data row's list.
    QStringList expected;
    for (const QStringList *list : {&documentTables, &masterTables, &untouchedTables}) {
        for (const QString &table : *list) {
            if (emptied.contains(table))
                expected << table;
        }
    }
    QCOMPARE(f.emptyTables(), expected);
    // Only checked when the master boxes are ticked; unticked, gysInfo and KeHuInfo are emptied
    // outright and their sums read 0.0 anyway.
    if (ticked) {
        QCOMPARE(f.balance(u"gysInfo"_s), 0.0);
        QCOMPARE(f.balance(u"KeHuInfo"_s), 0.0);
    }
}

// The statements stand or fall together: the last one failing undoes all before it.
void TestMaintenanceInit::failedResetEmptiesNothing()
{
    Fixture f;
    f.seed();
    TReSystemF dialog(f.app);
    setAllBoxes(dialog, true);

    // Answering no must stop after the question alone, with no table emptied.
    f.messages.answers = {false};
    click(&dialog, u"RzBitBtn1"_s);
    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(f.emptyTables(), QStringList());

    f.messages.clear();
    // Keeps kcInfo's rows aside and drops the table, so the reset's statement on it fails after
    // earlier statements have already run.
    f.t.db().exec(u"create table kcinfo_kept as select * from kcInfo"_s);
    f.t.db().exec(u"drop table kcInfo"_s);
    f.messages.answers = {true};
    click(&dialog, u"RzBitBtn1"_s);
    QCOMPARE(f.messages.entries.size(), 2);
    const RecordingMessages::Entry failure = f.messages.entries.last();
    QCOMPARE(failure.icon, Messages::Icon::Warning);
    QCOMPARE(failure.caption, u"提示"_s);
    // The header alone is shorter than this, so the length check requires some error detail after
    // it; the detail must name the missing table.
    QVERIFY2(failure.text.startsWith(u"数据初始化失败!\n"_s) && failure.text.size() > 10, qPrintable(failure.text));
    QVERIFY2(failure.text.contains(u"kcinfo"_s, Qt::CaseInsensitive), qPrintable(failure.text));

    // The table is restored before counting so that emptyTables can query it. Finding nothing
    // emptied and the balances still 120 and -35 shows that every earlier statement was undone.
    f.t.db().exec(u"alter table kcinfo_kept rename to kcInfo"_s);
    QCOMPARE(f.emptyTables(), QStringList());
    QCOMPARE(f.balance(u"gysInfo"_s), 120.0);
    QCOMPARE(f.balance(u"KeHuInfo"_s), -35.0);
}

void TestMaintenanceInit::printSettingsSaveTheFirstRow_data()
{
    QTest::addColumn<bool>("emptyTable");
    QTest::newRow("empty table") << true;
    QTest::newRow("existing rows") << false;
}

void TestMaintenanceInit::printSettingsSaveTheFirstRow()
{
    QFETCH(bool, emptyTable);
    Fixture f;
    // PrintSet is cleared so each case starts from a known set of rows.
    f.t.db().exec(u"delete from PrintSet"_s);
    if (!emptyTable) {
        f.t.db().exec(u"insert into PrintSet (rkdjbt, xsdjbt, djggy, gsxsdh, gszhxx) values ('a', 'b', 'c', 'd', 'e')"_s);
        f.t.db().exec(u"insert into PrintSet (rkdjbt, xsdjbt, djggy, gsxsdh, gszhxx) values ('v', 'w', 'x', 'y', 'z')"_s);
    }
    TSystemInfoF dialog(f.app);
    dialog.show();
    // QStringList(5) holds five empty strings, which is what an empty table should show. With rows
    // present, the first row's values appear.
    QCOMPARE(edits(&dialog), emptyTable ? QStringList(5) : (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}));
    fill(&dialog, newTexts);
    click(&dialog, u"RzBitBtn1"_s);

    // Saving closes the dialog without showing any message.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(f.messages.entries.size(), 0);
    // The new texts replace only the first row; in the existing-rows case the second row is left
    // unchanged.
    QStringList expected{newTexts.join(u'|')};
    if (!emptyTable)
        expected << u"v|w|x|y|z"_s;
    QCOMPARE(storedRows(f.t.db()), expected);
    // Reads the saved settings back through the application's own loader, under its column
    // captions, to check that the first row is the one it uses.
    const DataTable printed = OpenPrintSettings(f.app.db());
    QCOMPARE(printed.value(0, u"公司账户信息"_s).toString(), newTexts.last());
    QCOMPARE(printed.value(0, u"入库单据标题"_s).toString(), newTexts.first());
}

void TestMaintenanceInit::printSettingsClosedWithoutSavingWriteNothing_data()
{
    // Runs with the same two cases, an empty table and existing rows.
    printSettingsSaveTheFirstRow_data();
}

void TestMaintenanceInit::printSettingsClosedWithoutSavingWriteNothing()
{
    QFETCH(bool, emptyTable);
    Fixture f;
    // In the existing-rows case the fixture's PrintSet is kept as it is, so "before" may hold any
    // number of rows.
    if (emptyTable)
        f.t.db().exec(u"delete from PrintSet"_s);
    const QStringList before = storedRows(f.t.db());
    TSystemInfoF dialog(f.app);
    dialog.show();
    fill(&dialog, newTexts);
    // RzBitBtn2 closes the dialog; the texts filled in just before must not reach the table.
    click(&dialog, u"RzBitBtn2"_s);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(storedRows(f.t.db()), before);
}

QTEST_MAIN(TestMaintenanceInit)
#include "dbt_maintenance_init.moc"
