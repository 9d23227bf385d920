#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

class Db;

// What keeps a stock row's value what was paid. A row that gave out more than it held
// has a weight (hardware: a quantity) at or below zero; dividing its value by that, or
// adding a receipt's value to it, gives a negative or inflated price that every later
// movement multiplies.
namespace StockValue {

// The value per kilogram (profile) or per piece (hardware) that goods leaving or moving
// take from a row: value ÷ divisor, but 0 when there is nothing to divide by and 0
// rather than a negative quotient.
double unitTaken(double value, double divisor);
// The same as SQL over two expressions of the enclosing statement.
QString unitTakenSql(const QString &valueExpr, const QString &divisorExpr);
// Values and weights are kept to four decimals: what moves is rounded to them, and
// what stays is what was there less what moved, so that nothing is made or lost.
double kept(double value);

} // namespace StockValue

// The key of a stock row: one row per product, warehouse and bar length (0 for hardware).
struct StockKey
{
    int productId = 0;
    int warehouseId = 0;
    double barLength = 0;
};

// Indexes of the lines taking from each product and bar length, the lines in their
// order and the groups in the order of their first line.
QList<QList<qsizetype>> linesByRow(const QList<std::pair<int, double>> &productAndLength);

// Goods leaving one stock row for another (or for a customer or supplier), with what
// they weigh and are worth as they left it, and the value per kilogram (hardware: per
// piece) they left at, which revalues a row below zero that they come into.
struct StockMovement
{
    double quantity = 0;
    double weight = 0;
    double value = 0;
    double unitValue = 0;
};

// One row of kcInfo as the posting module holds it. Empty quantity, weight and value
// read as 0, so a movement onto an empty column is never lost.
//
// While a row holds pieces its value per kilogram (hardware: per piece) stays what was
// paid; a row with no pieces holds no weight and no value, so the movement that empties
// a row takes all it held.
struct StockRow
{
    int id = 0;                        // 0 until a new row is written
    StockKey key;
    double quantity = 0;               // sl: bars of a profile, pieces of hardware
    std::optional<double> weight;      // zzl, kilograms; empty on hardware rows
    double value = 0;                  // je, at cost
    std::optional<double> pieceWeight; // dgzl, kilograms per bar
    std::optional<double> area;        // dgmj, written only when a new row sets it

    double weightOr0() const { return weight.value_or(0); }
    double pieceWeightOr0() const { return pieceWeight.value_or(0); }
    // A profile's value is carried per kilogram, hardware's per piece.
    double measure(bool profile) const { return profile ? weightOr0() : quantity; }
    // The value per kilogram or piece that goods leaving or moving take (StockValue::unitTaken).
    double unitValue(bool profile) const;
    // Pieces leaving the row. Those it holds leave at its own value: all it holds when
    // they empty it, else their weight (the weighed one given, or their share of the
    // row's weight) at its value per kilogram, or, for hardware and a row without
    // weight, their share by pieces. Pieces beyond what it holds leave at their share
    // of the weighed weight (or their bars' weight) and at beyondUnit (the row's own
    // value by default), taking the row below zero.
    StockMovement giveOut(bool profile, double pieces, std::optional<double> weighed = std::nullopt,
                          std::optional<double> beyondUnit = std::nullopt);
    // What each of several takings of pieces is worth when they leave the row as it
    // stands, one after the other, as one movement of their sum (giveOut): each is
    // what the sum up to it takes, less what the sum before it takes.
    QList<double> takings(bool profile, const QList<double> &pieces) const;
    // Goods coming in at unitPrice per kilogram (profile) or piece (hardware).
    void receive(bool profile, double quantityIn, double weightIn, double unitPrice);
    // Goods from another row, or bought: they add their weight and value, except that a
    // row below zero is revalued at their unit value for all it holds afterwards.
    void takeIn(bool profile, const StockMovement &goods);

private:
    // A row without pieces holds nothing; what an older version left in one goes.
    void dropLeftovers();
};

// A document line as it moves stock. Which rules apply is the caller's to say: a
// purchase goes by the line's kind, a sale and a transfer by the product's.
struct StockLine
{
    int productId = 0;
    bool profile = true;
    double quantity = 0;       // bars of a profile, pieces of hardware
    double price = 0;          // dj: per kilogram of a profile, per piece of hardware
    double actualWeight = 0;   // sjzl: what the bars weighed, in kilograms
    double barLength = 0;      // xccd: the stock row's bar length
    double soldLength = 0;     // xscd: the length a sale cut the bars to
    double metreWeight = 0;    // cpInfo.mz, kilograms per metre
};

