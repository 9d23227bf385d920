/*
 * Builds and runs the purchase, sales and transfer line queries. Each statement function turns its
 * filter into QueryConditions and returns nullopt when no kind is chosen; otherwise the SQL orders
 * lines by document and then by line. Each runner executes that statement and numbers rows from 1.
 * It formats dates through DateTexts, reads product columns through KeyedCells keyed by product
 * id, and computes amounts with LineFigures. Quantities, weights and amounts of returns are signed
 * with signedForReturn. Transfers can instead be summed per source, destination and product.
 */
#include "LineQueries.h"

#include "DataTable.h"
#include "Db.h"
#include "KeyedCells.h"
#include "DisplayFormat.h"
#include "DocumentFigures.h"
#include "LineFigures.h"
#include "Lookups.h"
#include "Money.h"
#include "TransferValue.h"

using namespace Qt::StringLiterals;
using DocumentFigures::signedForReturn;
using LineFigures::rounded;

namespace LineQueries {

namespace {

void addKinds(QueryConditions &where, const KindFilter &kinds)
{
    // With both kinds chosen the condition is a literal with no parameter. Otherwise one value is
    // bound: 1 for profiles, 2 for hardware. Callers only get here when any() is true.
    if (kinds.profile && kinds.hardware)
        where.add(u"(p.xl = 1 or p.xl = 2)"_s);
    else
        where.add(u"p.xl = ?"_s, {kinds.profile ? 1 : 2});
}

// The caller must keep from + count within the text. dateText checks the length first, so the
// millisecond digits are read only when the text has 23 characters.
bool digits(QStringView text, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count; ++i) {
        if (!text.at(i).isDigit())
            return false;
    }
    return true;
}

QString dateText(const QVariant &value)
{
    // The text SQLite keeps ("yyyy-MM-ddTHH:mm:ss.zzz") already holds what is shown:
    // cut from it instead of making a date and formatting it again for every line.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        const qsizetype n = text.size();
        // A midnight time gives only the first 10 characters, the date. Any other time gives the
        // first 19 characters with the T replaced by a space. Milliseconds still count in the
        // midnight test, so "…T00:00:00.500" shows as "… 00:00:00".
        if ((n == 19 || (n == 23 && text.at(19) == u'.' && digits(text, 20, 3))) && digits(text, 0, 4)
            && text.at(4) == u'-' && digits(text, 5, 2) && text.at(7) == u'-' && digits(text, 8, 2)
            && text.at(10) == u'T' && digits(text, 11, 2) && text.at(13) == u':' && digits(text, 14, 2)
            && text.at(16) == u':' && digits(text, 17, 2)) {
            const QStringView v(text);
            const QDate date(v.left(4).toInt(), v.mid(5, 2).toInt(), v.mid(8, 2).toInt());
            const QTime time(v.mid(11, 2).toInt(), v.mid(14, 2).toInt(), v.mid(17, 2).toInt(),
                             n == 23 ? v.mid(20, 3).toInt() : 0);
            // Text of the right shape but with an impossible value, such as month 13, falls
            // through to the general conversion.
            if (date.isValid() && time.isValid()) {
                if (time == QTime(0, 0))
                    return text.left(10);
                QString shown = text.left(19);
                shown[10] = u' ';
                return shown;
            }
        }
    }
    // Any other type or shape goes through dbDateTime and DisplayFormat.
    return DisplayFormat::text(dbDateTime(value));
}

// The dates of lines as shown. The lines of a document follow one another with its
// date, which is made into text once for them.
class DateTexts
{
public:
    // Only the last value is cached, so consecutive lines with the same date reuse one text. m_any
    // makes the first call format even when the value equals a default QVariant.
    QString operator()(const QVariant &value)
    {
        if (!m_any || value != m_read) {
            m_text = dateText(value);
            m_read = value;
            m_any = true;
        }
        return m_text;
    }

private:
    QVariant m_read;
    QString m_text;
    bool m_any = false;
};

// The theoretical weight, 0 when the product has no metre weight.
double weight(const QVariant &barLength, const QVariant &meterWeight, double count)
{
    if (meterWeight.isNull())
        return 0;
    // The weight is rounded to two decimals before the caller signs it.
    return rounded(LineFigures::theoryWeight(barLength.toDouble(), meterWeight.toDouble(), count));
}

} // namespace

