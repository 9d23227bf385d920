#pragma once

#include "Messages.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <optional>

class DataTable;
class Db;

// Why an entry was refused: the message and the icon it is shown with. An empty
// text means the entry was accepted.
struct Refusal
{
    QString text;
    Messages::Icon icon = Messages::Icon::Warning;

    bool refused() const { return !text.isEmpty(); }
};

struct MakerRow
{
    int AutoID = 0;
    QString cjmc;
    QString dh;
    QString dz;
    QString bz;
    int lx = 1;
};

struct SeriesRow
{
    int AutoID = 0;
    QString xlmc;
    QString bz;
    int cjInfoId = -1;
    int xl = 1;
};

// The columns of cpInfo that the product dialog writes. Numbers left empty are null;
// the retail price, which the table requires, is then 0.
struct ProductValues
{
    int AutoID = 0;
    QString xcdm;
    QString pm;
    QString gg;
    QString bh;
    QString ys;
    QString bzfs;
    QString dw;
    QString kcdw;
    QString bzdw;
    QVariant dbzzs;
    QVariant mz;
    int xlID = 0;
    int xl = 1;
    QVariant kcsl;
    QVariant MaxSL;
    QVariant MinSL;
    QVariant lsdj;
};

// A maker with its series, as the product tree shows them.
struct MakerNode
{
    int id = 0;
    QString name;
    QList<QPair<int, QString>> series;
};

// The rules of the product catalogue: makers, their series and the series' products.
// Every write that must stand or fall together runs in one transaction; failures are
// thrown as DbError. An update or delete of a row another workstation deleted throws
// VanishedRow (named by the name given) and writes nothing.
class ProductCatalog
{
public:
    enum class Mode { Add = 1, Edit = 2 };

    explicit ProductCatalog(Db &db);

    // Maker names are unique over both kinds; the maker's own row does not count in an edit.
    Refusal checkMaker(const QString &name, Mode mode, int ownId) const;
    // Series names are unique under one maker; makerId -1 means none was chosen.
    Refusal checkSeries(const QString &name, int makerId, Mode mode, int ownId) const;

    // Nothing when there is no such row.
    std::optional<MakerRow> maker(int id) const;
    std::optional<SeriesRow> series(int id) const;
    std::optional<ProductValues> product(int id) const;

    // A row with AutoID 0 or less is added and its new AutoID returned; any other
    // row is updated and its own AutoID returned. An update writes only the columns
    // that differ from loaded, the row as the dialog read it, so that what another
    // workstation saved meanwhile stays (without loaded, every column); a value left
    // as it was read is neither written nor checked. A series or product added under
    // its parent, or moved to another, is written under the parent's lock and throws
    // VanishedRow ("厂家", "系列") when the parent is gone.
    int saveMaker(const MakerRow &row, const std::optional<MakerRow> &loaded = std::nullopt);
    int saveSeries(const SeriesRow &row, const std::optional<SeriesRow> &loaded = std::nullopt);
    int saveProduct(const ProductValues &row, const std::optional<ProductValues> &loaded = std::nullopt);

    // The makers of one kind in the order they were made, each with its series (of
    // whatever kind the series itself has).
    QList<MakerNode> makerTree(int kind) const;
    // The products of every series of the maker, or of the one series.
    DataTable productsOfMaker(int makerId) const;
    DataTable productsOfSeries(int seriesId) const;

    // Copies the series under the target maker with a new name, with its products
    // (their retail price left at the column default); returns the new series' AutoID.
    // A target maker or series that is gone throws VanishedRow.
    int copySeries(int seriesId, const QString &seriesName, int targetMakerId, const QString &newName);
    // A product named by a stock row (whatever its quantity) or by a line of any
    // document is in use and stays, and the refusal names one such row. A maker or
    // series with a product in use stays whole, and the refusal names that product too;
    // otherwise it goes with its series and products in one transaction. Each locks
    // what it deletes before it looks at what refers to it, and deletes exactly the rows
    // it locked, so an execution or a save on another workstation waits or is refused.
    Refusal deleteMaker(int makerId, const QString &name);
    Refusal deleteSeries(int seriesId, const QString &name);
    Refusal deleteProduct(int productId, const QString &name);

    // The cpInfo columns in the order the product grid shows them.
    static const QStringList &productColumns();

private:
    // One of the products in use, and what holds it as a person finds it: "仓库[总仓]的库存", "入库单[R…]".
    struct Holder
    {
        QString product;
        QString holder;
    };

    DataTable products(const QString &where, const QVariantList &params) const;
    std::optional<Holder> holderOf(const QList<int> &products) const;

    Db &m_db;
};
