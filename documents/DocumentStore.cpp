#include "DocumentStore.h"

#include "Db.h"
#include "DocumentStates.h"
#include "TextLimits.h"
#include "Transaction.h"
#include "VanishedRow.h"

#include <QSqlRecord>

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

RowReader DocumentStore::loadHeader(const QString &sql, int documentId) const
{
    QSqlQuery q = m_db.query(sql, {documentId});
    if (!q.next())
        throw VanishedRow(m_info.noun);
    return RowReader(std::move(q));
}

QStringList DocumentStore::loadLines(int documentId, const QString &number, const QString &ownColumns,
                                     DocumentLines &lines, const LineReader &read, const QString &ownJoin) const
{
    // Names from the kind table (checked by sqlName) and the store's fixed column list
    // and join; the id is bound.
    QSqlQuery q = m_db.query(u"select c.AutoID, c.lx, c.cpId, c.%1, c.bz, p.AutoID, p.xcdm, p.pm, p.gg, p.ys, p.dw, "
                             "p.bh, p.mz, x.xlmc, j.cjmc, %2 from %3 c%4 left join cpInfo p on p.AutoID = c.cpId "
                             "left join xlInfo x on x.AutoID = p.xlID left join cjInfo j on j.AutoID = x.cjInfoId "
                             // %5: the kind's line key, a fixed name; the id is bound.
                             "where c.%5 = ? order by c.AutoID"_s
                                 .arg(sqlName(m_info.quantityColumn), ownColumns, sqlName(m_info.lineTable), ownJoin,
                                      sqlName(m_info.lineKey)),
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
    }
    if (missing > 0)
        return {u"%1[%2]有%3行的产品已不存在,这些行未载入!"_s.arg(m_info.noun, number).arg(missing)};
    return {};
}

DocumentSaveResult DocumentStore::save(int documentId, const QString &number, const HeaderValues &header,
                                       const LineColumns &lineColumns, const DocumentLines &lines)
{
    const auto requireFits = [](const QString &table, const QStringList &columns, const QVariantList &values) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (values.value(i).typeId() == QMetaType::QString)
                TextLimits::requireFits(table, columns.at(i), values.at(i).toString());
        }
    };
    requireFits(m_info.headerTable, header.columns, header.values);
    requireFits(m_info.headerTable, header.newColumns, header.newValues);
    for (const QList<DocumentLine> *grid : {&lines.profiles, &lines.hardware}) {
        for (const DocumentLine &line : *grid)
            TextLimits::requireFits(m_info.lineTable, u"bz", line.remark);
    }
    DocumentSaveResult result;
    Transaction tx(m_db);
    if (documentId > 0) {
        // Guarded: a document executed or deleted by another workstation since it was
        // opened changes no row, and then nothing is written.
        QVariantList params = header.values;
        params << documentId << ExecutionState::Pending;
        // Fixed names only: the kind's table and the store's columns (checked by
        // sqlName); every value is bound.
        const int changed = m_db.exec(u"update %1 set %2 = ? where AutoID = ? and zxzt = ?"_s.arg(
                                          sqlName(m_info.headerTable), sqlNames(header.columns).join(u" = ?, "_s)),
                                      params);
        if (changed == 0) {
            result.refusal = unchangedHeader(documentId, number, m_info.editRefusal.arg(number));
            return result;
        }
        result.headerId = documentId;
        result.number = number;
    } else {
        lockNumbering();
        result.number = number;
        const QString taken =
            // %1, %2: the kind's fixed table and number column (checked by sqlName); the number is bound.
            u"select count(*) from %1 where %2 = ?"_s.arg(sqlName(m_info.headerTable), sqlName(m_info.numberColumn));
        if (m_db.scalar(taken, {number}).toInt() > 0) {
            result.takenNumber = number;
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
    const QStringList columns =
        sqlNames(QStringList{u"cpId"_s, m_info.quantityColumn, u"bz"_s} + lineColumns.columns);
    // Read after the guarded update, so no other save can change them before this one ends.
    const QHash<int, QVariantList> stored = documentId > 0 ? storedLines(documentId, columns) : QHash<int, QVariantList>();
    saveLines(lines.profiles, ProductKind::Profile, columns, lineColumns, stored, result);
    // A line already gone is what the deletion asked for; only an edit of one would be lost.
    // Names from the kind table (checked by sqlName); the ids are bound.
    const QString deleteLine =
        u"delete from %1 where AutoID = ? and %2 = ?"_s.arg(sqlName(m_info.lineTable), sqlName(m_info.lineKey));
    for (int id : lines.deletedProfileIds)
        m_db.exec(deleteLine, {id, result.headerId});
    saveLines(lines.hardware, ProductKind::Hardware, columns, lineColumns, stored, result);
    for (int id : lines.deletedHardwareIds)
        m_db.exec(deleteLine, {id, result.headerId});
    tx.commit();
    return result;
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

namespace {

// Whether a stored value already is what a save would write. Unsure means no: a
// needless write costs time, a skipped one would lose an edit.
bool alreadyStored(const QVariant &stored, const QVariant &value)
{
    const auto number = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            return true;
        default:
            return false;
        }
    };
    // An empty text reads back the same whether it was stored as NULL or as ''.
    if (value.typeId() == QMetaType::QString)
        return (stored.isNull() || stored.typeId() == QMetaType::QString) && stored.toString() == value.toString();
    if (stored.isNull() || !value.isValid() || value.isNull())
        return stored.isNull() && (!value.isValid() || value.isNull());
    return number(stored) && number(value) && stored.toDouble() == value.toDouble();
}

} // namespace

void DocumentStore::saveLines(const QList<DocumentLine> &grid, ProductKind kind, const QStringList &columns,
                              const LineColumns &lineColumns, const QHash<int, QVariantList> &stored,
                              DocumentSaveResult &result)
{
    QList<int> &ids = kind == ProductKind::Profile ? result.profileIds : result.hardwareIds;
    const QString table = sqlName(m_info.lineTable);
    const QString key = sqlName(m_info.lineKey);
    // The kind's and the store's fixed names, checked above; every value is bound.
    const QString insert = u"insert into %1 (%2, %3, lx) values (?%4, ?, ?)"_s.arg(
        table, columns.join(u", "_s), key, u", ?"_s.repeated(columns.size() - 1));
    const QString lineName = u"%1[%2]的一行明细"_s.arg(m_info.noun, result.number);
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
        const auto now = stored.constFind(line.id);
        // A line another workstation deleted is not in the document any more.
        if (now == stored.cend())
            VanishedRow::unlessChanged(0, lineName);
        // Only what changed is written: a product left as it was keeps its index entry.
        quint32 changed = 0;
        QVariantList values;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (!alreadyStored(now->at(c), params.at(c))) {
                changed |= 1u << c;
                values << params.at(c);
            }
        }
        if (changed != 0) {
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
        ids << line.id;
    }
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
