// The stores refuse a text longer than its column takes, whoever calls them: the entry
// fields keep texts short, but an import or another caller need not.
#include "Db.h"
#include "DocumentLines.h"
#include "ListEditStore.h"
#include "OtherCosts.h"
#include "PartyStore.h"
#include "PointsExchange.h"
#include "ProductCatalog.h"
#include "ProductImport.h"
#include "PurchaseStore.h"
#include "SalesStore.h"
#include "RecordingProgress.h"
#include "Settlement.h"
#include "TestDb.h"
#include "UserStore.h"

#include <QSqlRecord>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Repeats one CJK character that takes several bytes in UTF-8. The rows written exactly at their
// limit therefore pass only if the limits count characters rather than bytes.
QString text(int length)
{
    return QString(length, u'铝');
}

// Every text column's table, read whole: nothing refused may leave a trace in any.
QString tables(Db &db)
{
    // Reads every value of every listed column into one string, so it can be compared before and
    // after a write.
    QString all;
    for (const QString &sql :
         {u"select cjmc, dh, dz, bz from cjInfo order by AutoID"_s, u"select xlmc, bz from xlInfo order by AutoID"_s,
          u"select xcdm, pm, gg, bh, ys, bzfs, dw from cpInfo order by AutoID"_s,
          u"select gysmc, lxr, lxdh, lxdz from gysInfo order by AutoID"_s,
          u"select dwmc, zjm, jlr, lxr, lxdh, cz, sj, yx from KeHuInfo order by AutoID"_s,
          u"select ygmc, bm, tel, bz from ygInfo order by AutoID"_s, u"select czr from rkd_m order by AutoID"_s,
          u"select bz from rkd_c order by AutoID"_s, u"select fhr, ywy from xsd_m order by AutoID"_s,
          u"select bz from xsd_c order by AutoID"_s, u"select bz from jsInfo order by AutoID"_s,
          u"select bz from jfdh order by AutoID"_s, u"select CostType, remark from Cost order by AutoID"_s,
          u"select uname, utruename, upass from userInfo order by AutoID"_s}) {
        // Each value is followed by '|' and each row ends in a newline, so any changed value or
        // any new row changes the string. Ordering by AutoID keeps two reads comparable.
        QSqlQuery q = db.query(sql);
        while (q.next()) {
            for (int c = 0; c < q.record().count(); ++c)
                all += q.value(c).toString() + u'|';
            all += u'\n';
        }
    }
    return all;
}

// Creates one record of each kind the stores refer to. This happens before the snapshot is taken,
// so the setup itself never counts as a change.
struct Shop
{
    explicit Shop(Db &db)
        : db(db)
    {
        maker = db.insert(u"insert into cjInfo (cjmc, lx) values ('甲厂', 1)"_s);
        series = db.insert(u"insert into xlInfo (xlmc, cjInfoId, xl) values ('60系列', ?, 1)"_s, {maker});
        product = db.insert(u"insert into cpInfo (xcdm, pm, mz, xlID, xl) values ('A1', '窗框', 1, ?, 1)"_s, {series});
        supplier = db.insert(u"insert into gysInfo (gysmc, zhje) values ('乙厂', 0)"_s);
        customer = db.insert(u"insert into KeHuInfo (dwmc, zhje, jf) values ('甲公司', -100, 50)"_s);
        warehouse = db.insert(u"insert into ckInfo (ckmc) values ('一号仓')"_s);
        staff = db.insert(u"insert into ygInfo (ygmc, bm) values ('张三', '销售部')"_s);
        user = db.insert(u"insert into userInfo (uname, utruename) values ('李四', '李四')"_s);
        // An executed, unsettled sale with one line of quantity 1 at price 100. The settlement row
        // pays 100 against it.
        sale = db.insert(u"insert into xsd_m (xsbh, xsrq, ckId, khId, yf, bzshl, isth, zxzt, jszt) "
                         "values ('X1', ?, ?, ?, 0, 0, 0, '已执行', '未结算')"_s,
                         {QDateTime::currentDateTime(), warehouse, customer});
        db.exec(u"insert into xsd_c (xsdId, cpId, lx, xssl, dj, sjzl, xccd, xscd, bzshl) "
                "values (?, ?, 1, 1, 100, 1, 6000, 6000, 0)"_s,
                {sale, product});
    }

    // A purchase header filled with the shop's warehouse and supplier. The purchase rows put the
    // long text either on it or on its line.
    PurchaseHeader purchase() const
    {
        PurchaseHeader h;
        h.rkbh = u"R1"_s;
        h.rksj = QDateTime::currentDateTime();
        h.ckId = warehouse;
        h.gysId = supplier;
        h.zxzt = u"未执行"_s;
        h.jszt = u"未结算"_s;
        return h;
    }

    // One new profile line (id NewLine) of the shop's product, with quantity 1 and length 6000.
    // Its remark is the text under test.
    DocumentLines oneLine(const QString &remark) const
    {
        DocumentLines lines;
        DocumentLine line;
        line.id = DocumentLine::NewLine;
        line.cpId = product;
        line.quantity = 1;
        line.length = 6000;
        line.remark = remark;
        lines.profiles << line;
        return lines;
    }

