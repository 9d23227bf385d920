#include "StockPosting.h"

#include "Db.h"
#include "Money.h"
#include "ProductKind.h"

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

namespace StockValue {

double unitTaken(double value, double divisor)
{
    if (divisor == 0)
        return 0;
    const double unit = value / divisor;
    return unit < 0 ? 0 : unit;
}

QString unitTakenSql(const QString &valueExpr, const QString &divisorExpr)
{
    // A case tests in order, so the division never meets a zero divisor.
    return u"(case when coalesce(%2, 0) = 0 then 0 when (%1) / (%2) < 0 then 0 else (%1) / (%2) end)"_s.arg(
        valueExpr, divisorExpr);
}

double afterReceipt(double measureBefore, double valueBefore, double measureAfter, double valueIn, double unitPrice)
{
    return measureBefore <= 0 ? measureAfter * unitPrice : valueBefore + valueIn;
}

} // namespace StockValue

double StockRow::unitValue(bool profile) const
{
    return StockValue::unitTaken(value, measure(profile));
}

void StockRow::move(double quantityDelta, double weightDelta, double valueDelta)
{
    quantity += quantityDelta;
    if (weight || weightDelta != 0)
        weight = weightOr0() + weightDelta;
    value += valueDelta;
}

void StockRow::receive(bool profile, double quantityIn, double weightIn, double unitPrice)
{
    const double before = measure(profile);
    move(quantityIn, weightIn, 0);
    value = StockValue::afterReceipt(before, value, measure(profile), unitPrice * (profile ? weightIn : quantityIn),
                                     unitPrice);
}

