#pragma once

#include <QString>

#include <optional>

class Db;

// Reads what the stock rows say about a product in a warehouse: the quantity, the
// unit value at cost, and the average price paid for it. Without a bar length the
// product's first stock row in the warehouse is taken, whatever its length, which
// is how hardware (stocked without a length) is asked for.
class StockServices
{
public:
    explicit StockServices(const Db &db);

    // The quantity of the stock row; -1 when there is none (a warehouse name that
    // no warehouse has included).
    double GetStockQuantity(const QString &warehouseName, int productId,
                            std::optional<double> barLength = std::nullopt) const;
    // The same quantity, nothing when there is no row: what a window shows as 0, for a
    // row may hold -1 itself.
    std::optional<double> stockQuantity(const QString &warehouseName, int productId,
                                        std::optional<double> barLength = std::nullopt) const;
    // The stock value per kilogram of a profile, per piece of anything else,
    // rounded to four decimals with ties to even; 0 when there is no stock row or
    // nothing to divide by.
    double GetStockUnitPrice(int warehouseId, int productId, std::optional<double> barLength = std::nullopt) const;
    // The same figure from a stock row's je, zzl and sl, for a statement that read them:
    // never negative, as the value that goods take from the row never is.
    static double unitPriceOf(bool profile, double value, double weight, double quantity);
    // The mean price of the product's executed purchase lines, weighted by their
    // quantities as stored (returns included); 0 when there are none.
    double GetAveragePurchasePrice(int productId) const;

private:
    const Db &m_db;
};