    // The database every writer runs on; the constructor fills in the ids below.
    Db &db;
    int maker = 0, series = 0, product = 0, supplier = 0, customer = 0, warehouse = 0, staff = 0, user = 0, sale = 0;
};

// What each store is handed: one text over its column's limit, or at it.
using Write = std::function<QString(Shop &, int length)>;

// Maps each store name used in the data rows to a writer, built once. Writers that return an empty
// string rely on the store throwing DbError with the refusal. The others return the refusal field
// of the store's result.
const QHash<QString, Write> &writes()
{
    static const QHash<QString, Write> all{
        {u"maker"_s, [](Shop &s, int n) {
             ProductCatalog(s.db).saveMaker({0, text(n), {}, {}, {}, 1});
             return QString();
         }},
        {u"series copy"_s, [](Shop &s, int n) {
             // The long text is the name the copy of the series is stored under.
             ProductCatalog(s.db).copySeries(s.series, u"60系列"_s, s.maker, text(n));
             return QString();
         }},
        {u"product"_s, [](Shop &s, int n) {
             ProductValues p;
             p.pm = u"窗框"_s;
             p.bzfs = text(n);
             p.xlID = s.series;
             p.xl = 1;
             ProductCatalog(s.db).saveProduct(p);
             return QString();
         }},
        {u"product import"_s, [](Shop &s, int n) {
             ImportedProduct p;
             // The refusal message carries this row number as 第7行.
             p.row = 7;
             p.pm = text(n);
             RecordingProgress progress;
             // The product is imported under the shop's series, and RecordingProgress collects the
             // progress reports.
             ProductImport::insert(s.db, {p}, s.series, 1, progress);
             return QString();
         }},
        {u"supplier"_s, [](Shop &s, int n) {
             PartyStore(s.db).addSupplier({u"丙厂"_s, {}, {}, text(n), 0});
             return QString();
         }},
        {u"customer renamed"_s, [](Shop &s, int n) {
             const PartyStore store(s.db);
             // The store is given the fields as read and as changed, which differ only in dwmc.
             const CustomerFields before = *store.customer(s.customer);
             CustomerFields after = before;
             after.dwmc = text(n);
             store.updateCustomer(s.customer, before, after);
             return QString();
         }},
        {u"staff"_s, [](Shop &s, int n) {
             // A list editor over ygInfo with four text columns. The single row updates the staff
             // member's bm and keeps ygmc; the second argument is left empty.
             ListEditStore(s.db, u"ygInfo"_s, {u"ygmc"_s, u"bm"_s, u"tel"_s, u"bz"_s})
                 .save({{s.staff, {u"张三"_s, text(n), {}, {}}}}, {});
             return QString();
         }},
        {u"purchase header"_s, [](Shop &s, int n) {
             PurchaseHeader h = s.purchase();
             h.czr = text(n);
             // Returns the refusal from the store's result rather than relying on an exception.
             return PurchaseStore(s.db).save(h, s.oneLine({})).refusal;
         }},
        {u"sales delivery"_s, [](Shop &s, int n) {
             SalesHeader h;
             h.xsbh = u"X2"_s;
             h.xsrq = QDateTime::currentDateTime();
             h.ckId = s.warehouse;
             h.khId = s.customer;
             h.zxzt = u"未执行"_s;
             h.jszt = u"未结算"_s;
             h.thfs = text(n);
             // Saved without lines; thfs is the only long value.
             return SalesStore(s.db).save(h, {}).refusal;
         }},
        {u"product units"_s, [](Shop &s, int n) {
             // Starts from the stored product, so only bzdw differs.
             ProductValues p = *ProductCatalog(s.db).product(s.product);
             p.bzdw = text(n);
             ProductCatalog(s.db).saveProduct(p);
             return QString();
         }},
        {u"points exchange customer"_s, [](Shop &s, int n) {
             // Here the long text is the customer name passed to the exchange, not the remark.
             return PointsExchange(s.db).exchange(s.customer, text(n), QDateTime::currentDateTime(), 10, 1, {}).refusal;
         }},
        {u"cost operator"_s, [](Shop &s, int n) {
             OtherCosts(s.db).save({0, u"房租"_s, QDateTime::currentDateTime(), 5, text(n), {}});
             return QString();
         }},
        {u"purchase line"_s, [](Shop &s, int n) {
             // The header is left unchanged, so only the line's remark can be refused.
             return PurchaseStore(s.db).save(s.purchase(), s.oneLine(text(n))).refusal;
         }},
        {u"settlement"_s, [](Shop &s, int n) {
             SettlementPayment p;
             p.type = u"销售订单"_s;
             p.orderId = s.sale;
             // shownOpen equals the amount paid.
             p.shownOpen = 100;
             p.amount = 100;
             p.method = u"现金"_s;
             p.date = QDateTime::currentDateTime();
             p.remark = text(n);
             return Settlement(s.db).confirm(p).refusal;
         }},
        {u"points exchange"_s, [](Shop &s, int n) {
             PointsExchange(s.db).exchange(s.customer, u"甲公司"_s, QDateTime::currentDateTime(), 10, 1, text(n));
             return QString();
         }},
        {u"cost"_s, [](Shop &s, int n) {
             OtherCosts(s.db).save({0, text(n), QDateTime::currentDateTime(), 5, u"经理"_s, {}});
             return QString();
         }},
        {u"user"_s, [](Shop &s, int n) {
             // Updates the shop's user with a long true name; 123 is passed as the default
             // password.
             return UserStore(s.db).save({{s.user, u"李四"_s, text(n), QDate()}}, {}, u"123"_s).refusal;
         }},
        {u"password"_s, [](Shop &s, int n) {
             const UserStore store(s.db);
             // The currently stored password is passed as the old value, or an empty string when
             // none is stored.
             store.setPassword(s.user, u"李四"_s, text(n), store.storedPassword(s.user).value_or(QString()));
             return QString();
         }},
    };
    return all;
}

} // namespace

