#include "DocumentList.h"

#include "Db.h"
#include "Dialect.h"
#include "DocumentStates.h"
#include "DocumentStore.h"

using namespace Qt::StringLiterals;

DocumentListFilter DocumentListFilter::defaultFor(DocumentKind kind, const QDate &today)
{
    DocumentListFilter filter;
    filter.state = ExecutionState::Pending;
    if (DocumentKindInfo::of(kind).listsByMonth) {
        filter.from = QDate(today.year(), today.month(), 1);
        filter.to = filter.from->addMonths(1).addDays(-1);
        filter.newestFirst = true;
    }
    return filter;
}

DocumentList::DocumentList(Db &db, DocumentKind kind)
    : m_db(db)
    , m_kind(kind)
{
}

DataTable DocumentList::load(const DocumentListFilter &filter) const
{
    // The kind's list statement and column names are fixed text from DocumentKindInfo;
    // every filter value is bound.
    const DocumentKindInfo &k = DocumentKindInfo::of(m_kind);
    QString sql = k.listSelect;
    QVariantList params;
    auto add = [&](const QString &column, const std::optional<int> &value) {
        if (value) {
            // %1: a fixed, code-chosen column of the kind (checked by sqlName); the value is bound.
            sql += u" and m.%1 = ?"_s.arg(sqlName(column));
            params << *value;
        }
    };
    if (filter.from && filter.to) {
        const DayRange range = DayRange::of(*filter.from, *filter.to);
        // %1: the kind's fixed, code-chosen date column (checked by sqlName); the range is bound.
        sql += u" and m.%1 >= ? and m.%1 < ?"_s.arg(sqlName(k.dateColumn));
        params << range.begin << range.end;
    }
    if (k.hasParty())
        add(k.partyColumn, filter.partyId);
    // A transfer has a warehouse at either end; the others one.
    add(k.warehouseColumn, k.hasDestination() ? filter.sourceWarehouseId : filter.warehouseId);
    if (filter.state) {
        sql += u" and m.zxzt = ?"_s;
        params << *filter.state;
    }
    if (filter.operatorName) {
        // %1: the kind's fixed, code-chosen operator column (checked by sqlName); the name is bound.
        sql += u" and m.%1 = ?"_s.arg(sqlName(k.operatorColumn));
        params << *filter.operatorName;
    }
    if (filter.returnsOnly && k.hasReturns())
        sql += u" and m.isth = 1"_s;
    if (k.hasDestination())
        add(k.destinationColumn, filter.destinationWarehouseId);
    // %1: the kind's fixed, code-chosen date column (checked by sqlName).
    sql += filter.newestFirst ? u" order by m.%1 desc, m.AutoID desc"_s.arg(sqlName(k.dateColumn))
                              : u" order by m.AutoID"_s;
    QSqlQuery q = m_db.queryPlannedForValues(sql, params);
    DataTable table = DataTable::fromQuery(q);
    // SQLite gives dates as text; the grid shows them as dates either way.
    for (int r = 0; r < table.rowCount(); ++r)
        table.setValue(r, 2, dbDateTime(table.value(r, 2)));
    for (int c = 0; c < k.listLabels.size() && c < table.columnCount(); ++c)
        table.setLabel(c, k.listLabels[c]);
    return table;
}

QString DocumentList::remove(int documentId, const QString &number)
{
    return DocumentStore(m_db, m_kind).remove(documentId, number);
}

DataTable DocumentList::printHeader(int documentId) const
{
    const DocumentKindInfo &k = DocumentKindInfo::of(m_kind);
    QSqlQuery q = m_db.query(k.printHeaderSelect, {documentId});
    const DataTable header = DataTable::fromQuery(q);
    // The slip shows the total the editor shows: lines, rate and freight.
    DataTable withTotal(header.fields() + QStringList{u"总金额"_s});
    const DataTable lines = printLines(documentId);
    const int date = header.columnOf(k.printDateField);
    for (int r = 0; r < header.rowCount(); ++r) {
        QVariantList row = header.row(r);
        // SQLite gives dates as text; printed, they read alike on both engines.
        if (!row[date].isNull())
            row[date] = dbDateTime(row[date]);
        const auto number = [&](const QString &field) { return row.value(header.columnOf(field)).toDouble(); };
        double total = 0;
        if (k.printTotal) {
            total = k.printTotal(lineValues(lines), number(u"包装损耗率"_s), number(u"运费"_s));
        } else {
            for (int r = 0; r < lines.rowCount(); ++r)
                total += lines.value(r, u"je"_s).toDouble();
        }
        row << total;
        withTotal.appendRow(row);
    }
    return withTotal;
}

DataTable DocumentList::printLines(int documentId) const
{
    const DocumentKindInfo &k = DocumentKindInfo::of(m_kind);
    // Fixed, code-chosen fragments only: %1, %2 the kind's line table and key (checked
    // by sqlName), %3, %4 the kind's added columns and join, fixed text of
    // DocumentKindInfo; the document id is bound.
    QSqlQuery q = m_db.query(u"select %1.*, cpInfo.*, xlInfo.*, cjInfo.*%3 from %1%4, cpInfo, xlInfo, cjInfo "
                             // %1, %2: the fixed names above, never a value.
                             "where %1.cpId = cpInfo.AutoID and cpInfo.xlID = xlInfo.AutoID "
                             // The same fixed names; the document id is bound.
                             "and xlInfo.cjInfoId = cjInfo.AutoID and %1.%2 = ? order by %1.AutoID"_s
                                 .arg(sqlName(k.lineTable), sqlName(k.lineKey), k.printLineColumns, k.printLineJoin),
                             {documentId});
    DataTable lines = DataTable::fromQuery(q);
    if (!k.lineAmount)
        return lines;
    DataTable withAmounts(lines.fields() + QStringList{u"je"_s});
    const QList<LineValues> values = lineValues(lines);
    for (int r = 0; r < lines.rowCount(); ++r)
        withAmounts.appendRow(lines.row(r) + QVariantList{k.lineAmount(values.at(r))});
    return withAmounts;
}

QList<LineValues> DocumentList::lineValues(const DataTable &lines) const
{
    const DocumentKindInfo &k = DocumentKindInfo::of(m_kind);
    QList<LineValues> values;
    values.reserve(lines.rowCount());
    for (int r = 0; r < lines.rowCount(); ++r) {
        LineValues line;
        line.kind = lines.value(r, u"lx"_s).toInt();
        line.price = lines.value(r, u"dj"_s).toDouble();
        line.quantity = lines.value(r, k.quantityColumn).toDouble();
        line.actualWeight = lines.value(r, u"sjzl"_s).toDouble();
        line.lossRate = k.rateColumn.isEmpty() ? 0 : lines.value(r, k.rateColumn).toDouble();
        values << line;
    }
    return values;
}
