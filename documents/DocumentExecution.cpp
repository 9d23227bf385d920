#include "DocumentExecution.h"

#include "Db.h"
#include "DocumentStates.h"
#include "DocumentTotals.h"
#include "Money.h"
#include "ProductKind.h"
#include "RowLocks.h"
#include "StockPosting.h"
#include "Transaction.h"

#include <QSqlQuery>

#include <algorithm>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

struct Header
{
    bool found = false;
    QString number;
    QString state;
    bool isReturn = false;
    int partyId = 0;        // supplier or customer
    int warehouseId = 0;    // a transfer's destination
    int sourceId = 0;       // a transfer's source
    double rate = 0;
    double freight = 0;
};

struct Line
{
    int id = 0;
    bool productFound = false;
    StockLine stock;
    int kind = 0;           // lx
    double lossRate = 0;

    LineValues values() const { return {kind, stock.price, stock.quantity, stock.actualWeight, lossRate}; }
};

// Table and column names come from DocumentKindInfo, fixed identifiers; a column a
// kind does not have reads as 0.
QString orZero(const QString &prefix, const QString &column)
{
    return column.isEmpty() ? u"0"_s : prefix + sqlName(column);
}

Header readHeader(const Db &db, const DocumentKindInfo &info, int documentId)
{
    // Only names from the kind table go into the text (checked by sqlName); the
    // document id is bound.
    const QString sql = u"select %1, zxzt, %2, %3, %4, %5, %6, %7 from %8 where AutoID = ?"_s.arg(
        sqlName(info.numberColumn), info.hasReturns() ? u"isth"_s : u"0"_s, orZero({}, info.partyColumn),
        // Stock moves into a transfer's destination, out of its source.
        sqlName(info.hasDestination() ? info.destinationColumn : info.warehouseColumn),
        orZero({}, info.hasDestination() ? info.warehouseColumn : QString()), orZero({}, info.rateColumn),
        orZero({}, info.totalFreightColumn), sqlName(info.headerTable));
    Header header;
    QSqlQuery q = db.query(sql, {documentId});
    if (!q.next())
        return header;
    header.found = true;
    header.number = q.value(0).toString();
    header.state = q.value(1).toString();
    header.isReturn = q.value(2).toInt() == 1;
    header.partyId = q.value(3).toInt();
    header.warehouseId = q.value(4).toInt();
    header.sourceId = q.value(5).toInt();
    header.rate = q.value(6).toDouble();
    header.freight = q.value(7).toDouble();
    return header;
}

QList<Line> readLines(const Db &db, const DocumentKindInfo &info, int documentId)
{
    // A line whose product is gone is read too: the document is then refused.
    const QString c = u"c."_s;
    // %1 to %7 are fixed, code-chosen names from DocumentKindInfo (checked by sqlName)
    // or "0" where a kind lacks the column, never a value; the document id is bound.
    const QString sql = u"select c.cpId, c.lx, c.%1, %2, %3, c.xccd, %4, %5, p.mz, p.xl, p.AutoID, c.AutoID "
                        // %6, %7: the kind's fixed line table and key (sqlName); the id is bound.
                        "from %6 c left join cpInfo p on p.AutoID = c.cpId where c.%7 = ? order by c.AutoID"_s.arg(
                            sqlName(info.quantityColumn), orZero(c, info.priceColumn),
                            orZero(c, info.actualWeightColumn), orZero(c, info.soldLengthColumn),
                            orZero(c, info.rateColumn), sqlName(info.lineTable), sqlName(info.lineKey));
    // A purchase books a line by its own kind, a sale and a transfer by the product's.
    const bool byLineKind = info.kind == DocumentKind::Purchase;
    QList<Line> lines;
    QSqlQuery q = db.query(sql, {documentId});
    while (q.next()) {
        Line line;
        line.kind = q.value(1).toInt();
        line.stock.productId = q.value(0).toInt();
        line.stock.quantity = q.value(2).toDouble();
        line.stock.price = q.value(3).toDouble();
        line.stock.actualWeight = q.value(4).toDouble();
        line.stock.barLength = q.value(5).toDouble();
        line.stock.soldLength = q.value(6).toDouble();
        line.lossRate = q.value(7).toDouble();
        line.stock.metreWeight = q.value(8).toDouble();
        line.stock.profile = byLineKind ? line.kind == toInt(ProductKind::Profile)
                                        : q.value(9).toInt() != toInt(ProductKind::Hardware);
        line.productFound = !q.isNull(10);
        line.id = q.value(11).toInt();
        lines << line;
    }
    return lines;
}

// Reads the rows the lines may touch in these warehouses: the row of each line's
// product and bar length, all of a hardware product's rows where a purchase finds it
// by product alone, and the row a sale's cut bars leave their remainder in.
void loadRows(StockPosting &stock, DocumentKind kind, const QList<Line> &lines, std::initializer_list<int> warehouses)
{
    QList<StockKey> keys;
    QList<QPair<int, int>> anyLength;
    for (const Line &line : lines) {
        const StockLine &moved = line.stock;
        for (int warehouse : warehouses) {
            if (kind == DocumentKind::Purchase && !moved.profile) {
                anyLength.append({moved.productId, warehouse});
                continue;
            }
            keys.append({moved.productId, warehouse, moved.barLength});
            if (kind == DocumentKind::Sales && moved.profile && StockPosting::remainderLength(moved) != 0)
                keys.append({moved.productId, warehouse, StockPosting::remainderLength(moved)});
        }
    }
    stock.load(keys, anyLength);
}

