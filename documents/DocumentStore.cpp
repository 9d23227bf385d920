#include "DocumentStore.h"

#include "Db.h"
#include "RowChanges.h"
#include "RowLocks.h"
#include "DocumentStates.h"
#include "TextLimits.h"
#include "Transaction.h"
#include "VanishedRow.h"

#include <QSqlRecord>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

// Every statement below puts only the kind's fixed table and column names from
// DocumentKindInfo, and the stores' fixed column lists, into its text; values are bound.

std::optional<StockPick> loadStockPick(const Db &db, int kcInfoId)
{
    QSqlQuery q = db.query(u"select k.xccd as kc_length, j.cjmc as kc_maker, x.xlmc as kc_series, p.* from kcInfo k "
                           "join cpInfo p on p.AutoID = k.cpId left join xlInfo x on x.AutoID = p.xlID "
                           "left join cjInfo j on j.AutoID = x.cjInfoId where k.AutoID = ?"_s,
                           {kcInfoId});
    if (!q.next())
        return std::nullopt;
    StockPick pick;
    pick.xccd = q.value(0).toDouble();
    pick.maker = q.value(1).toString();
    pick.series = q.value(2).toString();
    pick.product = ProductRow::fromRecord(q.record());
    pick.product.columns.remove(u"kc_length"_s);
    pick.product.columns.remove(u"kc_maker"_s);
    pick.product.columns.remove(u"kc_series"_s);
    return pick;
}

namespace {

// Whether two lines' values, as read or as a save would write them, are the same.
bool sameLine(const QVariantList &a, const QVariantList &b, const QList<std::optional<int>> &decimals)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype c = 0; c < a.size(); ++c) {
        if (!RowChanges::same(a.at(c), b.at(c), decimals.value(c)))
            return false;
    }
    return true;
}

// The expressions of a select list, split at its top-level commas.
QStringList selectedColumns(const QString &list)
{
    QStringList columns;
    int depth = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= list.size(); ++i) {
        const QChar c = i < list.size() ? list.at(i) : QChar(u',');
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0) {
            columns << list.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    return columns;
}

void requireFits(const QString &table, const QStringList &columns, const QVariantList &values)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (values.value(i).typeId() == QMetaType::QString)
            TextLimits::requireFits(table, columns.at(i), values.at(i).toString());
    }
}

} // namespace

DocumentStore::DocumentStore(Db &db, DocumentKind kind)
    : m_db(db)
    , m_info(DocumentKindInfo::of(kind))
{
}

RowReader &RowReader::operator>>(int &value)
{
    value = m_row.value(m_column++).toInt();
    return *this;
}

RowReader &RowReader::operator>>(double &value)
{
    value = m_row.value(m_column++).toDouble();
    return *this;
}

RowReader &RowReader::operator>>(bool &value)
{
    value = m_row.value(m_column++).toInt() == 1;
    return *this;
}

RowReader &RowReader::operator>>(QString &value)
{
    value = m_row.value(m_column++).toString();
    return *this;
}

RowReader &RowReader::operator>>(QDateTime &value)
{
    value = dbDateTime(m_row.value(m_column++));
    return *this;
}

RowReader DocumentStore::loadHeader(const QString &sql, int documentId, const QStringList &savedColumns,
                                    LoadedValues &loaded) const
{
    QSqlQuery q = m_db.query(sql, {documentId});
    if (!q.next())
        throw VanishedRow(m_info.noun);
    const QSqlRecord record = q.record();
    for (const QString &column : savedColumns) {
        if (record.indexOf(column) < 0)
            throw std::logic_error("the header statement must read every saved column");
        loaded.header.insert(column, q.value(column));
    }
    return RowReader(std::move(q));
}

QStringList DocumentStore::lineColumnNames(const LineColumns &lineColumns) const
{
    return sqlNames(QStringList{u"cpId"_s, m_info.quantityColumn, u"bz"_s} + lineColumns.columns);
}

