#include "StockPosting.h"

#include "Db.h"
#include "Money.h"
#include "ProductKind.h"
#include "RowLocks.h"
#include "VanishedRow.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Pairs per statement: far below either engine's limit on bound values.
constexpr qsizetype chunkSize = 200;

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

double kept(double value)
{
    return Money::round(value, 4);
}

} // namespace StockValue

double StockRow::unitValue(bool profile) const
{
    return StockValue::unitTaken(value, measure(profile));
}

void StockRow::dropLeftovers()
{
    if (quantity != 0)
        return;
    if (weight)
        weight = 0;
    value = 0;
}

StockMovement StockRow::giveOut(bool profile, double pieces, std::optional<double> weighed,
                                std::optional<double> beyondUnit)
{
    dropLeftovers();
    const double unit = unitValue(profile);
    const double held = quantity > 0 ? std::clamp(pieces, 0.0, quantity) : 0;
    const double beyond = pieces - held;
    // What a part of the pieces weighs: its share of the weighed weight, or else, for
    // pieces held, their share of the row's and, beyond it, their bars' weight.
    double beyondWeight = 0;
    if (profile && weighed)
        beyondWeight = held > 0 ? StockValue::kept(*weighed * beyond / pieces) : *weighed;
    else if (profile)
        beyondWeight = StockValue::kept(beyond * pieceWeightOr0());
    const double beyondValue = StockValue::kept(beyondUnit.value_or(unit) * (profile ? beyondWeight : beyond));
    StockMovement out{pieces, beyondWeight, beyondValue, unit};
    if (held > 0 && held == quantity) {
        // Emptied: all it held goes, whatever its sign, and no rounding rest stays behind.
        out.weight += weightOr0();
        out.value += value;
        quantity = -beyond;
        if (weight || beyondWeight != 0)
            weight = -beyondWeight;
        value = -beyondValue;
        return out;
    }
    double heldWeight = 0;
    double heldValue = 0;
    if (held > 0) {
        if (profile)
            heldWeight = weighed ? *weighed - beyondWeight : StockValue::kept(weightOr0() * held / quantity);
        // Bars without a weight to price them by go by pieces, as hardware does.
        heldValue = profile && weightOr0() > 0 ? StockValue::kept(unit * heldWeight)
                                               : StockValue::kept(StockValue::unitTaken(value, quantity) * held);
    }
    out.weight = heldWeight + beyondWeight;
    out.value = heldValue + beyondValue;
    quantity -= pieces;
    if (weight || out.weight != 0)
        weight = StockValue::kept(weightOr0() - out.weight);
    value = StockValue::kept(value - out.value);
    return out;
}

QList<double> StockRow::takings(bool profile, const QList<double> &pieces) const
{
    QList<double> values;
    values.reserve(pieces.size());
    double piecesBefore = 0;
    double valueBefore = 0;
    for (double n : pieces) {
        StockRow copy = *this;
        const double value = copy.giveOut(profile, piecesBefore + n).value;
        values << StockValue::kept(value - valueBefore);
        piecesBefore += n;
        valueBefore = value;
    }
    return values;
}

QList<QList<qsizetype>> linesByRow(const QList<std::pair<int, double>> &productAndLength)
{
    QList<QList<qsizetype>> groups;
    std::map<std::pair<int, double>, qsizetype> groupOf;
    for (qsizetype i = 0; i < productAndLength.size(); ++i) {
        const auto [it, added] = groupOf.try_emplace(productAndLength.at(i), groups.size());
        if (added)
            groups.append(QList<qsizetype>());
        groups[it->second] << i;
    }
    return groups;
}

void StockRow::receive(bool profile, double quantityIn, double weightIn, double unitPrice)
{
    takeIn(profile, {quantityIn, weightIn, StockValue::kept(unitPrice * (profile ? weightIn : quantityIn)), unitPrice});
}