// The stock rows a change touches, read by key inside the caller's transaction,
// changed in memory in the order of the caller's lines and written back at the end:
// material synthesis, the stock correction and import, and execution all write
// stock rows through it. Cost grows with the rows touched, not with kcInfo.
//
// load() first; it locks the rows' products and warehouses against deletes
// (VanishedRow when one is gone), and on PostgreSQL it takes a transaction-scoped advisory lock on each
// product and warehouse in a fixed order (so a row that is still missing cannot be
// created twice by two workstations) and locks the rows it reads. On SQLite the
// caller's transaction already holds the write lock.
class StockPosting
{
public:
    explicit StockPosting(const Db &db);
    ~StockPosting();
    Q_DISABLE_COPY_MOVE(StockPosting)

    // Reads the row of each key, and every row of each product and warehouse in
    // anyLength whatever its bar length. Only what was read can be found.
    void load(QList<StockKey> keys, QList<QPair<int, int>> anyLength = {});

    // The row of the key; nullptr when there is none, loaded or added. Throws
    // std::logic_error for a key load() was not asked for: a row missed there would be
    // made a second time.
    StockRow *find(const StockKey &key);
    // The product's first row in the warehouse whatever its bar length, as hardware
    // is found; nullptr when there is none. The pair must have been loaded in anyLength.
    StockRow *findAnyLength(int productId, int warehouseId);
    // A row read by load() by its id; nullptr when it was not read.
    StockRow *findId(int rowId);
    // The length the remainder of a sale's bars is stocked at; 0 when they were sold whole.
    static double remainderLength(const StockLine &line);
    // A new row of the key, written by write(). A profile row takes its bar weight
    // from the product's metre weight.
    StockRow &add(const StockKey &key);
    StockRow &addProfile(const StockKey &key, double metreWeight);

    // Writes the rows that were found or added since load().
    void write();

    // A purchase line into the warehouse at its price, or out of it on a return.
    void postPurchase(int warehouseId, const StockLine &line, bool isReturn);
    // A sales line out of the warehouse at the row's unit value, or back on a return.
    // Bars cut shorter leave whole and their remainder comes back as pieces of the
    // remaining length, at the same value per kilogram; on a return the pieces leave
    // their row and bring what they took from it into the bars' row.
    void postSale(int warehouseId, const StockLine &line, bool isReturn);
    // Transfer lines from one warehouse to the other: the lines on one source row move as
    // one, their share of its weight and value going into the destination row
    // (StockRow::giveOut), and each is worth its part of that (StockRow::takings).
    // Neither row is weighed anew. Returns the value each line moved.
    QList<double> postTransfer(int sourceId, int destinationId, const QList<StockLine> &lines);

    // The weight of one bar: metre weight × bar length ÷ 1000.
    static double pieceWeight(double metreWeight, double barLength);
    // What bars of a length weigh by the metre weight, not on the scales.
    static double theoreticalWeight(double metreWeight, double barLength, double quantity);

    // After a recount set a row's quantity and weight from the "before" counts to the
    // "after" ones, inside the caller's transaction. A recount brings no price, so the
    // row keeps its value per kilogram (hardware: per piece): a row counted to no
    // pieces holds nothing, one that held weight is valued anew at what a kilogram was
    // worth, and one whose weight is now unknown (0) keeps its value with its pieces.
    static void revalueRecount(const Db &db, int rowId, double quantityBefore, double weightBefore,
                               double quantityAfter, double weightAfter);
    // The value revalueRecount gives a row that held `value`, for callers that write many rows at once.
    static double recountedValue(double value, bool profile, double quantityBefore, double weightBefore,
                                 double quantityAfter, double weightAfter);

private:
    StockRow &append(std::unique_ptr<StockRow> row, bool touched);

    const Db &m_db;
    std::vector<std::unique_ptr<StockRow>> m_rows;
    std::vector<bool> m_touched;
    // (product, warehouse) -> rows in id order, new rows last.
    std::map<std::pair<int, int>, std::vector<std::size_t>> m_index;
    // What load() read: single keys, and whole products in a warehouse.
    std::set<std::tuple<int, int, double>> m_loadedKeys;
    std::set<std::pair<int, int>> m_loadedAnyLength;
};
