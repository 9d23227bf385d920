#pragma once

#include "DataTable.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class Db;

// The four settlement types, as shown in the type box and stored in jsInfo.lx.
namespace SettlementType {
inline const QString PurchaseOrder = QStringLiteral("采购订单");
inline const QString SalesOrder = QStringLiteral("销售订单");
inline const QString PurchaseReturn = QStringLiteral("采购退货");
inline const QString SalesReturn = QStringLiteral("销售退货");
// In the order of the type box.
QStringList all();
bool isPurchase(const QString &type);
bool isKnown(const QString &type);
} // namespace SettlementType

// Whole cents, a half going to the even neighbour: 0.125 is 0.12, 0.375 is 0.38.
double RoundMoney(double amount);

// A document the settlement may be made against, as the order list shows it.
struct SettlementOrder
{
    int id = 0;
    QString number;
    QString partyName;
    QString jszt;
};

// One payment as the settlement dialog collects it. shownOpen is the open amount
// the dialog started from; the payment is refused when the document has moved on
// since (another workstation settled it meanwhile).
struct SettlementPayment
{
    QString type;
    int orderId = 0;
    double shownOpen = 0;
    double amount = 0;
    double discount = 0;
    QString method;
    QDateTime date;
    QString remark;
};

struct SettlementResult
{
    // Why nothing was written; empty when the payment was recorded.
    QString refusal;
    double remaining = 0;
    bool settled = false;
    int jsInfoId = 0;
};

// Finds executed, unsettled purchase and sales documents, reads what the
// settlement window shows of them, and records payments against them.
class Settlement
{
public:
    explicit Settlement(Db &db);

    // The documents of the type dated within [from, to], both days whole; partyId -1
    // (a name that matched nobody) lists nothing, 0 lists every party.
    QList<SettlementOrder> findOrders(const QString &type, const QDate &from, const QDate &to, int partyId) const;
    // The executed, unsettled sales orders of the customers, by customer, whatever their dates.
    QList<SettlementOrder> findDueSalesOrders(const QList<int> &customerIds) const;

    // The header row of the document (rkd_m or xsd_m by type, with the party's name
    // as partyName and the warehouse's as ckmc); empty when there is none.
    DataTable header(const QString &type, int orderId) const;
    // The lines as the window's grid shows them, with the product's columns.
    DataTable lines(const QString &type, int orderId) const;
    // The settlement rows of the document recorded under the type.
    DataTable settlements(const QString &type, int orderId) const;

    // What the document is worth: the same total execution moved the account by.
    double documentTotal(const QString &type, int orderId) const;
    // The document total less what was settled under the type so far (discounts are
    // not subtracted), to the four decimals the account was moved by.
    double exactOpenAmount(const QString &type, int orderId) const;
    // The same in whole cents, as the settlement offers it.
    double openAmount(const QString &type, int orderId) const;

    // Why an amount or a discount is refused before anything is written: a payment or
    // discount below 0 (returns have settlement types of their own); empty when fine.
    static QString amountRefusal(double amount, double discount);

    // Records the payment in one transaction: the document is locked, checked to be
    // executed and still open at the amount the dialog showed, the jsInfo row is
    // written, the party's balance moves by the amount paid, and the document is
    // marked settled when nothing remains. A payment that, with its discount, covers
    // the amount shown in cents is booked with the fraction of a cent the exact open
    // amount differs by. A document or party another workstation deleted throws
    // VanishedRow. Throws DbError when the database fails.
    SettlementResult confirm(const SettlementPayment &payment);

private:
    Db &m_db;
};
