#pragma once

#include <QString>

class Db;

// The amounts of purchase and sales documents, what has been settled of them, and
// the few header facts that the settlement and statistics windows ask for by
// document id. The document types are the settlement types: "采购订单" and
// "采购退货" name purchase documents, "销售订单" and "销售退货" sales documents.
class DocumentAmounts
{
public:
    explicit DocumentAmounts(const Db &db);

    // Price times actual weight for profile lines, price times quantity for the
    // others; freight is not included. 0 without lines.
    double GetPurchaseOrderAmount(int documentId) const;
    // Price times actual weight times (1 + the line's packing loss rate) for profile
    // lines, price times quantity for the others, plus the freight (all of it
    // without lines). 0 when there is no such document.
    double GetSalesOrderAmount(int documentId) const;
    // What the settlement records of the purchase document add up to.
    double GetSettledAmount(int documentId) const;
    // What the settlement records of the sales document (type "销售订单") add up to.
    double GetSalesSettledAmount(int documentId) const;

    // The header's supplier or customer id as text; empty when there is no document.
    QString GetPurchaseSupplierID(int documentId) const;
    QString GetSalesCustomerID(int documentId) const;
    QString GetPurchaseSupplierName(int documentId) const;
    QString GetSalesCustomerName(int documentId) const;
    // The document's warehouse; -1 when there is no such document. Throws DbError
    // for a type that is none of the four.
    int GetOrderWarehouseID(int documentId, const QString &documentType) const;
    // How a settlement of the document moves the money: "+" or "-" for orders,
    // empty text for the two return types and for a document that does not exist.
    // Throws DbError for a type that is none of the four.
    QString GetOrderMoneySign(int documentId, const QString &documentType) const;

private:
    const Db &m_db;
};
