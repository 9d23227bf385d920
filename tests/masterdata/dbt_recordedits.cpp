/*
 * Checks that saving a stored record keeps values that another workstation saved after this one
 * read it. The kinds() table gives each kind of record three steps: make inserts a record, open
 * reads it on one connection and returns a deferred save, and stored renders the result for
 * comparison. The table-driven test reads a record on two connections, then runs the first save
 * and the second save. The dialog tests open real windows through AppFixture, change the database
 * while a window is open, then press its save button and check both values.
 */
#include "AppFixture.h"
#include "CpEditFrm.h"
#include "HyjfSetFrm.h"
#include "OtherCosts.h"
#include "ProductCatalog.h"
#include "RightsStore.h"
#include "RuleStore.h"
#include "SystemInfoFrm.h"
#include "TcblSetFrm.h"
#include "Typing.h"
#include "UserStore.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Two workstations edit one stored record: each save writes what its own window
// changed, and keeps what the other saved after it read the record.

namespace {

// Reads the record on a workstation and returns its save: the edit (1 or 2) applied to
// what was read, written against it.
using Open = std::function<std::function<void()>(Db &db, int id, int edit)>;

// The three steps for one kind of record; make returns the AutoID that open and stored are then
// given.
struct Kind
{
    // Inserts a fresh record and returns its AutoID; for the two rule kinds the row is created by
    // a save, so its id is looked up as min(AutoID).
    std::function<int(Db &db)> make;
    Open open;
    // The record as stored, in a form a row of the table can name.
    std::function<QString(Db &db, int id)> stored;
};

// Binds id to sql and joins every column of the first row with '|', e.g. a maker row holding 甲厂,
// 改1 and 改2 gives "甲厂|改1|改2"; a missing row gives "gone".
QString text(Db &db, const QString &sql, int id)
{
    QSqlQuery q = db.query(sql, {id});
    if (!q.next())
        return u"gone"_s;
    QStringList values;
    for (int c = 0; c < q.record().count(); ++c)
        values << q.value(c).toString();
    return values.join(u'|');
}

const QHash<QString, Kind> &kinds()
{
    // A function-local static, built on the first call and shared by every test row; none of its
    // lambdas capture anything, so sharing them is harmless.
    static const QHash<QString, Kind> all{
        {u"maker"_s,
         {[](Db &db) { return db.insert(u"insert into cjInfo (cjmc, dh, dz, lx) values ('甲厂', '1', 'a', 1)"_s); },
          [](Db &db, int id, int edit) {
              // Dereferenced without a check, so it rests on make having inserted id.
              const MakerRow read = *ProductCatalog(db).maker(id);
              // db is captured by reference, so the save must run while that connection lives;
              // read is captured by value and stays the snapshot taken now.
              return std::function<void()>([&db, read, edit] {
                  MakerRow row = read;
                  (edit == 1 ? row.dh : row.dz) = u"改%1"_s.arg(edit);
                  // Passes both the edited row and the row as it was read.
                  ProductCatalog(db).saveMaker(row, read);
              });
          },
          [](Db &db, int id) { return text(db, u"select cjmc, dh, dz from cjInfo where AutoID = ?"_s, id); }}},
        {u"series"_s,
         {[](Db &db) { return db.insert(u"insert into xlInfo (xlmc, bz, cjInfoId, xl) values ('50系列', 'a', 1, 1)"_s); },
          [](Db &db, int id, int edit) {
              // Edit 1 below renames xlmc and edit 2 changes bz, giving 改1|改2 once both are kept.
              const SeriesRow read = *ProductCatalog(db).series(id);
              return std::function<void()>([&db, read, edit] {
                  SeriesRow row = read;
                  (edit == 1 ? row.xlmc : row.bz) = u"改%1"_s.arg(edit);
                  ProductCatalog(db).saveSeries(row, read);
              });
          },
          [](Db &db, int id) { return text(db, u"select xlmc, bz from xlInfo where AutoID = ?"_s, id); }}},
        {u"product"_s,
         {[](Db &db) {
              return db.insert(u"insert into cpInfo (xcdm, pm, mz, xlID, xl, lsdj) values ('A1', '窗框', 1.5, 1, 1, 5)"_s);
          },
          [](Db &db, int id, int edit) {
              const ProductValues read = *ProductCatalog(db).product(id);
              return std::function<void()>([&db, read, edit] {
                  ProductValues row = read;
                  // Edit 1 renames the product and edit 2 raises lsdj from 5 to 9.5; mz stays 1.5
                  // in the expected 改1|1.5|9.5.
                  if (edit == 1)
                      row.pm = u"改1"_s;
                  else
                      row.lsdj = 9.5;
                  ProductCatalog(db).saveProduct(row, read);
              });
          },
          [](Db &db, int id) { return text(db, u"select pm, mz, lsdj from cpInfo where AutoID = ?"_s, id); }}},
        {u"user"_s,
         {[](Db &db) {
              return db.insert(u"insert into userInfo (uname, utruename, ctime) values ('张三', '张三', ?)"_s,
                               {QDate(2024, 3, 1)});
          },
          [](Db &db, int id, int edit) {
              // UserStore saves a whole list, so the snapshot holds every user, keyed by id.
              QHash<int, UserRow> read;
              for (const UserRow &user : UserStore(db).load())
                  read.insert(user.id, user);
              return std::function<void()>([&db, read, id, edit] {
                  // QHash order is unspecified, but only the row whose id matches is changed.
                  QList<UserRow> rows = read.values();
                  for (UserRow &row : rows) {
                      if (row.id != id)
                          continue;
                      if (edit == 1)
                          row.trueName = u"改1"_s;
                      else
                          row.created = QDate(2025, 1, 2);
                  }
                  // On failure QVERIFY records it and returns from this lambda, not from the test
                  // slot.
                  QVERIFY(UserStore(db).save(rows, {}, u"123"_s, read).saved());
              });
          },
          [](Db &db, int id) {
              // ctime is read on its own through dbDate and written as an ISO date, giving e.g.
              // 张三|改1|2025-01-02.
              return text(db, u"select uname, utruename from userInfo where AutoID = ?"_s, id) + u'|'
                  + dbDate(db.scalar(u"select ctime from userInfo where AutoID = ?"_s, {id})).toString(Qt::ISODate);
          }}},
        {u"rights"_s,
         {[](Db &db) { return db.insert(u"insert into userInfo (uname, utruename) values ('李四', '李四')"_s); },
          [](Db &db, int id, int edit) {
              // The rights as read: each role name mapped to its flag.
              const QHash<QString, bool> read = RightsStore(db).load(id);
              return std::function<void()>([&db, read, id, edit] {
                  // The window saves every right it shows: here two, one ticked anew.
                  QList<std::pair<QString, bool>> rights{{u"结算"_s, read.value(u"结算"_s, false)},
                                                         {u"采购订单"_s, read.value(u"采购订单"_s, false)}};
                  // Edit 1 ticks 结算 at index 0 and edit 2 ticks 采购订单 at index 1; each save still
                  // lists the other right with the value it read.
                  rights[edit - 1].second = true;
                  RightsStore(db).save(id, u"李四"_s, rights, read);
              });
          },
          [](Db &db, int id) {
              // Sums flag per role name, so both rights ticked reads "1|1"; with no role rows both
              // sums are null.
              return text(db, u"select sum(case when rolename = '结算' then flag else 0 end), "
                              "sum(case when rolename = '采购订单' then flag else 0 end) from role where userid = ?"_s,
                          id);
          }}},
        {u"cost"_s,
         {[](Db &db) {
              // An id of 0 saves a new row, and the result of save is taken as its id.
              return OtherCosts(db).save({0, u"房租"_s, QDateTime(QDate(2024, 3, 1), QTime(9, 0)), 100, u"经理"_s, {}});
          },
          [](Db &db, int id, int edit) {
              const CostRow read = *OtherCosts(db).row(id);
              return std::function<void()>([&db, read, edit] {
                  CostRow row = read;
                  if (edit == 1)
                      row.name = u"电费"_s;
                  else
                      row.amount = 120.5;
                  OtherCosts(db).save(row, read);
              });
          },
          [](Db &db, int id) { return text(db, u"select CostType, Amount from Cost where AutoID = ?"_s, id); }}},
        {u"points rule"_s,
         {[](Db &db) {
              RuleStore(db).savePoints(100, 0.5);
              return db.scalar(u"select min(AutoID) from JfSetInfo"_s).toInt();
          },
          [](Db &db, int, int edit) {
              const PointsRuleRow read = RuleStore(db).points();
              return std::function<void()>([&db, read, edit] {
                  // Edit 1 sets Heavy to 80 and keeps fentormb as read; edit 2 keeps Heavy and
                  // sets fentormb to 0.25, giving 80|0.25 once both are kept.
                  RuleStore(db).savePoints(edit == 1 ? 80 : read.Heavy.toDouble(),
                                           edit == 2 ? 0.25 : read.fentormb.toDouble(), read);
              });
          },
          [](Db &db, int id) { return text(db, u"select Heavy, fentormb from JfSetInfo where AutoID = ?"_s, id); }}},
        {u"commission rule"_s,
         {[](Db &db) {
              RuleStore(db).saveCommission({1, 10, 5, 1000, 0.01});
              return db.scalar(u"select min(AutoID) from tcbl"_s).toInt();
          },
          [](Db &db, int, int edit) {
              const CommissionRuleRow read = RuleStore(db).commission();
              return std::function<void()>([&db, read, edit] {
                  CommissionRuleRow row = read;
                  (edit == 1 ? row.xs1 : row.tc2) = edit == 1 ? 20 : 0.02;
                  RuleStore(db).saveCommission(row, read);
              });
          },
          [](Db &db, int id) { return text(db, u"select tcfs, xs1, tc1, xs2, tc2 from tcbl where AutoID = ?"_s, id); }}},
    };
    return all;
}

} // namespace