void StockRow::issue(bool profile, double quantityOut, double weightOut)
{
    move(-quantityOut, -weightOut, -unitValue(profile) * (profile ? weightOut : quantityOut));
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

double StockPosting::theoreticalWeight(double metreWeight, double barLength, double quantity)
{
    return quantity * pieceWeight(metreWeight, barLength);
}

void StockPosting::revalueRecount(const Db &db, int rowId, double quantityBefore, double weightBefore,
                                  double quantityAfter, double weightAfter)
{
    if (!(quantityBefore <= 0 && quantityAfter > quantityBefore) && !(weightBefore <= 0 && weightAfter > weightBefore))
        return;
    QSqlQuery q = db.query(u"select s.je, p.xl from kcInfo s left join cpInfo p on p.AutoID = s.cpId "
                           "where s.AutoID = ?"_s,
                           {rowId});
    if (!q.next())
        return;
    const double value = q.value(0).toDouble();
    const bool profile = q.value(1).toInt() != toInt(ProductKind::Hardware);
    const double before = profile ? weightBefore : quantityBefore;
    const double after = profile ? weightAfter : quantityAfter;
    if (after <= before)
        return;
    const double revalued = StockValue::afterReceipt(before, value, after, 0, StockValue::unitTaken(value, before));
    db.exec(u"update kcInfo set je = ? where AutoID = ?"_s, {Money::round(revalued), rowId});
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

void StockPosting::postPurchase(int warehouseId, const StockLine &line, bool isReturn)
{
    if (line.profile) {
        const StockKey key{line.productId, warehouseId, line.barLength};
        StockRow *row = find(key);
        if (!row)
            row = &addProfile(key, line.metreWeight);
        if (isReturn)
            row->move(-line.quantity, -line.actualWeight, -line.price * line.actualWeight);
        else
            row->receive(true, line.quantity, line.actualWeight, line.price);
        return;
    }
    // Hardware is stocked without a length, so any row of the product in the warehouse is its row.
    StockRow *row = findAnyLength(line.productId, warehouseId);
    if (!row)
        row = &add({line.productId, warehouseId, 0});
    if (isReturn)
        row->move(-line.quantity, 0, -line.price * line.quantity);
    else
        row->receive(false, line.quantity, 0, line.price);
}

void StockPosting::postSale(int warehouseId, const StockLine &line, bool isReturn)
{
    const StockKey key{line.productId, warehouseId, line.barLength};
    StockRow *row = find(key);
    if (!row) {
        // Stock leaves on a sale and comes back on a return.
        const double sign = isReturn ? 1 : -1;
        if (line.profile) {
            StockRow &added = addProfile(key, line.metreWeight);
            added.quantity = sign * line.quantity;
            added.weight = added.pieceWeightOr0() * added.quantity;
            added.area = 0;
        } else {
            StockRow &added = add({line.productId, warehouseId, 0});
            added.quantity = sign * line.quantity;
            added.weight = 0;
            added.pieceWeight = 0;
            added.area = 0;
        }
        return;
    }
    if (!line.profile) {
        const double unit = row->unitValue(false);
        if (isReturn) {
            // Into a row without pieces the goods come back at the line's price.
            row->receive(false, line.quantity, 0, row->quantity == 0 ? line.price : unit);
        } else {
            const bool empty = row->quantity == 0;
            row->issue(false, line.quantity, 0);
            if (empty)
                row->value = 0;
        }
        return;
    }
    const double unit = row->unitValue(true);
    // The bars leave whole; what is left after the cut comes back as pieces of the
    // remaining length, with their own (theoretical) weight and value.
    const double remainderLength = line.barLength - line.soldLength;
    const bool cut = remainderLength != 0;
    const double remainderTheoreticalWeight =
        cut ? theoreticalWeight(line.metreWeight, remainderLength, line.quantity) : 0;
    // What leaves the row: the sold pieces as weighed, the remainder by its metre weight.
    const double wholeBarsWeight = line.actualWeight + remainderTheoreticalWeight;
    StockRow *remainder = nullptr;
    if (cut) {
        const StockKey remainderKey{line.productId, warehouseId, remainderLength};
        remainder = find(remainderKey);
        if (!remainder)
            remainder = &addProfile(remainderKey, line.metreWeight);
    }
    if (isReturn) {
        row->receive(true, line.quantity, wholeBarsWeight, unit);
        // The pieces were cut from bars of their own price: taken out at these bars'
        // value, they would leave the row's other pieces at a value that is no price.
        if (remainder)
            remainder->issue(true, line.quantity, remainderTheoreticalWeight);
    } else {
        row->issue(true, line.quantity, wholeBarsWeight);
        if (remainder)
            remainder->receive(true, line.quantity, remainderTheoreticalWeight, unit);
    }
}

void StockPosting::postTransfer(int sourceId, int destinationId, const QList<StockLine> &lines)
{
    // The value travels with the goods at the source's unit value before the transfer.
    QList<double> moved;
    QList<double> unitPrices;
    for (const StockLine &line : lines) {
        const StockRow *from = find({line.productId, sourceId, line.barLength});
        double unit = 0;
        if (from && from->quantity != 0)
            unit = from->unitValue(line.profile);
        unitPrices << unit;
        moved << (line.profile ? unit * line.quantity * (from ? from->pieceWeightOr0() : 0) : unit * line.quantity);
    }
    const auto pass = [&](int warehouseId, double sign) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const StockLine &line = lines.at(i);
            const StockKey key{line.productId, warehouseId, line.barLength};
            if (StockRow *row = find(key)) {
                const double before = row->measure(line.profile);
                row->quantity += sign * line.quantity;
                row->weight = row->quantity * row->pieceWeightOr0();
                if (sign > 0)
                    row->value = StockValue::afterReceipt(before, row->value, row->measure(line.profile), moved.at(i),
                                                          unitPrices.at(i));
                else
                    row->value -= moved.at(i);
            } else {
                StockRow &added = addProfile(key, line.metreWeight);
                added.quantity = sign * line.quantity;
                added.weight = added.quantity * added.pieceWeightOr0();
                added.value = sign * moved.at(i);
            }
        }
    };
    pass(destinationId, 1);
    pass(sourceId, -1);
}
