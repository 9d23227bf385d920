#include "StockPosting.h"

#include "Db.h"
#include "Money.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Pairs per statement: far below either engine's limit on bound values.
constexpr qsizetype chunkSize = 200;

QString intArray(const QList<int> &values)
{
    QStringList parts;
    parts.reserve(values.size());
    for (int value : values)
        parts << QString::number(value);
    return u'{' + parts.join(u',') + u'}';
}

QVariant nullable(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Weights are figured in binary and stored to the four decimals they are kept in.
QVariant weightOf(const std::optional<double> &value)
{
    return value ? QVariant(Money::round(*value, 4)) : QVariant();
}

std::optional<double> optionalDouble(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

} // namespace

double StockRow::unitValue(bool profile) const
{
    const double divisor = profile ? weightOr0() : quantity;
    return divisor == 0 ? 0 : value / divisor;
}

void StockRow::move(double quantityDelta, double weightDelta, double valueDelta)
{
    quantity += quantityDelta;
    if (weight || weightDelta != 0)
        weight = weightOr0() + weightDelta;
    value += valueDelta;
}

StockPosting::StockPosting(const Db &db)
    : m_db(db)
{
}

StockPosting::~StockPosting() = default;

double StockPosting::pieceWeight(double metreWeight, double barLength)
{
    return metreWeight * barLength / 1000;
}

void StockPosting::load(QList<QPair<int, int>> productWarehouses)
{
    // One order for every workstation, so that two of them never wait for each other.
    std::sort(productWarehouses.begin(), productWarehouses.end());
    productWarehouses.erase(std::unique(productWarehouses.begin(), productWarehouses.end()), productWarehouses.end());
    if (productWarehouses.isEmpty())
        return;
    const auto read = [this](QSqlQuery q) {
        while (q.next()) {
            auto row = std::make_unique<StockRow>();
            row->id = q.value(0).toInt();
            row->key = {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toDouble()};
            row->quantity = q.value(4).toDouble();
            row->weight = optionalDouble(q.value(5));
            row->value = q.value(6).toDouble();
            row->pieceWeight = optionalDouble(q.value(7));
            append(std::move(row), false);
        }
    };
    if (m_db.engine() == Engine::PostgreSQL) {
        QList<int> products;
        QList<int> warehouses;
        for (const auto &[product, warehouse] : std::as_const(productWarehouses)) {
            products << product;
            warehouses << warehouse;
        }
        const QVariantList arrays{intArray(products), intArray(warehouses)};
        m_db.query(u"select pg_advisory_xact_lock(p, w) from "
                   "(select p, w from unnest(?::int4[], ?::int4[]) as k(p, w) order by p, w) ordered"_s,
                   arrays);
        // A nested loop over the index, one probe per product and warehouse.
        read(m_db.query(u"select s.AutoID, s.cpId, s.ckId, s.xccd, s.sl, s.zzl, s.je, s.dgzl "
                        "from unnest(?::int4[], ?::int4[]) as k(p, w) "
                        "join kcInfo s on s.cpId = k.p and s.ckId = k.w order by s.AutoID for update of s"_s,
                        arrays));
        return;
    }
    for (qsizetype start = 0; start < productWarehouses.size(); start += chunkSize) {
        const qsizetype end = std::min(start + chunkSize, productWarehouses.size());
        QStringList conditions;
        QVariantList params;
        for (qsizetype i = start; i < end; ++i) {
            conditions << u"(cpId = ? and ckId = ?)"_s;
            params << productWarehouses.at(i).first << productWarehouses.at(i).second;
        }
        read(m_db.query(u"select AutoID, cpId, ckId, xccd, sl, zzl, je, dgzl from kcInfo where "_s
                            + conditions.join(u" or "_s) + u" order by AutoID"_s,
                        params));
    }
}

StockRow &StockPosting::append(std::unique_ptr<StockRow> row, bool touched)
{
    m_index[{row->key.productId, row->key.warehouseId}].push_back(m_rows.size());
    m_rows.push_back(std::move(row));
    m_touched.push_back(touched);
    return *m_rows.back();
}

StockRow *StockPosting::find(const StockKey &key)
{
    const auto it = m_index.find({key.productId, key.warehouseId});
    if (it == m_index.end())
        return nullptr;
    for (std::size_t i : it->second) {
        if (m_rows[i]->key.barLength == key.barLength) {
            m_touched[i] = true;
            return m_rows[i].get();
        }
    }
    return nullptr;
}

StockRow *StockPosting::findAnyLength(int productId, int warehouseId)
{
    const auto it = m_index.find({productId, warehouseId});
    if (it == m_index.end() || it->second.empty())
        return nullptr;
    const std::size_t i = it->second.front();
    m_touched[i] = true;
    return m_rows[i].get();
}

StockRow &StockPosting::add(const StockKey &key)
{
    auto row = std::make_unique<StockRow>();
    row->key = key;
    return append(std::move(row), true);
}

StockRow &StockPosting::addProfile(const StockKey &key, double metreWeight)
{
    StockRow &row = add(key);
    row.pieceWeight = pieceWeight(metreWeight, key.barLength);
    return row;
}

void StockPosting::write()
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_touched[i])
            continue;
        StockRow &row = *m_rows[i];
        const double value = Money::round(row.value);
        if (row.id == 0) {
            row.id = m_db.insert(u"insert into kcInfo (cpId, ckId, xccd, sl, zzl, je, dgzl, dgmj) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                                 {row.key.productId, row.key.warehouseId, row.key.barLength, row.quantity,
                                  weightOf(row.weight), value, weightOf(row.pieceWeight), nullable(row.area)});
        } else {
            m_db.exec(u"update kcInfo set sl = ?, zzl = ?, je = ? where AutoID = ?"_s,
                      {row.quantity, weightOf(row.weight), value, row.id});
        }
        m_touched[i] = false;
    }
}