class TestRecordEdits : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void secondSaveKeepsTheFirst_data();
    void secondSaveKeepsTheFirst();
    void productDialogKeepsWhatAnotherWorkstationSaved();
    void printSettingsKeepWhatAnotherWorkstationSaved();
    void numbersLeftAsShownAreNotWritten_data();
    void numbersLeftAsShownAreNotWritten();
};

// One row per key of kinds(); stored is what text() shows after both saves.
void TestRecordEdits::secondSaveKeepsTheFirst_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");   // after both saves
    QTest::newRow("maker") << u"maker"_s << u"甲厂|改1|改2"_s;
    QTest::newRow("series") << u"series"_s << u"改1|改2"_s;
    QTest::newRow("product") << u"product"_s << u"改1|1.5|9.5"_s;
    QTest::newRow("user") << u"user"_s << u"张三|改1|2025-01-02"_s;
    QTest::newRow("rights") << u"rights"_s << u"1|1"_s;
    QTest::newRow("cost") << u"cost"_s << u"电费|120.5"_s;
    QTest::newRow("points rule") << u"points rule"_s << u"80|0.25"_s;
    QTest::newRow("commission rule") << u"commission rule"_s << u"1|20|5|1000|0.02"_s;
}

// Both workstations read the record, then the first saves its edit and the second
// its own: both edits are stored.
void TestRecordEdits::secondSaveKeepsTheFirst()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    TestDb t;
    // A second connection built from the same TestDb's workstation arguments, so both connections
    // reach one database.
    std::unique_ptr<Db> other = Db::open(TestDb::workstationConfig(t.workstationArguments()));
    const Kind &k = kinds()[kind];
    const int id = k.make(t.db());
    // Both reads happen before either save, so the second save is made against a read that is
    // older than the first save.
    const std::function<void()> first = k.open(t.db(), id, 1);
    const std::function<void()> second = k.open(*other, id, 2);
    first();
    second();
    QCOMPARE(k.stored(t.db(), id), stored);
}

