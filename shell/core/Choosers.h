#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QSqlRecord;
class QWidget;

// A product as a chooser hands it to its opener: the whole cpInfo row.
struct ProductRow
{
    int AutoID = 0;
    QString xcdm;
    QString pm;
    QString gg;
    QString ys;
    QString dw;
    QString bh;
    double mz = 0;
    int xlID = 0;
    // Every column of the row by its name, for what the fields above leave out.
    QVariantMap columns;

    static ProductRow fromRecord(const QSqlRecord &record);
};

// How the product and stock-row choosers are opened.
struct ChooserOptions
{
    // Shown as the window's caption; it selects nothing.
    QString caption;
    // "1" profiles only, "2" hardware only, anything else both kinds.
    QString kindFilter;
    // The first pick closes the window and is returned; otherwise every pick is handed
    // to the callback and the window stays open until the user closes it.
    bool returnOnChoose = false;
};

// The parameters of a stock import, as the stock-import dialog collects them.
struct StockImportParams
{
    QString file;
    int firstRow = 0;
    int lastRow = 0;
    int idColumn = 0;
    int quantityColumn = 0;
    int weightColumn = 0;
};

// The choosers one subsystem opens in another. The shell declares them; the subsystem
// that owns each window fills its entry in at start-up. An empty entry means nobody
// registered it: the opener's button stays disabled. Each returns nothing when the
// user closes the chooser without a choice.
struct Choosers
{
    using ProductPick = std::function<void(const ProductRow &)>;
    using StockPick = std::function<void(int kcInfoId)>;

    // Products: every pick calls onPick; with returnOnChoose the first pick is also returned.
    std::function<std::optional<ProductRow>(QWidget *owner, const ChooserOptions &, const ProductPick &onPick)> product;
    // Stock rows (kcInfo ids): as the product chooser; grouped rows cannot be picked.
    std::function<std::optional<int>(QWidget *owner, const ChooserOptions &, const StockPick &onPick)> stockRow;
    // One choice each, returned as the chosen row's AutoID.
    std::function<std::optional<int>(QWidget *owner, const QString &caption)> warehouse;
    std::function<std::optional<int>(QWidget *owner, const QString &caption)> supplier;
    std::function<std::optional<int>(QWidget *owner, const QString &caption)> customer;
    // The stock-import parameters; nothing when the dialog is cancelled.
    std::function<std::optional<StockImportParams>(QWidget *owner)> stockImportParams;
    // The points exchange of one customer; returns when the dialog has closed.
    std::function<void(QWidget *owner, int customerId)> pointsExchange;
};
