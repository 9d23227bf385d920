#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class AppContext;
class Db;

// The size of a generated shop.
struct ShopSize
{
    QString name;
    int makers = 0;            // half of them profile makers
    int seriesPerMaker = 0;
    int products = 0;          // three in five are profiles
    int warehouses = 0;
    int suppliers = 0;
    int customers = 0;
    int staff = 0;
    int documents = 0;         // purchases, sales and transfers together
    int maxLines = 0;          // lines per document: 1 .. maxLines, evenly
    int months = 0;

    // "small" (a quick look) or "full"; nothing for another name.
    static std::optional<ShopSize> named(const QString &name);
};

// Fills an empty database (the schema made, no products yet) with a shop: master data,
// documents and lines by bulk inserts, then every document executed in date order
// through the program's own execution, with the customers' points exchanges between
// them, then the settlements, one document at a time.
// The same seed and first day give the same shop. Progress goes to standard output.
// Throws DbError.
class ShopGenerator
{
public:
    // The documents run for the size's months from firstDay on.
    ShopGenerator(Db &db, const ShopSize &size, std::uint32_t seed, QDate firstDay = benchFirstDay());

    // Documents dated on or after day stay unexecuted, as a shop's latest ones do.
    void leaveUnexecutedFrom(QDate day) { m_unexecutedFrom = day; }

    void run();

    // The benches' shops are kept and reused by file name, so their first day never moves.
    static QDate benchFirstDay() { return QDate(2024, 1, 1); }

private:
    struct Document
    {
        int kind = 0;          // 0 purchase, 1 sales, 2 transfer
        int id = 0;
        QDateTime when;
        bool isReturn = false;
    };

    // A customer's visit to exchange points: the share of the points then available
    // that is exchanged, and which remark the exchange gets.
    struct PointsExchangeVisit
    {
        QDateTime when;
        int customerId = 0;
        double share = 0;
        int remark = 0;
    };

    void masterData();
    void documents();
    void execute();
    QList<PointsExchangeVisit> pointsExchangeVisits() const;
    // Exchanges through the program's own rule; false when the customer has too few points.
    static bool exchangePoints(AppContext &app, const PointsExchangeVisit &visit);
    void settle();
    void resetSequences();

    Db &m_db;
    ShopSize m_size;
    std::uint32_t m_seed;
    QDate m_firstDay;
    QDate m_unexecutedFrom;
    QList<Document> m_documents;   // in date order
};