// The product dialog is open while another workstation changes the retail price: the
// name typed here is saved beside that price.
void TestRecordEdits::productDialogKeepsWhatAnotherWorkstationSaved()
{
    AppFixture f;
    const int series = f.addSeries(u"50系列"_s, f.addMaker(u"甲厂"_s, 1), 1);
    const int id = f.db().insert(u"insert into cpInfo (xcdm, pm, mz, xlID, xl, lsdj) values ('A1', '窗框', 1.5, ?, 1, 5)"_s,
                                 {series});
    // EditMode, Kind and ProductID are set before show() so the dialog opens on this product.
    TCpEditF dialog(f.app);
    dialog.EditMode = 2;
    dialog.Kind = 1;
    dialog.ProductID = id;
    dialog.show();
    // The dialog is shown and rendered before the price changes, so the change happens while the
    // dialog is open.
    QVERIFY(!dialog.grab().isNull());
    auto *name = dialog.findChild<QLineEdit *>(u"EditMC"_s);
    name->setFocus();
    // Selecting all makes the typing replace 窗框 instead of appending to it.
    name->selectAll();
    typeText(name, u"窗框二"_s);
    // Changes lsdj from 5 to 7.5 behind the open dialog.
    f.db().exec(u"update cpInfo set lsdj = 7.5 where AutoID = ?"_s, {id});
    dialog.findChild<QPushButton *>(u"btnOk"_s)->click();
    // Only the success message may appear; a warning or error would add another text.
    QCOMPARE(f.messages.texts(), QStringList{u"修改成功!"_s});
    QCOMPARE(f.db().scalar(u"select pm from cpInfo where AutoID = ?"_s, {id}).toString(), u"窗框二"_s);
    QCOMPARE(f.db().scalar(u"select lsdj from cpInfo where AutoID = ?"_s, {id}).toDouble(), 7.5);
}