std::optional<QueryStatement> purchaseStatement(const Db &db, const PurchaseLineFilter &filter)
{
    // No kind chosen gives nullopt, and the runner passes that on, which is distinct from an empty
    // table.
    if (!filter.kinds.any())
        return std::nullopt;
    const Lookups lookups(db);
    QueryConditions where;
    addKinds(where, filter.kinds);
    where.addDays(u"m.rksj"_s, filter.dates);
    if (!filter.name.isEmpty())
        where.addContains(u"p.pm"_s, filter.name);
    // The code is trimmed before matching; the name is matched as given.
    if (!filter.code.trimmed().isEmpty())
        where.addContains(u"p.xcdm"_s, filter.code.trimmed());
    // Warehouse and supplier names are resolved to ids here, so the statement binds ids, not
    // names.
    if (!filter.warehouse.isEmpty())
        where.add(u"m.ckId = ?"_s, {lookups.GetWarehouseID(filter.warehouse.trimmed())});
    if (!filter.supplier.isEmpty())
        where.add(u"m.gysId = ?"_s, {lookups.GetSupplierID(filter.supplier)});
    // The left join keeps lines whose document has no matching warehouse, with a null warehouse
    // name. The inner joins drop lines that lack a product, series, maker or supplier.
    return QueryStatement{
        u"select m.rksj, g.gysmc, p.ys, x.xlmc, p.xcdm, p.pm, p.gg, p.dw, p.bh, l.xccd, l.rksl, p.mz, "
        "j.cjmc, c.ckmc, l.dj, l.lx, l.sjzl, m.isth, l.bz, l.cpId "
        "from rkd_m m join rkd_c l on l.rkdId = m.AutoID join cpInfo p on p.AutoID = l.cpId "
        "join xlInfo x on x.AutoID = p.xlID join cjInfo j on j.AutoID = x.cjInfoId "
        "join gysInfo g on g.AutoID = m.gysId left join ckInfo c on c.AutoID = m.ckId "
        "where 1 = 1%1 order by m.AutoID, l.AutoID"_s.arg(where.sql()),
        where.params()};
}

std::optional<DataTable> purchase(const Db &db, const PurchaseLineFilter &filter)
{
    const auto s = purchaseStatement(db, filter);
    if (!s)
        return std::nullopt;
    // The field list must follow the order of the << calls below: 22 columns. pp repeats the maker
    // name from column 12.
    DataTable table({u"xh"_s, u"rkrq"_s, u"gysmc"_s, u"ys"_s, u"xl"_s, u"dm"_s, u"xc"_s, u"gg"_s, u"dw"_s,
                     u"bh"_s, u"xccd"_s, u"rksl"_s, u"llmz"_s, u"zl"_s, u"cj"_s, u"ck"_s, u"dj"_s, u"je"_s,
                     u"sjzl"_s, u"isth"_s, u"pp"_s, u"bz"_s});
    QSqlQuery q = db.queryPlannedForValues(s->sql, s->params);
    DateTexts dates;
    KeyedCells product;
    int xh = 0;
    while (q.next()) {
        // isth = 1 marks a return. Count, theoretical weight, amount and actual weight are signed;
        // price and metre weight are not.
        const bool ret = q.value(17).toInt() == 1;
        const double count = q.value(10).toDouble();
        const double price = q.value(14).toDouble();
        const double actual = q.value(16).toDouble();
        // The amount is rounded to two decimals before it is signed. For example, a profile line
        // with actual weight 30 and price 20 gives 600.
        const double amount = rounded(LineFigures::purchaseAmount(q.value(15).toInt(), actual, count, price));
        const QVariant meterWeight = q.value(11);
        // product is told the line's product id and the row it is about to fill before the product
        // columns are read through it.
        product.next(q.value(19).toInt(), table.rowCount());
        table.addRow() << ++xh << dates(q.value(0)) << q.value(1) << product.value(q, 2) << product.value(q, 3)
                       << product.value(q, 4) << product.value(q, 5) << product.value(q, 6) << product.value(q, 7)
                       << product.value(q, 8) << q.value(9).toDouble() << signedForReturn(count, ret)
                       << meterWeight.toDouble() << signedForReturn(weight(q.value(9), meterWeight, count), ret)
                       << product.value(q, 12) << q.value(13) << price << signedForReturn(amount, ret)
                       << signedForReturn(rounded(actual), ret) << ret << product.value(q, 12) << q.value(18);
    }
    return table;
}