QStringList DocumentStore::loadLines(int documentId, const QString &number, const QString &ownColumns,
                                     const LineColumns &lineColumns, DocumentLines &lines, LoadedValues &loaded,
                                     const LineReader &read, const QString &ownJoin) const
{
    const QStringList saved = lineColumnNames(lineColumns);
    // A saved column the statement reads already is taken from there: each value read
    // costs, and a document's lines are many.
    QStringList selected = QStringList{u"c.AutoID"_s, u"c.lx"_s, u"c.cpId"_s, u"c."_s + sqlName(m_info.quantityColumn),
                                   u"c.bz"_s, u"p.AutoID"_s, u"p.xcdm"_s, u"p.pm"_s, u"p.gg"_s, u"p.ys"_s,
                                   u"p.dw"_s, u"p.bh"_s, u"p.mz"_s, u"x.xlmc"_s, u"j.cjmc"_s}
                       + selectedColumns(ownColumns);
    QList<int> savedAt;
    for (const QString &column : saved) {
        const QString name = u"c."_s + column;
        qsizetype at = -1;
        for (qsizetype i = 0; at < 0 && i < selected.size(); ++i) {
            if (selected.at(i).compare(name, Qt::CaseInsensitive) == 0)
                at = i;
        }
        if (at < 0) {
            at = selected.size();
            selected << name;
        }
        savedAt << int(at);
    }
    // Fixed, code-chosen fragments only: names from the kind table and the saved columns
    // (checked by sqlName), the store's fixed own columns and join; the document id is bound.
    QSqlQuery q = m_db.query(u"select %1 from %2 c%3 left join cpInfo p on p.AutoID = c.cpId "
                             "left join xlInfo x on x.AutoID = p.xlID left join cjInfo j on j.AutoID = x.cjInfoId "
                             // %4: the kind's fixed line key (sqlName); the id is bound.
                             "where c.%4 = ? order by c.AutoID"_s
                                 .arg(selected.join(u", "_s), sqlName(m_info.lineTable), ownJoin, sqlName(m_info.lineKey)),
                             {documentId});
    // The row count is not known ahead on either engine; a document rarely has more.
    lines.profiles.reserve(64);
    lines.hardware.reserve(64);
    int missing = 0;
    while (q.next()) {
        if (q.isNull(5)) {
            ++missing;
            continue;
        }
        const int lx = q.value(1).toInt();
        if (lx != toInt(ProductKind::Profile) && lx != toInt(ProductKind::Hardware))
            continue;
        const auto kind = ProductKind(lx);
        QList<DocumentLine> &grid = kind == ProductKind::Profile ? lines.profiles : lines.hardware;
        DocumentLine &line = grid.emplaceBack();
        line.id = q.value(0).toInt();
        line.cpId = q.value(2).toInt();
        line.quantity = q.value(3).toDouble();
        line.remark = q.value(4).toString();
        line.code = q.value(6).toString();
        line.name = q.value(7).toString();
        line.gg = q.value(8).toString();
        line.colour = q.value(9).toString();
        line.unit = q.value(10).toString();
        line.wall = q.value(11).toString();
        line.meterWeight = q.value(12).toDouble();
        line.series = q.value(13).toString();
        line.maker = q.value(14).toString();
        read(line, kind, q);
        QVariantList values;
        values.reserve(saved.size());
        for (int at : std::as_const(savedAt))
            values << q.value(at);
        loaded.lines.insert(line.id, values);
    }
    if (missing > 0)
        return {u"%1[%2]有%3行的产品已不存在,这些行未载入!"_s.arg(m_info.noun, number).arg(missing)};
    return {};
}

DocumentSaveResult DocumentStore::save(int documentId, const QString &number, const HeaderValues &header,
                                       const LineColumns &lineColumns, const DocumentLines &lines,
                                       const LoadedValues &loaded)
{
    // Without what it loaded, an edit would write back every value it holds.
    if (documentId > 0 && loaded.isEmpty())
        throw std::logic_error("a stored document is saved against the values it was loaded with");
    requireFits(m_info.headerTable, header.columns, header.values);
    requireFits(m_info.headerTable, header.newColumns, header.newValues);
    for (const QList<DocumentLine> *grid : {&lines.profiles, &lines.hardware}) {
        for (const DocumentLine &line : *grid)
            TextLimits::requireFits(m_info.lineTable, u"bz", line.remark);
    }
    DocumentSaveResult result;
    result.number = number;
    const QString changedElsewhere = u"%1[%2]已被其他工作站修改,请重新打开后再保存!"_s.arg(m_info.noun, number);
    Transaction tx(m_db);
    if (documentId > 0) {
        if (!lockPending(documentId, number, result))
            return result;
        result.headerId = documentId;
        lockReferences(header, lines, loaded);
        if (!saveHeader(documentId, header, loaded.header)) {
            result.refusal = changedElsewhere;
            return result;
        }
    } else {
        lockNumbering();
        lockReferences(header, lines, loaded);
        insertHeader(header, result);
    }
    const QStringList columns = lineColumnNames(lineColumns);
    // Read after the lock, so no other save can change them before this one ends.
    const QHash<int, QVariantList> stored = documentId > 0 ? storedLines(documentId, columns) : QHash<int, QVariantList>();
    if (deletedLineChangedElsewhere(lines, columns, stored, loaded)
        || !saveLines(lines.profiles, ProductKind::Profile, columns, lineColumns, stored, loaded, result)
        || !saveLines(lines.hardware, ProductKind::Hardware, columns, lineColumns, stored, loaded, result)) {
        result.refusal = changedElsewhere;
        return result;
    }
    // Names from the kind table (checked by sqlName); the ids are bound.
    const QString deleteLine =
        u"delete from %1 where AutoID = ? and %2 = ?"_s.arg(sqlName(m_info.lineTable), sqlName(m_info.lineKey));
    for (int id : lines.deletedProfileIds + lines.deletedHardwareIds)
        m_db.exec(deleteLine, {id, result.headerId});
    tx.commit();
    return result;
}