// The print settings are open while another workstation changes the sales title: the
// purchase title typed here is saved beside it.
void TestRecordEdits::printSettingsKeepWhatAnotherWorkstationSaved()
{
    AppFixture f;
    // Leaves exactly one PrintSet row, so the final select needs no where clause.
    f.db().exec(u"delete from PrintSet"_s);
    f.db().exec(u"insert into PrintSet (rkdjbt, xsdjbt) values ('入库单', '销售单')"_s);
    TSystemInfoF dialog(f.app);
    dialog.show();
    QVERIFY(!dialog.grab().isNull());
    auto *title = dialog.findChild<QLineEdit *>(u"RzDBEdit1"_s);
    QVERIFY(title);
    title->setFocus();
    // Moves the cursor to the end without selecting, so typing appends: 入库单 becomes 入库单二.
    title->end(false);
    typeText(title, u"二"_s);
    f.db().exec(u"update PrintSet set xsdjbt = '销售单二'"_s);
    dialog.findChild<QAbstractButton *>(u"RzBitBtn1"_s)->click();
    QCOMPARE(f.db().scalar(u"select rkdjbt || '|' || xsdjbt from PrintSet"_s).toString(), u"入库单二|销售单二"_s);
}

void TestRecordEdits::numbersLeftAsShownAreNotWritten_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("column");    // the number left as shown
    QTest::addColumn<double>("stored");     // its value when the window opens
    QTest::addColumn<double>("meanwhile");  // what another workstation saves there then; NaN: nothing
    QTest::addColumn<QString>("field");     // what the person changes instead
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");     // that field's column and its value afterwards
    // NaN marks a row with no change made meanwhile, and is tested with qIsNaN because NaN never
    // compares equal.
    const double none = qQNaN();
    // 0.1 + 0.2 needs 17 digits: the fields show 15.
    QTest::newRow("product, metre weight") << u"TCpEditF"_s << u"cpInfo.mz"_s << 0.1 + 0.2 << 2.5 << u"EditMC"_s
                                           << u"窗框二"_s << u"pm=窗框二"_s;
    // MaxSL holds 2.5 here with nothing changed meanwhile, so the stored 2.5 must survive the save
    // unchanged.
    QTest::newRow("product, a limit with a fraction") << u"TCpEditF"_s << u"cpInfo.MaxSL"_s << 2.5 << none
                                                      << u"EditMC"_s << u"窗框二"_s << u"pm=窗框二"_s;
    QTest::newRow("points rule") << u"THyjfSetF"_s << u"JfSetInfo.Heavy"_s << 0.1 + 0.2 << 2.5 << u"EditB"_s
                                 << u"0.6"_s << u"fentormb=0.6"_s;
    QTest::newRow("commission rule") << u"TTcblSetF"_s << u"tcbl.xs1"_s << 0.1 + 0.2 << 2.5 << u"RzDBEdit4"_s
                                     << u"0.05"_s << u"tc2=0.05"_s;
}