std::optional<QueryStatement> salesStatement(const Db &db, const SalesLineFilter &filter)
{
    if (!filter.kinds.any())
        return std::nullopt;
    const Lookups lookups(db);
    QueryConditions where;
    addKinds(where, filter.kinds);
    where.addDays(u"m.xsrq"_s, filter.dates);
    if (!filter.name.isEmpty())
        where.addContains(u"p.pm"_s, filter.name);
    // A mnemonic takes precedence: when one is given, the customer name is ignored.
    if (!filter.mnemonic.trimmed().isEmpty())
        where.add(u"m.khId = ?"_s, {lookups.GetCustomerIDByZjm(filter.mnemonic.trimmed())});
    else if (!filter.customer.isEmpty())
        where.add(u"m.khId = ?"_s, {lookups.GetCustomerID(filter.customer)});
    if (!filter.code.trimmed().isEmpty())
        where.addContains(u"p.xcdm"_s, filter.code.trimmed());
    return QueryStatement{
        u"select p.ys, x.xlmc, m.xsrq, k.dwmc, p.xcdm, p.pm, p.dw, p.bh, l.xccd, l.xssl, p.mz, j.cjmc, c.ckmc, "
        "l.dj, l.lx, l.sjzl, l.bzshl, p.gg, m.isth, l.bz, l.cpId "
        "from xsd_m m join xsd_c l on l.xsdId = m.AutoID join cpInfo p on p.AutoID = l.cpId "
        "join xlInfo x on x.AutoID = p.xlID join cjInfo j on j.AutoID = x.cjInfoId "
        "join KeHuInfo k on k.AutoID = m.khId left join ckInfo c on c.AutoID = m.ckId "
        "where 1 = 1%1 order by m.AutoID, l.AutoID"_s.arg(where.sql()),
        where.params()};
}

std::optional<DataTable> sales(const Db &db, const SalesLineFilter &filter)
{
    const auto s = salesStatement(db, filter);
    if (!s)
        return std::nullopt;
    DataTable table({u"xh"_s, u"ys"_s, u"xl"_s, u"rkrq"_s, u"khmc"_s, u"dm"_s, u"xc"_s, u"dw"_s, u"bh"_s,
                     u"xccd"_s, u"rksl"_s, u"llmz"_s, u"zl"_s, u"cj"_s, u"ck"_s, u"dj"_s, u"je"_s, u"sjzl"_s,
                     u"shl"_s, u"gg"_s, u"isth"_s, u"pp"_s, u"bz"_s});
    QSqlQuery q = db.queryPlannedForValues(s->sql, s->params);
    DateTexts dates;
    KeyedCells product;
    int xh = 0;
    while (q.next()) {
        const bool ret = q.value(18).toInt() == 1;
        const double count = q.value(9).toDouble();
        const double price = q.value(13).toDouble();
        const double actual = q.value(15).toDouble();
        const double rate = q.value(16).toDouble();
        // The line's kind is compared as text, so only "1" makes a profile line.
        const int kind = q.value(14).toString() == u"1"_s ? 1 : 2;
        // For example, a profile line with price 20, actual weight 30 and rate 0.05 gives 20 × 30
        // × 1.05 = 630. A hardware line with price 20 and count 30 gives 600.
        const double amount = rounded(LineFigures::salesAmount(kind, actual, count, price, rate));
        const QVariant meterWeight = q.value(10);
        product.next(q.value(20).toInt(), table.rowCount());
        // The packing loss rate is shown as shl, rounded to four decimals. Here the actual weight
        // is signed without rounding.
        table.addRow() << ++xh << product.value(q, 0) << product.value(q, 1) << dates(q.value(2)) << q.value(3)
                       << product.value(q, 4) << product.value(q, 5) << product.value(q, 6) << product.value(q, 7)
                       << q.value(8).toDouble() << signedForReturn(count, ret) << meterWeight.toDouble()
                       << signedForReturn(weight(q.value(8), meterWeight, count), ret) << product.value(q, 11)
                       << q.value(12) << price << signedForReturn(amount, ret) << signedForReturn(actual, ret)
                       << Money::round(rate, 4) << product.value(q, 17) << ret << product.value(q, 11)
                       << q.value(19);
    }
    return table;
}