void StockRow::takeIn(bool profile, const StockMovement &goods)
{
    dropLeftovers();
    // An empty row takes the goods as they come; one below zero held no goods to
    // average with, so all it holds afterwards is worth what the goods are.
    const bool empty = quantity == 0;
    const bool belowZero = quantity < 0 || measure(profile) <= 0;
    quantity += goods.quantity;
    if (weight || goods.weight != 0)
        weight = StockValue::kept(weightOr0() + goods.weight);
    if (empty)
        value = goods.value;
    else if (belowZero)
        value = StockValue::kept(measure(profile) * goods.unitValue);
    else
        value = StockValue::kept(value + goods.value);
    dropLeftovers();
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

double StockPosting::remainderLength(const StockLine &line)
{
    return line.barLength - line.soldLength;
}

double StockPosting::theoreticalWeight(double metreWeight, double barLength, double quantity)
{
    return quantity * pieceWeight(metreWeight, barLength);
}

double StockPosting::recountedValue(double value, bool profile, double quantityBefore, double weightBefore,
                                    double quantityAfter, double weightAfter)
{
    // Counted empty: the goods are gone, and with them their weight and value.
    if (quantityAfter == 0)
        return 0;
    const double before = profile ? weightBefore : quantityBefore;
    const double after = profile ? weightAfter : quantityAfter;
    if (after == before)
        return value;
    double revalued = value;
    if (before > 0) {
        // A weight set to nothing is unknown: the value stays with the pieces.
        if (!(profile && after == 0))
            revalued = value * after / before;
    } else if (!(profile && before == 0 && quantityBefore > 0)) {
        // Below zero the row is worth its old unit value for what it now holds; pieces
        // that had no weight keep the value they had once weighed.
        revalued = after * StockValue::unitTaken(value, before);
    }
    return StockValue::kept(revalued);
}

void StockPosting::revalueRecount(const Db &db, int rowId, double quantityBefore, double weightBefore,
                                  double quantityAfter, double weightAfter)
{
    if (quantityAfter == 0) {
        db.exec(u"update kcInfo set je = 0, zzl = case when zzl is null then null else 0 end where AutoID = ?"_s,
                {rowId});
        return;
    }
    QSqlQuery q = db.query(u"select s.je, p.xl from kcInfo s left join cpInfo p on p.AutoID = s.cpId "
                           "where s.AutoID = ?"_s,
                           {rowId});
    if (!q.next())
        return;
    const double value = q.value(0).toDouble();
    const bool profile = q.value(1).toInt() != toInt(ProductKind::Hardware);
    const double revalued = recountedValue(value, profile, quantityBefore, weightBefore, quantityAfter, weightAfter);
    if (revalued != value)
        db.exec(u"update kcInfo set je = ? where AutoID = ?"_s, {revalued, rowId});
}

void StockPosting::load(QList<StockKey> keys, QList<QPair<int, int>> anyLength)
{
    for (const auto &[product, warehouse] : std::as_const(anyLength))
        m_loadedAnyLength.insert({product, warehouse});
    // An empty bar length reads as length 0, which no index finds by length: a product
    // with a key of length 0 is read whole in its warehouse.
    QList<QPair<int, int>> whole = anyLength;
    for (const StockKey &key : std::as_const(keys)) {
        if (key.barLength == 0)
            whole.append({key.productId, key.warehouseId});
    }
    // One order for every workstation, so that two of them never wait for each other.
    std::sort(whole.begin(), whole.end());
    whole.erase(std::unique(whole.begin(), whole.end()), whole.end());
    // Each row is read once: a key whose product and warehouse are read whole is read with them.
    QList<StockKey> single;
    for (const StockKey &key : std::as_const(keys)) {
        if (m_loadedKeys.insert({key.productId, key.warehouseId, key.barLength}).second
            && !std::binary_search(whole.cbegin(), whole.cend(), qMakePair(key.productId, key.warehouseId)))
            single << key;
    }
    std::sort(single.begin(), single.end(), [](const StockKey &a, const StockKey &b) {
        return std::tie(a.productId, a.warehouseId, a.barLength) < std::tie(b.productId, b.warehouseId, b.barLength);
    });
    QList<QPair<int, int>> locked = whole;
    for (const StockKey &key : std::as_const(single))
        locked << qMakePair(key.productId, key.warehouseId);
    std::sort(locked.begin(), locked.end());
    locked.erase(std::unique(locked.begin(), locked.end()), locked.end());
    if (locked.isEmpty())
        return;
    // The products and warehouses stay while their rows are written: a delete on another
    // workstation waits, and then finds the rows; one that came first leaves no row to
    // name it.
    QList<int> products;
    QList<int> warehouses;
    for (const auto &[product, warehouse] : std::as_const(locked)) {
        products << product;
        warehouses << warehouse;
    }
    const auto allThere = [this](const QString &table, const QList<int> &ids) {
        const QSet<int> present = RowLocks::lock(m_db, table, ids, RowLocks::Mode::KeyShare);
        return std::all_of(ids.cbegin(), ids.cend(), [&](int id) { return present.contains(id); });
    };
    if (!allThere(u"cpInfo"_s, products))
        throw VanishedRow(u"产品"_s);
    if (!allThere(u"ckInfo"_s, warehouses))
        throw VanishedRow(u"仓库"_s);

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
    const QString columns = u"s.AutoID, s.cpId, s.ckId, s.xccd, s.sl, s.zzl, s.je, s.dgzl"_s;
    // columns is the fixed list above; every product, warehouse and length is bound.
    if (m_db.engine() == Engine::PostgreSQL) {
        // The pairs as two arrays, bound as two values.
        const auto pairArrays = [](const QList<QPair<int, int>> &pairs) {
            QList<int> products, warehouses;
            for (const auto &[product, warehouse] : pairs) {
                products << product;
                warehouses << warehouse;
            }
            return QVariantList{Dialect::arrayLiteral(products), Dialect::arrayLiteral(warehouses)};
        };
        m_db.query(u"select pg_advisory_xact_lock(p, w) from "
                   "(select p, w from unnest(?::int4[], ?::int4[]) as k(p, w) order by p, w) ordered"_s,
                   pairArrays(locked));
        if (!single.isEmpty()) {
            QList<int> keyProducts, keyWarehouses;
            QList<double> keyLengths;
            for (const StockKey &key : std::as_const(single)) {
                keyProducts << key.productId;
                keyWarehouses << key.warehouseId;
                keyLengths << key.barLength;
            }
            // A nested loop over the index, one probe per key.
            read(m_db.query(u"select "_s + columns
                                + u" from unnest(?::int4[], ?::int4[], ?::float8[]) as k(p, w, l) "
                                  "join kcInfo s on s.cpId = k.p and s.ckId = k.w and s.xccd = k.l "
                                  "order by s.AutoID for update of s"_s,
                            {Dialect::arrayLiteral(keyProducts), Dialect::arrayLiteral(keyWarehouses),
                             Dialect::arrayLiteral(keyLengths)}));
        }
        if (!whole.isEmpty()) {
            read(m_db.query(u"select "_s + columns
                                + u" from unnest(?::int4[], ?::int4[]) as k(p, w) "
                                  "join kcInfo s on s.cpId = k.p and s.ckId = k.w order by s.AutoID for update of s"_s,
                            pairArrays(whole)));
        }
        return;
    }
    // A list of values joined to the index: one probe per key, where a list of "or"
    // conditions is sorted and merged first and costs about twice as much.
    for (qsizetype start = 0; start < single.size(); start += chunkSize) {
        const qsizetype end = std::min(start + chunkSize, single.size());
        QVariantList params;
        for (qsizetype i = start; i < end; ++i)
            params << single.at(i).productId << single.at(i).warehouseId << single.at(i).barLength;
        read(m_db.query(u"with k(p, w, l) as (values (?, ?, ?)"_s + u", (?, ?, ?)"_s.repeated(end - start - 1)
                            + u") select "_s + columns
                            + u" from k join kcInfo s on s.cpId = k.p and s.ckId = k.w and s.xccd = k.l "
                              "order by s.AutoID"_s,
                        params));
    }
    for (qsizetype start = 0; start < whole.size(); start += chunkSize) {
        const qsizetype end = std::min(start + chunkSize, whole.size());
        QVariantList params;
        for (qsizetype i = start; i < end; ++i)
            params << whole.at(i).first << whole.at(i).second;
        read(m_db.query(u"with k(p, w) as (values (?, ?)"_s + u", (?, ?)"_s.repeated(end - start - 1)
                            + u") select "_s + columns
                            + u" from k join kcInfo s on s.cpId = k.p and s.ckId = k.w order by s.AutoID"_s,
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
    if (!m_loadedAnyLength.count({key.productId, key.warehouseId})
        && !m_loadedKeys.count({key.productId, key.warehouseId, key.barLength}))
        throw std::logic_error("stock row looked up without being loaded");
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
    if (!m_loadedAnyLength.count({productId, warehouseId}))
        throw std::logic_error("stock rows looked up without being loaded");
    const auto it = m_index.find({productId, warehouseId});
    if (it == m_index.end() || it->second.empty())
        return nullptr;
    const std::size_t i = it->second.front();
    m_touched[i] = true;
    return m_rows[i].get();
}

StockRow *StockPosting::findId(int rowId)
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i]->id == rowId && rowId != 0) {
            m_touched[i] = true;
            return m_rows[i].get();
        }
    }
    return nullptr;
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
    // Hardware is stocked without a length, so any row of the product in the warehouse is its row.
    StockRow *row = line.profile ? find({line.productId, warehouseId, line.barLength})
                                 : findAnyLength(line.productId, warehouseId);
    if (!row && line.profile)
        row = &addProfile({line.productId, warehouseId, line.barLength}, line.metreWeight);
    else if (!row)
        row = &add({line.productId, warehouseId, 0});
    // A return leaves at the row's own value, as a sale does: at its price it would
    // take the row's average with it. Only pieces beyond what the row holds go at the
    // price they are returned at.
    if (isReturn)
        row->giveOut(line.profile, line.quantity, line.profile ? std::optional(line.actualWeight) : std::nullopt,
                     line.price);
    else
        row->receive(line.profile, line.quantity, line.profile ? line.actualWeight : 0, line.price);
}