class TestStoredTexts : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void longerThanItsColumnIsRefused_data();
    void longerThanItsColumnIsRefused();
};

void TestStoredTexts::longerThanItsColumnIsRefused_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("refusal");   // empty: written
    // Rows at a limit expect no refusal and a changed table. Rows one over expect that exact
    // message and no change anywhere.
    QTest::newRow("maker at its limit") << u"maker"_s << 100 << QString();
    QTest::newRow("maker one over") << u"maker"_s << 101 << u"厂家名称不能超过100个字符!"_s;
    QTest::newRow("series copied under a long name") << u"series copy"_s << 101 << u"系列不能超过100个字符!"_s;
    QTest::newRow("product packaging") << u"product"_s << 51 << u"包装方式不能超过50个字符!"_s;
    QTest::newRow("imported product") << u"product import"_s << 101 << u"第7行导入失败：名称不能超过100个字符!"_s;
    QTest::newRow("supplier address") << u"supplier"_s << 201 << u"联系地址不能超过200个字符!"_s;
    // An indexed column: PostgreSQL itself would only say the index row is too large.
    QTest::newRow("customer renamed to a million characters")
        << u"customer renamed"_s << 1000000 << u"单位名称不能超过100个字符!"_s;
    QTest::newRow("staff department") << u"staff"_s << 51 << u"部门不能超过50个字符!"_s;
    QTest::newRow("purchase operator") << u"purchase header"_s << 51 << u"操作人不能超过50个字符!"_s;
    QTest::newRow("purchase line remark at its limit") << u"purchase line"_s << 200 << QString();
    QTest::newRow("purchase line remark") << u"purchase line"_s << 201 << u"备注不能超过200个字符!"_s;
    QTest::newRow("settlement remark") << u"settlement"_s << 201 << u"备注不能超过200个字符!"_s;
    QTest::newRow("points exchange remark") << u"points exchange"_s << 201 << u"兑换备注不能超过200个字符!"_s;
    QTest::newRow("cost name") << u"cost"_s << 101 << u"费用名称不能超过100个字符!"_s;
    QTest::newRow("cost operator") << u"cost operator"_s << 51 << u"操作员不能超过50个字符!"_s;
    QTest::newRow("sales delivery") << u"sales delivery"_s << 51 << u"提货方式不能超过50个字符!"_s;
    QTest::newRow("product packing unit") << u"product units"_s << 51 << u"包装单位不能超过50个字符!"_s;
    QTest::newRow("points exchange customer") << u"points exchange customer"_s << 101 << u"客户不能超过100个字符!"_s;
    QTest::newRow("user's true name") << u"user"_s << 51 << u"真实姓名不能超过50个字符!"_s;
    // The password is limited to 64 characters rather than 50.
    QTest::newRow("password") << u"password"_s << 65 << u"密码不能超过64个字符!"_s;
}

void TestStoredTexts::longerThanItsColumnIsRefused()
{
    QFETCH(QString, store);
    QFETCH(int, length);
    QFETCH(QString, refusal);
    TestDb t(TestDb::Layout::Current);
    Shop shop(t.db());
    // Taken after Shop has written its records, so only the write under test can differ.
    const QString before = tables(t.db());
    QString said;
    try {
        // A refusal arrives either as returned text or as a DbError thrown by the store; both end
        // up in said.
        said = writes().value(store)(shop, length);
    } catch (const DbError &e) {
        said = e.text();
    }
    QCOMPARE(said, refusal);
    // A write at its limit must store something. A refused write must leave every listed table
    // exactly as it was.
    if (refusal.isEmpty())
        QVERIFY(tables(t.db()) != before);
    else
        QCOMPARE(tables(t.db()), before);
}

QTEST_GUILESS_MAIN(TestStoredTexts)
#include "dbt_storedtexts.moc"
