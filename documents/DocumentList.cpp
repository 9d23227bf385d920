#include "DocumentList.h"

#include "Db.h"
#include "Dialect.h"
#include "DocumentTotals.h"
#include "Transaction.h"
#include "TransferValue.h"
#include "VanishedRow.h"

using namespace Qt::StringLiterals;

namespace {

// Table and column names are fixed per kind below, never taken from input; they are
// the only text put into the statements, every value is bound.
struct KindSql
{
    QString select;
    QString dateColumn;
    QString partyColumn;
    QString warehouseColumn;
    QString operatorColumn;
    QString headerTable;
    QString lineTable;
    QString lineKey;
    QStringList labels;
    QString noun;
};

KindSql sqlOf(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Purchase:
        return {u"select m.AutoID, m.rkbh, m.rksj, g.gysmc as ghs, c.ckmc as ck, m.zxzt, m.czr, "
                "case when m.isth = 1 then '退货' else '正常' end as lx from rkd_m m "
                "left join gysInfo g on g.AutoID = m.gysId left join ckInfo c on c.AutoID = m.ckId where 1 = 1"_s,
                u"m.rksj"_s, u"m.gysId"_s, u"m.ckId"_s, u"m.czr"_s, u"rkd_m"_s, u"rkd_c"_s, u"rkdId"_s,
                {u"AutoID"_s, u"入库编号"_s, u"入库时间"_s, u"供货商"_s, u"仓库"_s, u"执行状态"_s, u"操作人"_s, u"类型"_s},
                u"入库单"_s};
    case DocumentKind::Sales:
        return {u"select m.AutoID, m.xsbh as rkbh, m.xsrq as rksj, k.dwmc as ghs, c.ckmc as ck, m.fhr as czr, "
                "m.jszt, m.zxzt, case when m.isth = 1 then '退货' else '正常' end as lx from xsd_m m "
                "left join KeHuInfo k on k.AutoID = m.khId left join ckInfo c on c.AutoID = m.ckId where 1 = 1"_s,
                u"m.xsrq"_s, u"m.khId"_s, u"m.ckId"_s, u"m.fhr"_s, u"xsd_m"_s, u"xsd_c"_s, u"xsdId"_s,
                {u"AutoID"_s, u"销售编号"_s, u"销售时间"_s, u"客户"_s, u"仓库"_s, u"发货人"_s, u"结算状态"_s,
                 u"执行状态"_s, u"类型"_s},
                u"销售单"_s};
    case DocumentKind::Transfer:
        return {u"select m.AutoID, m.dbdh as dbbh, m.dbrq, s.ckmc as dcck, d.ckmc as drck, m.dbr, %1 as dbje, "
                "m.zxzt, '' as bz from dbd_m m left join ckInfo s on s.AutoID = m.dcckId "
                "left join ckInfo d on d.AutoID = m.drckId where 1 = 1"_s
                    .arg(TransferValue::documentValueSql(u"m.AutoID"_s, u"m.dcckId"_s)),
                u"m.dbrq"_s, QString(), QString(), u"m.dbr"_s, u"dbd_m"_s, u"dbd_c"_s, u"dbdId"_s,
                {u"AutoID"_s, u"调拨编号"_s, u"调拨日期"_s, u"调出仓库"_s, u"调入仓库"_s, u"调拨人"_s, u"调拨金额"_s,
                 u"执行状态"_s, u"备注"_s},
                u"调拨单"_s};
    }
    return {};
}

} // namespace

DocumentListFilter DocumentListFilter::defaultFor(DocumentKind kind, const QDate &today)
{
    DocumentListFilter filter;
    filter.state = u"未执行"_s;
    if (kind != DocumentKind::Transfer) {
        filter.from = QDate(today.year(), today.month(), 1);
        filter.to = filter.from->addMonths(1).addDays(-1);
        filter.newestFirst = true;
    }
    return filter;
}

DocumentList::DocumentList(Db &db, DocumentKind kind)
    : m_db(db)
    , m_kind(kind)
{
}

