#include "DocumentAmounts.h"

#include "Db.h"

using namespace Qt::StringLiterals;

namespace {

const QString purchaseOrder = u"采购订单"_s;
const QString purchaseReturn = u"采购退货"_s;
const QString salesOrder = u"销售订单"_s;
const QString salesReturn = u"销售退货"_s;

bool isPurchase(const QString &documentType)
{
    if (documentType == purchaseOrder || documentType == purchaseReturn)
        return true;
    if (documentType == salesOrder || documentType == salesReturn)
        return false;
    throw DbError(u"未知的单据类型: %1"_s.arg(documentType));
}

// The header table of the type's documents: one of two fixed names.
QString headerTable(const QString &documentType)
{
    return isPurchase(documentType) ? u"rkd_m"_s : u"xsd_m"_s;
}

} // namespace

DocumentAmounts::DocumentAmounts(const Db &db)
    : m_db(db)
{
}

double DocumentAmounts::GetPurchaseOrderAmount(int documentId) const
{
    return m_db.scalar(u"select coalesce(sum(case when lx = 1 then coalesce(dj * sjzl, 0) "
                       "else coalesce(dj * rksl, 0) end), 0) from rkd_c where rkdId = ?"_s,
                       {documentId})
        .toDouble();
}

double DocumentAmounts::GetSalesOrderAmount(int documentId) const
{
    // A document without lines is worth its freight, as DocumentTotals values it.
    QSqlQuery q = m_db.query(u"select coalesce(sum(case when xsd_c.lx = 1 "
                             "then coalesce(xsd_c.dj * xsd_c.sjzl * (1 + xsd_c.bzshl), 0) "
                             "else coalesce(xsd_c.dj * xsd_c.xssl, 0) end), 0), max(xsd_m.yf) "
                             "from xsd_m left join xsd_c on xsd_c.xsdId = xsd_m.AutoID where xsd_m.AutoID = ?"_s,
                             {documentId});
    if (!q.next())
        return 0;
    return q.value(0).toDouble() + q.value(1).toDouble();
}

double DocumentAmounts::GetSettledAmount(int documentId) const
{
    // Purchase and sales headers count their ids separately, so one id names a
    // document of each; only the records of the purchase document count.
    return m_db.scalar(u"select coalesce(sum(yjsje), 0) from jsInfo where ddid = ? and lx in (?, ?)"_s,
                       {documentId, purchaseOrder, purchaseReturn})
        .toDouble();
}

double DocumentAmounts::GetSalesSettledAmount(int documentId) const
{
    return m_db.scalar(u"select coalesce(sum(yjsje), 0) from jsInfo where ddid = ? and lx = ?"_s,
                       {documentId, salesOrder})
        .toDouble();
}

QString DocumentAmounts::GetPurchaseSupplierID(int documentId) const
{
    return m_db.scalar(u"select gysId from rkd_m where AutoID = ?"_s, {documentId}).toString();
}

QString DocumentAmounts::GetSalesCustomerID(int documentId) const
{
    return m_db.scalar(u"select khId from xsd_m where AutoID = ?"_s, {documentId}).toString();
}

QString DocumentAmounts::GetPurchaseSupplierName(int documentId) const
{
    return m_db.scalar(u"select gysInfo.gysmc from rkd_m left join gysInfo on gysInfo.AutoID = rkd_m.gysId "
                       "where rkd_m.AutoID = ?"_s,
                       {documentId})
        .toString();
}

QString DocumentAmounts::GetSalesCustomerName(int documentId) const
{
    return m_db.scalar(u"select KeHuInfo.dwmc from xsd_m left join KeHuInfo on KeHuInfo.AutoID = xsd_m.khId "
                       "where xsd_m.AutoID = ?"_s,
                       {documentId})
        .toString();
}

int DocumentAmounts::GetOrderWarehouseID(int documentId, const QString &documentType) const
{
    // Table from the fixed set headerTable() chooses; the id is bound.
    QSqlQuery q = m_db.query(u"select ckId from %1 where AutoID = ?"_s.arg(headerTable(documentType)), {documentId});
    return q.next() ? q.value(0).toInt() : -1;
}

QString DocumentAmounts::GetOrderMoneySign(int documentId, const QString &documentType) const
{
    const QString table = headerTable(documentType);
    if (documentType != purchaseOrder && documentType != salesOrder)
        return {};
    // Table from the fixed set headerTable() chooses; the id is bound.
    QSqlQuery q = m_db.query(u"select isth from %1 where AutoID = ?"_s.arg(table), {documentId});
    if (!q.next())
        return {};
    const bool isReturn = q.value(0).toInt() != 0;
    // Settling a purchase pays money out and settling a sale takes it in; a return
    // turns the sign round.
    if (documentType == purchaseOrder)
        return isReturn ? u"+"_s : u"-"_s;
    return isReturn ? u"-"_s : u"+"_s;
}