void StockPosting::postSale(int warehouseId, const StockLine &line, bool isReturn)
{
    const StockKey key{line.productId, warehouseId, line.barLength};
    StockRow *row = find(key);
    // Stock leaves on a sale and comes back on a return.
    const double sign = isReturn ? 1 : -1;
    if (!row && !line.profile) {
        StockRow &added = add({line.productId, warehouseId, 0});
        added.quantity = sign * line.quantity;
        added.weight = 0;
        added.pieceWeight = 0;
        added.area = 0;
        return;
    }
    if (!line.profile) {
        // Goods come back at what a piece of the row is worth: nothing in a row without pieces.
        if (isReturn)
            row->receive(false, line.quantity, 0, row->unitValue(false));
        else
            row->giveOut(false, line.quantity);
        return;
    }
    // Bars without a row move at their theoretical weight and no value.
    const bool found = row != nullptr;
    if (!found) {
        row = &addProfile(key, line.metreWeight);
        row->quantity = sign * line.quantity;
        row->weight = row->pieceWeightOr0() * row->quantity;
        row->area = 0;
    }
    const double unit = row->unitValue(true);
    // The bars leave whole; what is left after the cut comes back as pieces of the
    // remaining length, with their own (theoretical) weight and value.
    const double remainderLength = StockPosting::remainderLength(line);
    const bool cut = remainderLength != 0;
    const double remainderTheoreticalWeight =
        cut ? theoreticalWeight(line.metreWeight, remainderLength, line.quantity) : 0;
    StockRow *remainder = nullptr;
    if (cut) {
        const StockKey remainderKey{line.productId, warehouseId, remainderLength};
        remainder = find(remainderKey);
        if (!remainder)
            remainder = &addProfile(remainderKey, line.metreWeight);
    }
    if (isReturn) {
        // Only the pieces sold come back as new value, at the bars' own; the off-cuts
        // bring what they took out of their row, or value would be made between the two.
        StockMovement back{line.quantity, line.actualWeight, StockValue::kept(unit * line.actualWeight), unit};
        if (remainder) {
            const StockMovement offcuts = remainder->giveOut(true, line.quantity);
            back.weight += offcuts.weight;
            back.value += offcuts.value;
            back.unitValue = StockValue::unitTaken(back.value, back.weight);
        }
        if (found)
            row->takeIn(true, back);
        else
            row->value += back.value;
        return;
    }
    // What leaves the row: the sold pieces as weighed, the remainder by its metre weight;
    // the remainder comes back at the bars' value per kilogram, never at more than left.
    const double left = found ? row->giveOut(true, line.quantity, line.actualWeight + remainderTheoreticalWeight).value : 0;
    if (remainder) {
        const double remainderValue =
            std::min(StockValue::kept(unit * remainderTheoreticalWeight), std::max(left, 0.0));
        remainder->takeIn(true, {line.quantity, remainderTheoreticalWeight, remainderValue, unit});
    }
}