DataTable DocumentList::load(const DocumentListFilter &filter) const
{
    const KindSql k = sqlOf(m_kind);
    QString sql = k.select;
    QVariantList params;
    auto add = [&](const QString &condition, const QVariant &value) {
        sql += u" and "_s + condition + u" = ?"_s;
        params << value;
    };
    if (filter.from && filter.to) {
        const DayRange range = DayRange::of(*filter.from, *filter.to);
        // The column name comes from sqlOf()'s fixed set; the dates are bound.
        sql += u" and %1 >= ? and %1 < ?"_s.arg(k.dateColumn);
        params << range.begin << range.end;
    }
    if (filter.partyId && !k.partyColumn.isEmpty())
        add(k.partyColumn, *filter.partyId);
    if (filter.warehouseId && !k.warehouseColumn.isEmpty())
        add(k.warehouseColumn, *filter.warehouseId);
    if (filter.state)
        add(u"m.zxzt"_s, *filter.state);
    if (filter.operatorName)
        add(k.operatorColumn, *filter.operatorName);
    if (filter.returnsOnly && m_kind != DocumentKind::Transfer)
        sql += u" and m.isth = 1"_s;
    if (m_kind == DocumentKind::Transfer) {
        if (filter.sourceWarehouseId)
            add(u"m.dcckId"_s, *filter.sourceWarehouseId);
        if (filter.destinationWarehouseId)
            add(u"m.drckId"_s, *filter.destinationWarehouseId);
    }
    sql += filter.newestFirst ? u" order by %1 desc, m.AutoID desc"_s.arg(k.dateColumn) : u" order by m.AutoID"_s;
    QSqlQuery q = m_db.query(sql, params);
    DataTable table = DataTable::fromQuery(q);
    // SQLite gives dates as text; the grid shows them as dates either way.
    for (QVariantList &row : table.rows())
        row[2] = dbDateTime(row[2]);
    for (int c = 0; c < k.labels.size() && c < table.columnCount(); ++c)
        table.setLabel(c, k.labels[c]);
    return table;
}

QString DocumentList::remove(int documentId, const QString &number)
{
    const KindSql k = sqlOf(m_kind);
    Transaction tx(m_db);
    // Only a document still unexecuted now goes; the list's copy of the state may be old.
    // Table name from sqlOf()'s fixed set.
    const int removed =
        m_db.exec(u"delete from %1 where AutoID = ? and zxzt = ?"_s.arg(k.headerTable), {documentId, u"未执行"_s});
    if (removed == 0) {
        if (!m_db.scalar(u"select zxzt from %1 where AutoID = ?"_s.arg(k.headerTable), {documentId}).isValid())
            throw VanishedRow(k.noun, number);
        return u"此单号[%1]已执行,无法进行删除!"_s.arg(number);
    }
    // Table and column names from sqlOf()'s fixed set; the id is bound.
    m_db.exec(u"delete from %1 where %2 = ?"_s.arg(k.lineTable, k.lineKey), {documentId});
    tx.commit();
    return {};
}

DataTable DocumentList::printHeader(int documentId) const
{
    QString sql;
    switch (m_kind) {
    case DocumentKind::Purchase:
        sql = u"select rkbh as 编号, ckmc as 仓库, rksj as 入库时间, czr as 操作人, isth, gysInfo.gysmc as 供应商, "
              "rkd_m.yf as 运费 from rkd_m left join ckInfo on rkd_m.ckId = ckInfo.AutoID "
              "inner join gysInfo on rkd_m.gysId = gysInfo.AutoID where rkd_m.AutoID = ?"_s;
        break;
    case DocumentKind::Sales:
        sql = u"select xsbh as 编号, ckmc as 仓库, xsrq as 销售日期, fhr as 发货人, dwmc as 客户名称, yf as 运费, "
              "bzshl as 包装损耗率, lxdh as 客户电话, yx as 地址, isth from xsd_m, ckInfo, KeHuInfo "
              "where xsd_m.ckId = ckInfo.AutoID and xsd_m.khId = KeHuInfo.AutoID and xsd_m.AutoID = ?"_s;
        break;
    case DocumentKind::Transfer:
        sql = u"select dbrq, dbdh, dbr, (select ckmc from ckInfo where AutoID = drckId) as 调入仓库, "
              "(select ckmc from ckInfo where AutoID = dcckId) as 调出仓库 from dbd_m where AutoID = ?"_s;
        break;
    }
    QSqlQuery q = m_db.query(sql, {documentId});
    const DataTable header = DataTable::fromQuery(q);
    // The slip shows the total the editor shows: lines, rate and freight.
    DataTable withTotal(header.fields() + QStringList{u"总金额"_s});
    const DataTable lines = printLines(documentId);
    const int date = m_kind == DocumentKind::Transfer ? 0 : 2;
    for (QVariantList row : header.rows()) {
        // SQLite gives dates as text; printed, they read alike on both engines.
        if (!row[date].isNull())
            row[date] = dbDateTime(row[date]);
        const auto number = [&](const QString &field) { return row.value(header.columnOf(field)).toDouble(); };
        double total = 0;
        switch (m_kind) {
        case DocumentKind::Purchase:
            total = DocumentTotals::purchaseTotal(lineValues(lines)) + number(u"运费"_s);
            break;
        case DocumentKind::Sales:
            total = DocumentTotals::salesTotal(lineValues(lines), number(u"包装损耗率"_s), number(u"运费"_s));
            break;
        case DocumentKind::Transfer:
            for (int r = 0; r < lines.rowCount(); ++r)
                total += lines.value(r, u"je"_s).toDouble();
            break;
        }
        row << total;
        withTotal.appendRow(row);
    }
    return withTotal;
}