// A window shows a stored number with at most 15 digits. The person changes another
// field and saves: the number left as shown is neither written over what another
// workstation saved meanwhile nor refused for what an older file holds.
void TestRecordEdits::numbersLeftAsShownAreNotWritten()
{
    QFETCH(QString, window);
    QFETCH(QString, column);
    QFETCH(double, stored);
    QFETCH(double, meanwhile);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    AppFixture f;
    if (column == u"cpInfo.MaxSL"_s && f.t.engine() == Engine::PostgreSQL)
        QSKIP("only an older SQLite file holds a fraction in a whole-number column");
    // Splits "cpInfo.mz" into the table cpInfo and, below, the column mz.
    const QString table = column.section(u'.', 0, 0);
    int id = 0;
    if (table == u"cpInfo"_s) {
        const int series = f.addSeries(u"50系列"_s, f.addMaker(u"甲厂"_s, 1), 1);
        id = f.db().insert(
            u"insert into cpInfo (xcdm, pm, mz, xlID, xl, MaxSL, lsdj) values ('A1', '窗框', 1.5, ?, 1, 10, 5)"_s, {series});
    } else {
        // The rule tables are used through their lowest AutoID, which rests on the fixture already
        // holding a rule row.
        id = f.db().scalar(u"select min(AutoID) from "_s + table).toInt();
    }
    // Fixed names of the table above; the values are bound.
    const QString update = u"update %1 set %2 = ? where AutoID = ?"_s.arg(table, column.section(u'.', 1));
    // Stores e.g. 0.1 + 0.2, which is 0.30000000000000004 and shows as 0.3 in a 15-digit field.
    f.db().exec(update, {stored, id});

    // The unique_ptr owns whichever window is built, typed as its QDialog base.
    std::unique_ptr<QDialog> dialog;
    if (window == u"TCpEditF"_s) {
        auto *product = new TCpEditF(f.app);
        product->EditMode = 2;
        product->Kind = 1;
        product->ProductID = id;
        dialog.reset(product);
    } else if (window == u"THyjfSetF"_s) {
        dialog = std::make_unique<THyjfSetF>(f.app);
    } else {
        dialog = std::make_unique<TTcblSetF>(f.app);
    }
    dialog->show();
    QVERIFY(!dialog->grab().isNull());
    // Runs only after the window has shown its values, so the write comes in while it is open.
    if (!qIsNaN(meanwhile))
        f.db().exec(update, {meanwhile, id});
    auto *edit = dialog->findChild<QLineEdit *>(field);
    edit->setFocus();
    edit->selectAll();
    typeText(edit, typed);
    // THyjfSetF saves through RzBitBtn1 and the other two windows through btnOk.
    dialog->findChild<QAbstractButton *>(window == u"THyjfSetF"_s ? u"RzBitBtn1"_s : u"btnOk"_s)->click();

    // Any message that is not informational, such as a refusal, fails the test with its text.
    for (const RecordingMessages::Entry &e : f.messages.entries)
        QVERIFY2(e.icon == Messages::Icon::Information, qPrintable(e.text));
    // The same fixed names.
    const double now = f.db().scalar(u"select %1 from %2 where AutoID = ?"_s.arg(column.section(u'.', 1), table), {id})
                           .toDouble();
    // Seventeen digits tell 0.3 from 0.30000000000000004; the expected value is meanwhile (2.5)
    // when one was written, else the stored value.
    QCOMPARE(QString::number(now, 'g', 17), QString::number(qIsNaN(meanwhile) ? stored : meanwhile, 'g', 17));
    // saved such as "fentormb=0.6" splits into the column fentormb and the expected text "0.6".
    QCOMPARE(f.db().scalar(u"select %1 from %2 where AutoID = ?"_s.arg(saved.section(u'=', 0, 0), table), {id})
                 .toString(),
             saved.section(u'=', 1));
}

// Builds the application object and runs every private slot, calling init before each.
QTEST_MAIN(TestRecordEdits)
#include "dbt_recordedits.moc"