bool DocumentStore::lockPending(int documentId, const QString &number, DocumentSaveResult &result)
{
    // Guarded, and the lock of the document: one executed or deleted by another
    // workstation since it was opened changes no row, and then nothing is written.
    // A table name from the kind table (checked by sqlName); the values are bound.
    if (m_db.exec(u"update %1 set zxzt = zxzt where AutoID = ? and zxzt = ?"_s.arg(sqlName(m_info.headerTable)),
                  {documentId, ExecutionState::Pending})
        > 0)
        return true;
    result.refusal = unchangedHeader(documentId, number, m_info.editRefusal.arg(number));
    return false;
}

void DocumentStore::insertHeader(const HeaderValues &header, DocumentSaveResult &result)
{
    // %1, %2: the kind's fixed, code-chosen table and number column (checked by
    // sqlName); the number is bound.
    const QString taken =
        u"select count(*) from %1 where %2 = ?"_s.arg(sqlName(m_info.headerTable), sqlName(m_info.numberColumn));
    if (m_db.scalar(taken, {result.number}).toInt() > 0) {
        result.takenNumber = result.number;
        result.number = (DocumentNumbers(m_db).*m_info.newNumber)(QDate::currentDate());
    }
    const QStringList columns = QStringList{m_info.numberColumn} + header.newColumns + header.columns;
    QVariantList params{result.number};
    params << header.newValues << header.values;
    // Fixed names only: the kind's table and the store's columns (checked by
    // sqlName), and one placeholder per column; every value is bound.
    const QString insert = u"insert into %1 (%2) values (?%3)"_s.arg(
        sqlName(m_info.headerTable), sqlNames(columns).join(u", "_s), u", ?"_s.repeated(columns.size() - 1));
    result.headerId = m_db.insert(insert, params);
}

bool DocumentStore::deletedLineChangedElsewhere(const DocumentLines &lines, const QStringList &columns,
                                                const QHash<int, QVariantList> &stored,
                                                const LoadedValues &loaded) const
{
    // A line deleted here that another workstation changed meanwhile holds its edit;
    // one already gone is what the deletion asked for.
    const QList<std::optional<int>> decimals = lineDecimals(columns);
    for (const QList<int> *deleted : {&lines.deletedProfileIds, &lines.deletedHardwareIds}) {
        for (int id : *deleted) {
            const auto now = stored.constFind(id);
            const auto before = loaded.lines.constFind(id);
            if (now != stored.cend() && before != loaded.lines.cend() && !sameLine(*before, *now, decimals))
                return true;
        }
    }
    return false;
}

QList<std::optional<int>> DocumentStore::lineDecimals(const QStringList &columns) const
{
    QList<std::optional<int>> decimals;
    decimals.reserve(columns.size());
    for (const QString &column : columns)
        decimals << RowChanges::decimalsOf(m_info.lineTable, column);
    return decimals;
}