void postPurchase(const Db &db, const Header &header, const QList<Line> &lines)
{
    if (lines.isEmpty())
        return;
    StockPosting stock(db);
    loadRows(stock, DocumentKind::Purchase, lines, {header.warehouseId});
    QList<LineValues> values;
    for (const Line &line : lines) {
        values << line.values();
        stock.postPurchase(header.warehouseId, line.stock, header.isReturn);
    }
    stock.write();
    const double total = DocumentTotals::purchaseTotal(values);
    db.exec(u"update gysInfo set zhje = round(coalesce(zhje, 0) + ?, 4) where AutoID = ?"_s,
            {Money::round(header.isReturn ? -total : total), header.partyId});
}

void postSale(const Db &db, const Header &header, const QList<Line> &lines, double kgPerPoint)
{
    // A sale without lines moves no stock, but its freight is owed all the same.
    StockPosting stock(db);
    loadRows(stock, DocumentKind::Sales, lines, {header.warehouseId});
    QList<LineValues> values;
    double points = 0;
    for (const Line &line : lines) {
        values << line.values();
        stock.postSale(header.warehouseId, line.stock, header.isReturn);
        if (kgPerPoint != 0)
            points += line.stock.actualWeight / kgPerPoint;
    }
    stock.write();
    const double total = DocumentTotals::salesTotal(values, header.rate, header.freight);
    // Points are collected like the balance is paid off: a sale earns them, a return takes them back.
    const double sign = header.isReturn ? 1 : -1;
    db.exec(u"update KeHuInfo set zhje = round(coalesce(zhje, 0) + ?, 4), jf = coalesce(jf, 0) + ? where AutoID = ?"_s,
            {Money::round(sign * total), -sign * points, header.partyId});
}

void postTransfer(const Db &db, const Header &header, const QList<Line> &lines)
{
    if (lines.isEmpty())
        return;
    StockPosting stock(db);
    loadRows(stock, DocumentKind::Transfer, lines, {header.warehouseId, header.sourceId});
    QList<StockLine> moved;
    moved.reserve(lines.size());
    for (const Line &line : lines)
        moved << line.stock;
    const QList<double> values = stock.postTransfer(header.sourceId, header.warehouseId, moved);
    stock.write();
    // What each line moved is kept with it: the transfer's value no longer follows the
    // stock that came and went after it.
    for (qsizetype i = 0; i < lines.size(); ++i)
        db.exec(u"update dbd_c set dbje = ? where AutoID = ?"_s, {values.at(i), lines.at(i).id});
}

} // namespace

DocumentExecution::DocumentExecution(Db &db, std::optional<double> kgPerPoint)
    : m_db(db)
    , m_kgPerPoint(kgPerPoint)
{
}

std::optional<DocumentExecution::Document> DocumentExecution::find(DocumentKind kind, int documentId) const
{
    const Header header = readHeader(m_db, DocumentKindInfo::of(kind), documentId);
    if (!header.found)
        return std::nullopt;
    return Document{header.number, header.state == ExecutionState::Executed};
}

DocumentExecution::Outcome DocumentExecution::execute(DocumentKind kind, int documentId)
{
    const DocumentKindInfo &info = DocumentKindInfo::of(kind);
    Transaction tx(m_db);
    // The guarded update comes first and locks the document: a save from another
    // workstation either committed before it, and its lines are read below, or waits
    // and is then refused. Read first, a save committing in between would be lost.
    if (m_db.exec(u"update %1 set zxzt = ? where AutoID = ? and zxzt = ?"_s.arg(info.headerTable),
                  {ExecutionState::Executed, documentId, ExecutionState::Pending})
        == 0)
        return readHeader(m_db, info, documentId).found ? Outcome::AlreadyExecuted : Outcome::Missing;
    const Header header = readHeader(m_db, info, documentId);
    // The party and the warehouses are locked before they are counted on (the products
    // by stock posting): a delete on another workstation either committed before, and
    // the document is refused, or waits until this one is posted and then finds the
    // document referring to them.
    if (info.hasParty() && !RowLocks::lockOne(m_db, info.partyTable, header.partyId, RowLocks::Mode::KeyShare))
        return Outcome::PartyMissing;
    QList<int> warehouses{header.warehouseId};
    if (info.hasDestination())
        warehouses << header.sourceId;
    const QSet<int> warehousesFound = RowLocks::lock(m_db, u"ckInfo"_s, warehouses, RowLocks::Mode::KeyShare);
    if (std::any_of(warehouses.cbegin(), warehouses.cend(), [&](int id) { return !warehousesFound.contains(id); }))
        return Outcome::WarehouseMissing;
    // A product deleted before is told here; stock posting locks the products before it
    // writes, so one deleted meanwhile stops the posting there.
    const QList<Line> lines = readLines(m_db, info, documentId);
    if (std::any_of(lines.cbegin(), lines.cend(), [](const Line &line) { return !line.productFound; }))
        return Outcome::ProductMissing;
    // Returning rolls the state back: the document stays pending.
    if (kind == DocumentKind::Sales && !lines.isEmpty() && !m_kgPerPoint)
        return Outcome::NoPointsRule;
    switch (kind) {
    case DocumentKind::Purchase:
        postPurchase(m_db, header, lines);
        break;
    case DocumentKind::Sales:
        postSale(m_db, header, lines, m_kgPerPoint.value_or(0));
        break;
    case DocumentKind::Transfer:
        postTransfer(m_db, header, lines);
        break;
    }
    tx.commit();
    return Outcome::Executed;
}
