/*
 * Tests Lookups, the queries that turn ids into names and names into ids across the supplier,
 * customer, warehouse, maker, series and product tables, together with its list builders and the
 * cached pick lists. Each test inserts rows through Db::insert or the addMaker, addSeries and
 * addProduct helpers, then compares what Lookups returns. That includes each lookup's own value
 * for a miss and how duplicates, empty names and quoted names resolve. The last test runs
 * fillPickListsAtStartUp on an AppFixture and checks that reloading one list and the combo fillers
 * replace only what they fill.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "Db.h"
#include "Lookups.h"
#include "PickListCombos.h"
#include "PickLists.h"
#include "TestDb.h"

#include <QComboBox>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The kind goes into column lx; the pick-list test shows kind 1 makers and products feeding the
// profile lists and kind 2 the hardware lists.
int addMaker(const Db &db, const QString &name, int kind)
{
    return db.insert(u"insert into cjInfo (cjmc, lx) values (?, ?)"_s, {name, kind});
}

// Links the series to its maker through cjInfoId, which is what series lookups by maker and
// GetSeriesMakerName follow.
int addSeries(const Db &db, const QString &name, int makerId)
{
    return db.insert(u"insert into xlInfo (xlmc, cjInfoId) values (?, ?)"_s, {name, makerId});
}

// The kind goes into xl and the meter weight into mz. A default-constructed QVariant stores a null
// weight, which productFacts reads back as 0.0.
int addProduct(const Db &db, const QString &code, int seriesId, int kind, const QVariant &meterWeight = 1.5)
{
    return db.insert(u"insert into cpInfo (xcdm, xlID, xl, mz) values (?, ?, ?, ?)"_s,
                     {code, seriesId, kind, meterWeight});
}

} // namespace

// The name and id lookups, the list builders and the cached pick lists.
class TestLookups : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void namesAndIdsFindEachOther();
    void missesGiveTheirOwnValues();
    void duplicateNamesResolveToTheLowestId();
    void namesAreValuesNotSql();
    void productFacts();
    void listsKeepRowOrder();
    void pickListsAndCombos();
};

void TestLookups::namesAndIdsFindEachOther()
{
    TestDb t;
    const Db &db = t.db();
    const Lookups l(db);
    const int supplier = db.insert(u"insert into gysInfo (gysmc) values (?)"_s, {u"华东铝业"_s});
    const int customer = db.insert(u"insert into KeHuInfo (dwmc, zjm) values (?, ?)"_s, {u"城南门窗"_s, u"CNMC"_s});
    const int warehouse = db.insert(u"insert into ckInfo (ckmc) values (?)"_s, {u"一号库"_s});
    const int maker = addMaker(db, u"Alumax"_s, 1);
    const int series = addSeries(db, u"平开窗"_s, maker);

    QCOMPARE(l.GetSupplierName(supplier), u"华东铝业"_s);
    QCOMPARE(l.GetSupplierID(u"华东铝业"_s), supplier);
    QCOMPARE(l.GetCustomerName(customer), u"城南门窗"_s);
    QCOMPARE(l.GetCustomerID(u"城南门窗"_s), customer);
    // The lookup by zjm also ignores case: "cnmc" finds the row stored as "CNMC".
    QCOMPARE(l.GetCustomerIDByZjm(u"cnmc"_s), customer);
    QCOMPARE(l.GetWarehouseName(warehouse), u"一号库"_s);
    QCOMPARE(l.GetWarehouseID(u"一号库"_s), warehouse);
    // Names compare without regard to case, as they always did.
    QCOMPARE(l.GetMakerID(u"ALUMAX"_s), QString::number(maker));
    QCOMPARE(l.GetMakerName(maker), u"Alumax"_s);
    QCOMPARE(l.GetSeriesName(series), u"平开窗"_s);
    // Maker and series ids travel as strings here. A blank maker id of " " finds the series
    // without restricting it to a maker.
    QCOMPARE(l.GetSeriesID(u"平开窗"_s, QString::number(maker)), QString::number(series));
    QCOMPARE(l.GetSeriesID(u"平开窗"_s, u" "_s), QString::number(series));
    QCOMPARE(l.GetSeriesMakerName(series), u"Alumax"_s);
}

void TestLookups::missesGiveTheirOwnValues()
{
    TestDb t;
    const Lookups l(t.db());
    // Each lookup has its own miss value, and callers must test for that one. Names give an empty
    // string and ids give -1. A series id gives "0", a product kind "无" and a meter weight -1.0.
    QCOMPARE(l.GetSupplierName(1), QString());
    QCOMPARE(l.GetSupplierID(u"无此供应商"_s), -1);
    QCOMPARE(l.GetWarehouseName(1), QString());
    QCOMPARE(l.GetWarehouseID(u"无此仓库"_s), -1);
    QCOMPARE(l.GetCustomerName(1), QString());
    QCOMPARE(l.GetCustomerID(QString()), -1);
    QCOMPARE(l.GetCustomerIDByZjm(u"X"_s), -1);
    QCOMPARE(l.GetMakerID(u"无此厂家"_s), QString());
    QCOMPARE(l.GetMakerName(1), QString());
    QCOMPARE(l.GetSeriesName(1), QString());
    QCOMPARE(l.GetSeriesID(u"无此系列"_s), u"0"_s);
    QCOMPARE(l.GetSeriesMakerName(1), QString());
    QCOMPARE(l.GetProductSeriesName(1), QString());
    QCOMPARE(l.GetProductMakerName(1), QString());
    QCOMPARE(l.GetProductKind(1), u"无"_s);
    QCOMPARE(l.GetProductMeterWeight(1), -1.0);
    // The maker's series list is an optional that is empty for a missing maker, while the code
    // list is a plain empty list.
    QVERIFY(!l.GetSeriesListOfMaker(1).has_value());
    QVERIFY(l.GetSeriesCodeList(u"无此系列"_s).isEmpty());
}

void TestLookups::duplicateNamesResolveToTheLowestId()
{
    TestDb t;
    const Db &db = t.db();
    const Lookups l(db);
    const int first = db.insert(u"insert into gysInfo (gysmc) values (?)"_s, {u"同名"_s});
    db.insert(u"insert into gysInfo (gysmc) values (?)"_s, {u"同名"_s});
    // Two suppliers with one name resolve to the first one inserted, the lower id.
    QCOMPARE(l.GetSupplierID(u"同名"_s), first);

    // Two makers with a series of the same name: without a maker the first series is
    // taken, and its codes are the only ones listed.
    const int makerA = addMaker(db, u"甲厂"_s, 1);
    const int makerB = addMaker(db, u"乙厂"_s, 1);
    const int seriesA = addSeries(db, u"推拉窗"_s, makerA);
    const int seriesB = addSeries(db, u"推拉窗"_s, makerB);
    // The products are placed crosswise, so the code list below shows which series was chosen: A-1
    // belongs to the second series, and B-1 and B-2 to the first.
    addProduct(db, u"A-1"_s, seriesB, 1);
    addProduct(db, u"B-1"_s, seriesA, 1);
    addProduct(db, u"B-2"_s, seriesA, 1);
    QCOMPARE(l.GetSeriesID(u"推拉窗"_s), QString::number(seriesA));
    // Given the maker's id, the same series name resolves to that maker's series instead.
    QCOMPARE(l.GetSeriesID(u"推拉窗"_s, QString::number(makerB)), QString::number(seriesB));
    QCOMPARE(l.GetSeriesCodeList(u"推拉窗"_s), (QStringList{u"B-1"_s, u"B-2"_s}));
    // The second argument must be a maker id. Passing the maker's name makes the query throw
    // DbError rather than return a miss.
    QVERIFY_THROWS_EXCEPTION(DbError, l.GetSeriesID(u"推拉窗"_s, u"甲厂"_s));
}

void TestLookups::namesAreValuesNotSql()
{
    TestDb t;
    const Db &db = t.db();
    const Lookups l(db);
    const QString quoted = u"O'Brien 门窗"_s;
    const int id = db.insert(u"insert into KeHuInfo (dwmc) values (?)"_s, {quoted});
    db.insert(u"insert into KeHuInfo (dwmc) values (?)"_s, {u"其他"_s});
    // The apostrophe is matched as part of the name, not read as SQL.
    QCOMPARE(l.GetCustomerID(quoted), id);
    // Text shaped like an SQL condition matches nothing, so it reaches the query only as a value.
    QCOMPARE(l.GetCustomerID(u"' or ''='"_s), -1);
    // While no customer has an empty name, an empty name misses like any other.
    QCOMPARE(l.GetCustomerID(u""_s), -1);
    // An empty name finds the customer whose name is empty, however the caller spells it.
    const int unnamed = db.insert(u"insert into KeHuInfo (dwmc) values (?)"_s, {u""_s});
    QCOMPARE(l.GetCustomerID(u""_s), unnamed);
    QCOMPARE(l.GetCustomerID(QString()), unnamed);
}

void TestLookups::productFacts()
{
    TestDb t;
    const Db &db = t.db();
    const Lookups l(db);
    const int maker = addMaker(db, u"坚美"_s, 1);
    const int series = addSeries(db, u"50系列"_s, maker);
    const int profile = addProduct(db, u"5001"_s, series, 1, 1.234);
    const int hardware = addProduct(db, u"WJ-1"_s, series, 2, QVariant());
    // The kind comes back as the text of the stored number.
    QCOMPARE(l.GetProductKind(profile), u"1"_s);
    QCOMPARE(l.GetProductKind(hardware), u"2"_s);
    QCOMPARE(l.GetProductMeterWeight(profile), 1.234);
    // A null weight reads as 0.0, which differs from the -1.0 a missing product gives.
    QCOMPARE(l.GetProductMeterWeight(hardware), 0.0);
    QCOMPARE(l.GetProductSeriesName(profile), u"50系列"_s);
    QCOMPARE(l.GetProductMakerName(profile), u"坚美"_s);
    db.exec(u"delete from cpInfo where AutoID = ?"_s, {profile});
    // Once the row is deleted, its kind reads as the miss value "无".
    QCOMPARE(l.GetProductKind(profile), u"无"_s);
}

void TestLookups::listsKeepRowOrder()
{
    TestDb t;
    const Db &db = t.db();
    const Lookups l(db);
    for (const QString &name : {u"乙库"_s, u"甲库"_s})
        db.insert(u"insert into ckInfo (ckmc) values (?)"_s, {name});
    for (const QString &name : {u"张三"_s, u"李四"_s})
        db.insert(u"insert into ygInfo (ygmc) values (?)"_s, {name});
    db.insert(u"insert into gysInfo (gysmc) values (?)"_s, {u"供一"_s});
    db.insert(u"insert into KeHuInfo (dwmc) values (?)"_s, {u"客一"_s});
    const int profileMaker = addMaker(db, u"型材厂"_s, 1);
    const int hardwareMaker = addMaker(db, u"五金厂"_s, 2);
    const int series = addSeries(db, u"S1"_s, profileMaker);
    addSeries(db, u"S2"_s, profileMaker);
    addProduct(db, u"X2"_s, series, 1);
    addProduct(db, u"X1"_s, series, 1);
    // An empty code, a null code and a repeated X2 test what the code list keeps.
    addProduct(db, u""_s, series, 1);
    addProduct(db, QString(), series, 1);
    addProduct(db, u"X2"_s, series, 1);
    addProduct(db, u"W1"_s, series, 2);

    QCOMPARE(l.GetWarehouseList(), (QStringList{u"乙库"_s, u"甲库"_s}));
    QCOMPARE(l.GetStaffList(), (QStringList{u"张三"_s, u"李四"_s}));
    QCOMPARE(l.GetSupplierList(), QStringList{u"供一"_s});
    // The customer list starts with an empty entry ahead of the rows.
    QCOMPARE(l.GetCustomerList(), (QStringList{QString(), u"客一"_s}));
    QCOMPARE(l.GetMakerListByKind(2), QStringList{u"五金厂"_s});
    // Codes keep row order and repeats, but empty and null codes are dropped; kind 1 excludes W1.
    QCOMPARE(l.GetProductCodeList(1), (QStringList{u"X2"_s, u"X1"_s, u"X2"_s}));
    QCOMPARE(l.GetProductCodeList(2), QStringList{u"W1"_s});
    QCOMPARE(l.GetSeriesListOfMaker(profileMaker), (QStringList{u"S1"_s, u"S2"_s}));
    // A maker with no series gives an empty optional, not an empty list.
    QVERIFY(!l.GetSeriesListOfMaker(hardwareMaker));
}

void TestLookups::pickListsAndCombos()
{
    AppFixture f({.login = AppFixture::Login::Nobody});
    const Db &db = f.app.db();

    fillPickListsAtStartUp(f.app);
    const PickLists &lists = f.app.pickLists();
    // The colour list starts with an empty entry even when its table is empty; the other lists
    // start with nothing.
    QCOMPARE(lists.colors, QStringList{QString()});
    QVERIFY(lists.packagings.isEmpty());
    QVERIFY(lists.profileCodes.isEmpty());

    db.insert(u"insert into ColorInfo (ysmc) values (?)"_s, {u"银白"_s});
    db.insert(u"insert into ColorInfo (ysmc) values (?)"_s, {u"古铜"_s});
    db.insert(u"insert into BzfsInfo (bzfs) values (?)"_s, {u"纸箱"_s});
    db.insert(u"insert into dwInfo (jldw) values (?)"_s, {u"支"_s});
    db.insert(u"insert into jgyqInfo (jgyq) values (?)"_s, {u"切角"_s});
    addMaker(db, u"五金厂"_s, 2);
    addMaker(db, u"型材厂"_s, 1);
    // Series id 0 ties the products to no series; the code lists are filled by kind alone.
    addProduct(db, u"P1"_s, 0, 1);
    addProduct(db, u"H1"_s, 0, 2);
    fillPickListsAtStartUp(f.app);
    QCOMPARE(lists.colors, (QStringList{QString(), u"银白"_s, u"古铜"_s}));
    QCOMPARE(lists.packagings, QStringList{u"纸箱"_s});
    QCOMPARE(lists.units, QStringList{u"支"_s});
    QCOMPARE(lists.processings, QStringList{u"切角"_s});
    QCOMPARE(lists.profileCodes, QStringList{u"P1"_s});
    QCOMPARE(lists.hardwareCodes, QStringList{u"H1"_s});

    // A list editor's save reloads only its own list.
    db.exec(u"delete from ColorInfo"_s);
    db.exec(u"delete from dwInfo"_s);
    // Reloading the colours leaves units holding the deleted row until that list is reloaded
    // itself.
    f.app.pickLists().FillColorCombo(db);
    QCOMPARE(lists.colors, QStringList{QString()});
    QCOMPARE(lists.units, QStringList{u"支"_s});

    QComboBox combo;
    combo.addItem(u"旧项"_s);
    // setComboItems replaces what the combo held, so the old item is gone and only the empty
    // colour entry remains.
    setComboItems(&combo, lists.colors);
    QCOMPARE(combo.count(), 1);
    QCOMPARE(combo.itemText(0), QString());
    // FillMakerCombo also replaces the items, listing every maker in row order whatever its kind.
    FillMakerCombo(db, &combo);
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(0), u"五金厂"_s);
}

QTEST_MAIN(TestLookups)
#include "dbt_lookups.moc"
