#pragma once

#include "DataTable.h"

#include <QDateTime>
#include <QString>
#include <QString>

class Db;

// A customer's member points exchanged for money, and exchanges taken back. Each
// exchange and each deletion is written in one transaction with the points it moves.
class PointsExchange
{
public:
    explicit PointsExchange(Db &db);

    // The money the points are worth at the rule's money per point.
    static double money(double points, double moneyPerPoint);

    // The customer's exchanges (jfdh rows), oldest first.
    DataTable history(int customerId) const;
    // The customer's name and available points; the name throws VanishedRow when there
    // is no such customer.
    QString customerName(int customerId) const;
    double availablePoints(int customerId) const;

    // What an exchange did: the new row's id, or why nothing was written.
    struct Result
    {
        int id = 0;
        QString refusal;
        bool done() const { return refusal.isEmpty(); }
    };
    // The refusal of an exchange of more points than the customer holds.
    static QString overdrawn(double available);

    // Writes the jfdh row and lowers the customer's points, when the customer holds
    // them as the customer's row stands under its lock; else nothing is written. A
    // customer deleted meanwhile throws VanishedRow and nothing is written.
    Result exchange(int customerId, const QString &customerName, const QDateTime &date, double points,
                    double moneyPaid, const QString &remark);
    // Deletes the exchange, giving its points back when refund is set; returns the
    // points given back (0 without refund). An exchange, or with refund its customer,
    // deleted meanwhile throws VanishedRow and nothing is written.
    double remove(int exchangeId, bool refund);

private:
    Db &m_db;
};