std::optional<QueryStatement> transferStatement(const Db &db, const TransferLineFilter &filter)
{
    if (!filter.kinds.any())
        return std::nullopt;
    const Lookups lookups(db);
    QueryConditions where;
    addKinds(where, filter.kinds);
    where.addDays(u"m.dbrq"_s, filter.dates);
    // The destination binds to drckId and the source to dcckId, each as a warehouse id.
    if (!filter.destination.trimmed().isEmpty())
        where.add(u"m.drckId = ?"_s, {lookups.GetWarehouseID(filter.destination)});
    if (!filter.source.trimmed().isEmpty())
        where.add(u"m.dcckId = ?"_s, {lookups.GetWarehouseID(filter.source)});
    if (!filter.code.trimmed().isEmpty())
        where.addContains(u"p.xcdm"_s, filter.code.trimmed());
    // The shared text ends with the where clause, so both shapes of the statement append it after
    // their select list.
    const QString from =
        u"from dbd_m m join dbd_c l on l.dbdId = m.AutoID join cpInfo p on p.AutoID = l.cpId "
        "join xlInfo x on x.AutoID = p.xlID join cjInfo j on j.AutoID = x.cjInfoId "
        "left join ckInfo a on a.AutoID = m.dcckId left join ckInfo b on b.AutoID = m.drckId "
        "where 1 = 1%1 "_s.arg(where.sql());
    // A group is worth the sum of its lines, each valued as the summaries value it; the
    // value per piece is worked from that value, so that quantity × price is the amount.
    const QString lineValue = TransferValue::lineValueSql(u"l"_s, u"m.dcckId"_s);
    // The summed shape returns one row per source, destination and product. Its columns are source
    // name, destination name, code, name, unit, summed quantity, value per piece, specification
    // and summed value.
    if (filter.grouped) {
        return QueryStatement{
            u"select a.ckmc, b.ckmc, p.xcdm, p.pm, p.dw, sum(l.sl), %1, p.gg, sum(%2) %3"
            "group by m.dcckId, m.drckId, l.cpId, p.xcdm, p.pm, p.gg, p.dw, a.ckmc, b.ckmc "
            "order by m.dcckId, m.drckId, l.cpId"_s.arg(
                TransferValue::valuePerPieceSql(u"sum("_s + lineValue + u")"_s, u"sum(l.sl)"_s), lineValue, from),
            where.params()};
    }
    // The lines are picked first: the planner would rather walk every document in the
    // order asked than sort the month's when each line is valued by a statement of its own.
    return QueryStatement{u"with tv_l as materialized (select a.ckmc as ckck, b.ckmc as rkck, p.ys, x.xlmc, m.dbrq, "
                          "p.xcdm, p.pm, p.dw, p.bh, p.gg, j.cjmc, l.AutoID, l.dbdId, l.cpId, l.sl, l.xccd, l.dbje, "
                          "l.bz, m.dcckId, m.AutoID as mid %3) "
                          "select l.ckck, l.rkck, l.ys, l.xlmc, l.dbrq, l.xcdm, l.pm, l.dw, l.bh, l.xccd, l.sl, %1, "
                          "l.gg, l.cjmc, l.bz, %2, l.cpId from tv_l l order by l.mid, l.AutoID"_s.arg(
                              TransferValue::valuePerPieceSql(TransferValue::lineValueSql(u"l"_s, u"l.dcckId"_s),
                                                              u"l.sl"_s),
                              TransferValue::lineValueSql(u"l"_s, u"l.dcckId"_s), from),
                          where.params()};
}

std::optional<DataTable> transfer(const Db &db, const TransferLineFilter &filter)
{
    const auto s = transferStatement(db, filter);
    if (!s)
        return std::nullopt;
    // The columns ckck and rkck hold the source and destination warehouse names.
    DataTable table({u"xh"_s, u"ckck"_s, u"rkck"_s, u"ys"_s, u"xl"_s, u"dbrq"_s, u"dm"_s, u"xc"_s, u"dw"_s,
                     u"bh"_s, u"xccd"_s, u"rksl"_s, u"je"_s, u"dj"_s, u"gg"_s, u"pp"_s, u"bz"_s});
    QSqlQuery q = db.queryPlannedForValues(s->sql, s->params);
    DateTexts dates;
    KeyedCells product;
    int xh = 0;
    while (q.next()) {
        if (filter.grouped) {
            const double count = q.value(5).toDouble();
            // In summed rows the value per piece and the amount are rounded to four decimals.
            // Date, colour, series, wall thickness and bar length are left empty, because one
            // summed row can span many lines.
            const double price = Money::round(q.value(6).toDouble(), 4);
            table.addRow() << ++xh << q.value(0) << q.value(1) << QVariant() << QVariant() << QVariant()
                           << q.value(2) << q.value(3) << q.value(4) << QVariant() << QVariant() << count
                           << Money::round(q.value(8).toDouble(), 4) << price << q.value(7);
        } else {
            const double count = q.value(10).toDouble();
            // Each line's amount comes from column 15, its value, and its price from column 11,
            // the value per piece; both are rounded to four decimals.
            const double price = Money::round(q.value(11).toDouble(), 4);
            product.next(q.value(16).toInt(), table.rowCount());
            table.addRow() << ++xh << q.value(0) << q.value(1) << product.value(q, 2) << product.value(q, 3)
                           << dates(q.value(4)) << product.value(q, 5) << product.value(q, 6) << product.value(q, 7)
                           << product.value(q, 8) << q.value(9).toDouble() << count
                           << Money::round(q.value(15).toDouble(), 4) << price << product.value(q, 12)
                           << product.value(q, 13) << q.value(14);
        }
    }
    return table;
}

} // namespace LineQueries