DataTable DocumentList::printLines(int documentId) const
{
    const KindSql k = sqlOf(m_kind);
    // A transfer line is valued at the source's stock cost, as the list values the
    // document; its weight is the theoretical one.
    const QString transferFigures =
        m_kind == DocumentKind::Transfer
            ? u", %1 as dj, %2 as je, case when dbd_c.lx = 1 then dbd_c.xccd * cpInfo.mz * dbd_c.sl / 1000 end as zl"_s
                  .arg(TransferValue::unitCostSql(u"dbd_c.cpId"_s, u"dbd_m.dcckId"_s),
                       TransferValue::lineValueSql(u"dbd_c.sl"_s, u"dbd_c.cpId"_s, u"dbd_m.dcckId"_s))
            : QString();
    const QString transferHeader =
        m_kind == DocumentKind::Transfer ? u" join dbd_m on dbd_m.AutoID = dbd_c.dbdId"_s : QString();
    // Table and column names only, from sqlOf()'s fixed set; the id is bound.
    QSqlQuery q = m_db.query(u"select %1.*, cpInfo.*, xlInfo.*, cjInfo.*%3 from %1%4, cpInfo, xlInfo, cjInfo "
                             "where %1.cpId = cpInfo.AutoID and cpInfo.xlID = xlInfo.AutoID "
                             "and xlInfo.cjInfoId = cjInfo.AutoID and %1.%2 = ? order by %1.AutoID"_s
                                 .arg(k.lineTable, k.lineKey, transferFigures, transferHeader),
                             {documentId});
    DataTable lines = DataTable::fromQuery(q);
    if (m_kind == DocumentKind::Transfer)
        return lines;
    DataTable withAmounts(lines.fields() + QStringList{u"je"_s});
    const QList<LineValues> values = lineValues(lines);
    for (int r = 0; r < lines.rowCount(); ++r) {
        const double amount = m_kind == DocumentKind::Purchase ? DocumentTotals::purchaseLineAmount(values.at(r))
                                                               : DocumentTotals::salesLineAmount(values.at(r));
        withAmounts.appendRow(lines.row(r) + QVariantList{amount});
    }
    return withAmounts;
}

QList<LineValues> DocumentList::lineValues(const DataTable &lines) const
{
    const QString quantity = m_kind == DocumentKind::Purchase ? u"rksl"_s : u"xssl"_s;
    QList<LineValues> values;
    for (int r = 0; r < lines.rowCount(); ++r) {
        LineValues line;
        line.kind = lines.value(r, u"lx"_s).toInt();
        line.price = lines.value(r, u"dj"_s).toDouble();
        line.quantity = lines.value(r, quantity).toDouble();
        line.weight = lines.value(r, u"sjzl"_s).toDouble();
        line.lossRate = m_kind == DocumentKind::Sales ? lines.value(r, u"bzshl"_s).toDouble() : 0;
        values << line;
    }
    return values;
}