void DocumentStore::lockReferences(const HeaderValues &header, const DocumentLines &lines,
                                   const LoadedValues &loaded) const
{
    if (m_info.hasParty()) {
        const int party = header.values.value(header.columns.indexOf(m_info.partyColumn)).toInt();
        if (party > 0 && !RowLocks::lockOne(m_db, m_info.partyTable, party, RowLocks::Mode::KeyShare))
            throw VanishedRow(m_info.partyLabel);
    }
    QList<int> warehouses;
    for (const QString &column : {m_info.warehouseColumn, m_info.destinationColumn}) {
        const int warehouse = column.isEmpty() ? 0 : header.values.value(header.columns.indexOf(column)).toInt();
        if (warehouse > 0)
            warehouses << warehouse;
    }
    // Together, in id order, as execution and the warehouse list lock them.
    const QSet<int> warehousesFound = RowLocks::lock(m_db, u"ckInfo"_s, warehouses, RowLocks::Mode::KeyShare);
    for (int warehouse : std::as_const(warehouses)) {
        if (!warehousesFound.contains(warehouse))
            throw VanishedRow(u"仓库"_s);
    }
    // The products lines take up here: those of new lines and of lines given another one.
    QList<int> products;
    QHash<int, QString> names;
    for (const QList<DocumentLine> *grid : {&lines.profiles, &lines.hardware}) {
        for (const DocumentLine &line : *grid) {
            if (line.isEntry())
                continue;
            const auto before = loaded.lines.constFind(line.id);
            if (line.isNew() || before == loaded.lines.cend() || before->value(0).toInt() != line.cpId) {
                products << line.cpId;
                names.insert(line.cpId, line.name);
            }
        }
    }
    const QSet<int> found = RowLocks::lock(m_db, u"cpInfo"_s, products, RowLocks::Mode::KeyShare);
    for (int product : std::as_const(products)) {
        if (!found.contains(product))
            throw VanishedRow(u"产品"_s, names.value(product));
    }
}

bool DocumentStore::saveHeader(int documentId, const HeaderValues &header, const QVariantMap &loaded)
{
    const QStringList columns = sqlNames(header.columns);
    // The kind's table and the store's columns (checked by sqlName); the id is bound.
    QSqlQuery q = m_db.query(u"select %1 from %2 where AutoID = ?"_s.arg(columns.join(u", "_s),
                                                                         sqlName(m_info.headerTable)),
                             {documentId});
    if (!q.next())
        throw VanishedRow(m_info.noun);
    // Each column merges by itself, but a transfer's two warehouses are one move: changed
    // on two workstations, it is neither's.
    const QStringList warehouses{m_info.warehouseColumn, m_info.destinationColumn};
    QList<QList<int>> values;
    qsizetype move = -1;
    for (int c = 0; c < columns.size(); ++c) {
        if (!m_info.hasDestination() || !warehouses.contains(header.columns.at(c))) {
            values.append(QList<int>{c});
        } else if (move < 0) {
            move = values.size();
            values.append(QList<int>{c});
        } else {
            values[move].append(c);
        }
    }
    QStringList set;
    QVariantList params;
    for (const QList<int> &value : std::as_const(values)) {
        const auto allSame = [&](const auto &left, const auto &right) {
            return std::all_of(value.cbegin(), value.cend(), [&](int c) {
                return RowChanges::same(m_info.headerTable, header.columns.at(c), left(c), right(c));
            });
        };
        const auto before = [&](int c) { return loaded.value(header.columns.at(c)); };
        const auto now = [&](int c) { return q.value(c); };
        const auto written = [&](int c) { return header.values.at(c); };
        // Left as it was loaded, or stored as this window has it: whatever is stored now stays.
        if (allSame(before, written) || allSame(now, written))
            continue;
        if (!allSame(before, now))
            return false;
        for (int c : value) {
            if (!RowChanges::same(m_info.headerTable, header.columns.at(c), now(c), written(c))) {
                set << columns.at(c) + u" = ?"_s;
                params << written(c);
            }
        }
    }
    if (set.isEmpty())
        return true;
    params << documentId;
    // The same fixed names; every value is bound.
    m_db.exec(u"update %1 set %2 where AutoID = ?"_s.arg(sqlName(m_info.headerTable), set.join(u", "_s)), params);
    return true;
}

QHash<int, QVariantList> DocumentStore::storedLines(int documentId, const QStringList &columns) const
{
    // The kind's and the store's fixed names (checked by sqlName); the id is bound.
    QSqlQuery q = m_db.query(u"select AutoID, %1 from %2 where %3 = ?"_s.arg(
                                 columns.join(u", "_s), sqlName(m_info.lineTable), sqlName(m_info.lineKey)),
                             {documentId});
    QHash<int, QVariantList> stored;
    while (q.next()) {
        QVariantList values;
        values.reserve(columns.size());
        for (qsizetype c = 0; c < columns.size(); ++c)
            values << q.value(int(c) + 1);
        stored.insert(q.value(0).toInt(), values);
    }
    return stored;
}