QList<double> StockPosting::postTransfer(int sourceId, int destinationId, const QList<StockLine> &lines)
{
    QList<std::pair<int, double>> rowsTaken;
    rowsTaken.reserve(lines.size());
    for (const StockLine &line : lines)
        rowsTaken.append({line.productId, line.barLength});
    QList<double> values(lines.size(), 0.0);
    for (const QList<qsizetype> &group : linesByRow(rowsTaken)) {
        const StockLine &first = lines.at(group.first());
        const auto rowOf = [&](int warehouseId) {
            const StockKey key{first.productId, warehouseId, first.barLength};
            StockRow *row = find(key);
            if (!row) {
                row = &addProfile(key, first.metreWeight);
                row->weight = 0;
            }
            return row;
        };
        QList<double> pieces;
        double total = 0;
        for (qsizetype i : group) {
            pieces << lines.at(i).quantity;
            total += lines.at(i).quantity;
        }
        StockRow *source = rowOf(sourceId);
        const QList<double> taken = source->takings(first.profile, pieces);
        for (qsizetype j = 0; j < group.size(); ++j)
            values[group.at(j)] = taken.at(j);
        const StockMovement goods = source->giveOut(first.profile, total);
        rowOf(destinationId)->takeIn(first.profile, goods);
    }
    return values;
}