bool DocumentStore::saveLines(const QList<DocumentLine> &grid, ProductKind kind, const QStringList &columns,
                              const LineColumns &lineColumns, const QHash<int, QVariantList> &stored,
                              const LoadedValues &loaded, DocumentSaveResult &result)
{
    QList<int> &ids = kind == ProductKind::Profile ? result.profileIds : result.hardwareIds;
    const QString table = sqlName(m_info.lineTable);
    const QString key = sqlName(m_info.lineKey);
    // The kind's and the store's fixed names, checked above; every value is bound.
    const QString insert = u"insert into %1 (%2, %3, lx) values (?%4, ?, ?)"_s.arg(
        table, columns.join(u", "_s), key, u", ?"_s.repeated(columns.size() - 1));
    const QString lineName = u"%1[%2]的一行明细"_s.arg(m_info.noun, result.number);
    const QList<std::optional<int>> decimals = lineDecimals(columns);
    // The update of each set of changed columns, by the bits of their positions.
    Q_ASSERT(columns.size() <= 32);
    QHash<quint32, QString> updates;
    for (const DocumentLine &line : grid) {
        if (line.isEntry()) {
            ids << 0;
            continue;
        }
        QVariantList params{line.cpId, line.quantity, line.remark};
        params << lineColumns.values(line, kind);
        if (line.isNew()) {
            params << result.headerId << toInt(kind);
            ids << m_db.insert(insert, params);
            continue;
        }
        ids << line.id;
        const auto before = loaded.lines.constFind(line.id);
        const auto changedHere = [&](const QVariantList &from) {
            for (qsizetype c = 0; c < columns.size(); ++c) {
                if (!RowChanges::same(from.at(c), params.at(c), decimals.at(c)))
                    return true;
            }
            return false;
        };
        const bool edited = before == loaded.lines.cend() || changedHere(*before);
        const auto now = stored.constFind(line.id);
        if (now == stored.cend()) {
            // Another workstation deleted the line: an edit of it would be lost.
            if (edited)
                VanishedRow::unlessChanged(0, lineName);
            continue;
        }
        // Left as it was loaded: what another workstation saved stays.
        if (!edited)
            continue;
        // Only what changed is written: a product left as it was keeps its index entry.
        quint32 changed = 0;
        QVariantList values;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (!RowChanges::same(now->at(c), params.at(c), decimals.at(c))) {
                changed |= 1u << c;
                values << params.at(c);
            }
        }
        if (changed == 0)
            continue;
        if (before != loaded.lines.cend() && !sameLine(*before, *now, decimals))
            return false;
        QString &update = updates[changed];
        if (update.isEmpty()) {
            QStringList set;
            for (qsizetype c = 0; c < columns.size(); ++c) {
                if (changed & (1u << c))
                    set << columns.at(c);
            }
            // The same fixed names; every value is bound.
            update = u"update %1 set %2 = ? where AutoID = ? and %3 = ?"_s.arg(table, set.join(u" = ?, "_s), key);
        }
        values << line.id << result.headerId;
        VanishedRow::unlessChanged(m_db.exec(update, values), lineName);
    }
    return true;
}

QString DocumentStore::remove(int documentId, const QString &number)
{
    Transaction tx(m_db);
    // Only a document still unexecuted now goes; the list's copy of the state may be old.
    // A table name from the kind table (checked by sqlName); the values are bound.
    const int removed = m_db.exec(u"delete from %1 where AutoID = ? and zxzt = ?"_s.arg(sqlName(m_info.headerTable)),
                                  {documentId, ExecutionState::Pending});
    if (removed == 0)
        return unchangedHeader(documentId, number, u"此单号[%1]已执行,无法进行删除!"_s.arg(number));
    // Names from the kind table (checked by sqlName); the id is bound.
    m_db.exec(u"delete from %1 where %2 = ?"_s.arg(sqlName(m_info.lineTable), sqlName(m_info.lineKey)), {documentId});
    tx.commit();
    return {};
}

void DocumentStore::lockNumbering()
{
    if (m_db.engine() == Engine::PostgreSQL) {
        // One fixed key per document kind, the same in every process; held until the
        // transaction ends.
        const qint64 key = 0x706c6472'0000LL + m_info.numberingKey;
        m_db.query(u"select pg_advisory_xact_lock(cast(? as bigint))"_s, {key});
    } else {
        // A write as the first statement takes SQLite's write lock for the whole
        // transaction; a second workstation waits on the busy timeout.
        // A table name from the kind table (checked by sqlName).
        m_db.exec(u"update %1 set AutoID = AutoID where 1 = 0"_s.arg(sqlName(m_info.headerTable)));
    }
}

QString DocumentStore::unchangedHeader(int documentId, const QString &number, const QString &refusal) const
{
    // A table name from the kind table (checked by sqlName); the id is bound.
    if (!m_db.scalar(u"select zxzt from %1 where AutoID = ?"_s.arg(sqlName(m_info.headerTable)), {documentId})
             .isValid())
        throw VanishedRow(m_info.noun, number);
    return refusal;
}
