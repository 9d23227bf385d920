#include "StockSheet.h"

#include "DataTable.h"
#include "Db.h"
#include "NumberInput.h"
#include "ProductKind.h"
#include "StockPosting.h"
#include "Transaction.h"
#include "WorkbookReader.h"
#include "XlsxWriter.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

namespace F = StockListFields;

enum class CellKind { Text, Number, Money, Id };

struct SheetColumn
{
    const char *field;
    QString title;
    CellKind kind;
};

const QString idTitle = u"AutoID"_s;
const QString quantityTitle = u"库存数量"_s;
const QString weightTitle = u"实际重量"_s;

// The id first, then the columns in the order the window shows them; a grouped row
// belongs to no warehouse and has no stock-row id, so its id cells stay blank.
QList<SheetColumn> sheetLayout(bool profiles, bool grouped)
{
    QList<SheetColumn> columns{
        {F::kcid, idTitle, CellKind::Id},          {F::xh, u"序号"_s, CellKind::Number},
        {F::ys, u"表面及颜色"_s, CellKind::Text},   {F::xcdm, u"代码"_s, CellKind::Text},
        {F::pm, profiles ? u"型材"_s : u"五金"_s, CellKind::Text},
        {F::gg, u"规格"_s, CellKind::Text},         {F::dw, u"单位"_s, CellKind::Text},
    };
    if (profiles) {
        columns << SheetColumn{F::bh, u"壁厚"_s, CellKind::Text} << SheetColumn{F::xccd, u"型材长度"_s, CellKind::Number}
                << SheetColumn{F::sl, quantityTitle, CellKind::Number}
                << SheetColumn{F::mz, u"理论米重"_s, CellKind::Number}
                << SheetColumn{F::zl, u"理论重量"_s, CellKind::Number};
    } else {
        columns << SheetColumn{F::sl, quantityTitle, CellKind::Number} << SheetColumn{F::dj, u"单价"_s, CellKind::Money}
                << SheetColumn{F::je, u"金额"_s, CellKind::Money};
    }
    columns << SheetColumn{F::zzl, weightTitle, CellKind::Number};
    if (!grouped)
        columns << SheetColumn{F::ckmc, u"仓库"_s, CellKind::Text};
    columns << SheetColumn{F::xlmc, u"系列"_s, CellKind::Text} << SheetColumn{F::cjmc, u"厂家"_s, CellKind::Text};
    return columns;
}

bool isBlank(const QVariant &value)
{
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

void writeCell(XlsxWriter &writer, int row, int column, CellKind kind, const QVariant &value)
{
    if (kind == CellKind::Text) {
        if (!isBlank(value))
            writer.writeText(row, column, value.toString());
        return;
    }
    if (isBlank(value)) {
        // The grid shows an empty figure as 0; an empty id is a grouped row's.
        if (kind != CellKind::Id)
            writer.writeNumber(row, column, 0, kind == CellKind::Money ? u"0.00"_s : QString());
        return;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        writer.writeText(row, column, value.toString());
    else
        writer.writeNumber(row, column, number, kind == CellKind::Money ? u"0.00"_s : QString());
}

struct SheetRow
{
    int sheetRow = 0;
    int id = 0;
    double quantity = 0;
    double weight = 0;
};

const QString nothingImported = u"没有导入任何数据。"_s;

QString rowRefusal(int sheetRow, const QString &reason)
{
    return u"第%1行：%2。"_s.arg(sheetRow).arg(reason) + nothingImported;
}

// Our own export carries its titles in row 1; there the chosen columns must be the
// id, quantity and weight columns, or a hardware sheet read with the profile columns
// would take the amount for the quantity.
QString checkOwnHeader(const WorkbookReader &reader, const StockImportParams &params)
{
    const QString name = reader.text(1, 5).trimmed();
    const bool ownExport = reader.text(1, 1).trimmed() == idTitle && reader.text(1, 2).trimmed() == u"序号"_s
                           && (name == u"型材"_s || name == u"五金"_s);
    if (!ownExport)
        return {};
    const QList<QPair<int, QString>> expected{
        {params.idColumn, idTitle}, {params.quantityColumn, quantityTitle}, {params.weightColumn, weightTitle}};
    for (const auto &[column, title] : expected) {
        const QString found = reader.text(1, column).trimmed();
        if (found != title)
            return rowRefusal(1, u"第%1列的标题是“%2”，不是“%3”，所选的列与这份导出的表不符"_s.arg(column).arg(found, title));
    }
    return {};
}

// Reads the rows from firstRow on, at most lastRow of them (a count), up to the first blank id.
QString readRows(const WorkbookReader &reader, const StockImportParams &params, QList<SheetRow> &rows)
{
    for (int n = 0, r = params.firstRow; n < params.lastRow; ++n, ++r) {
        const QString idText = reader.text(r, params.idColumn).trimmed();
        if (idText.isEmpty())
            break;
        const std::optional<double> id = reader.number(r, params.idColumn);
        if (!id || *id != std::floor(*id) || *id < 1 || *id > std::numeric_limits<int>::max())
            return rowRefusal(r, u"ID“%1”不是库存记录的编号"_s.arg(idText));
        QString refusal;
        const auto number = [&](int column, const QString &name) {
            return NumberInput::cell(reader, r, column, name, &refusal, std::nullopt);
        };
        const std::optional<double> quantity = number(params.quantityColumn, quantityTitle);
        if (!quantity)
            return refusal + nothingImported;
        const std::optional<double> weight = number(params.weightColumn, weightTitle);
        if (!weight)
            return refusal + nothingImported;
        rows << SheetRow{r, int(*id), *quantity, *weight};
    }
    return {};
}

// Ids per statement on SQLite: far below its limit on bound values.
constexpr qsizetype idChunk = 500;

// What a stock row holds before the count: quantity, weight (empty as 0) and value, and
// whether it is a profile (valued by weight) or hardware (by piece).
struct Held
{
    double quantity = 0;
    double weight = 0;
    double value = 0;
    bool profile = true;
};

// The rows among these that exist, by id, locked until the transaction ends (on SQLite
// the transaction already holds the write lock), so that none is deleted or changed
// between this read and the write.
QHash<int, Held> lockExisting(const Db &db, const QList<SheetRow> &rows)
{
    QHash<int, Held> found;
    const auto read = [&found](QSqlQuery &q) {
        while (q.next())
            found.insert(q.value(0).toInt(), {q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                                              q.value(4).toInt() != toInt(ProductKind::Hardware)});
    };
    const QString columns = u"select s.AutoID, s.sl, s.zzl, s.je, p.xl from kcInfo s "
                            "left join cpInfo p on p.AutoID = s.cpId "_s;
    if (db.engine() == Engine::PostgreSQL) {
        QStringList ids;
        ids.reserve(rows.size());
        for (const SheetRow &row : rows)
            ids << QString::number(row.id);
        QSqlQuery q = db.query(columns + u"where s.AutoID = any(?::int4[]) order by s.AutoID for update of s"_s,
                               {u'{' + ids.join(u',') + u'}'});
        read(q);
        return found;
    }
    for (qsizetype start = 0; start < rows.size(); start += idChunk) {
        const qsizetype end = std::min(start + idChunk, rows.size());
        QVariantList params;
        for (qsizetype i = start; i < end; ++i)
            params << rows.at(i).id;
        QStringList marks(params.size(), u"?"_s);
        QSqlQuery q = db.query(columns + u"where s.AutoID in ("_s + marks.join(u',') + u')', params);
        read(q);
    }
    return found;
}

// Each stock row once, at the last values the sheet gives it, revalued from what it
// held as a recount is (StockPosting::recountedValue).
void writeRows(const Db &db, const QList<SheetRow> &rows, const QMap<int, qsizetype> &last,
               const QHash<int, Held> &existing)
{
    QList<double> ids, quantities, weights, values;
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        const Held before = existing.value(it.key());
        const SheetRow &row = rows.at(it.value());
        ids << row.id;
        quantities << row.quantity;
        // Counted empty, a row holds no weight whatever the sheet says.
        weights << (row.quantity == 0 ? 0.0 : row.weight);
        values << StockPosting::recountedValue(before.value, before.profile, before.quantity, before.weight,
                                               row.quantity, row.weight);
    }
    if (db.engine() != Engine::PostgreSQL) {
        for (qsizetype i = 0; i < ids.size(); ++i)
            db.exec(u"update kcInfo set sl = ?, zzl = ?, je = ? where AutoID = ?"_s,
                    {quantities.at(i), weights.at(i), values.at(i), int(ids.at(i))});
        return;
    }
    // One statement instead of a round trip per row.
    db.exec(u"update kcInfo set sl = v.sl, zzl = v.zzl, je = v.je "
            "from unnest(?::int4[], ?::float8[], ?::float8[], ?::float8[]) as v(id, sl, zzl, je) "
            "where kcInfo.AutoID = v.id"_s,
            {Dialect::arrayLiteral(ids), Dialect::arrayLiteral(quantities), Dialect::arrayLiteral(weights),
             Dialect::arrayLiteral(values)});
}

} // namespace

namespace StockSheet {

QString exportRows(const QString &fileName, bool profiles, bool grouped, const DataTable &rows)
{
    const QList<SheetColumn> columns = sheetLayout(profiles, grouped);
    QList<int> sources;
    for (const SheetColumn &column : columns)
        sources << rows.columnOf(QString::fromLatin1(column.field));

    XlsxWriter writer(fileName);
    for (int c = 0; c < columns.size(); ++c)
        writer.writeText(0, c, columns.at(c).title);
    for (int r = 0; r < rows.rowCount(); ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            const int source = sources.at(c);
            // A table without running numbers still gets them.
            const QVariant value = source >= 0 ? rows.value(r, source)
                                   : qstrcmp(columns.at(c).field, F::xh) == 0 ? QVariant(r + 1)
                                                                   : QVariant();
            writeCell(writer, r + 1, c, columns.at(c).kind, value);
        }
    }
    return writer.save();
}

StockImportResult importRows(Db &db, const StockImportParams &params)
{
    const QString file = params.file.trimmed();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return {u"文件不存在：%1"_s.arg(file), 0};
    // Row 1 for the titles of our own export; the rows end at the first blank id.
    WorkbookReader::Range range;
    range.lastRow = int(std::clamp<qint64>(qint64(params.firstRow) + params.lastRow - 1, 1, WorkbookReader::maxRow));
    range.columns = {1, 2, 5, params.idColumn, params.quantityColumn, params.weightColumn};
    range.stopColumn = params.idColumn;
    range.stopFrom = params.firstRow;
    WorkbookReader reader;
    if (const QString error = reader.open(file, WorkbookReader::Sheet::First, range); !error.isEmpty())
        return {error, 0};
    if (const QString refusal = checkOwnHeader(reader, params); !refusal.isEmpty())
        return {refusal, 0};
    QList<SheetRow> rows;
    if (const QString refusal = readRows(reader, params, rows); !refusal.isEmpty())
        return {refusal, 0};

    Transaction tx(db);
    const QHash<int, Held> existing = lockExisting(db, rows);
    // A row listed twice is recounted once, from what it held to its last values.
    QMap<int, qsizetype> last;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const SheetRow &row = rows.at(i);
        if (!existing.contains(row.id))
            return {rowRefusal(row.sheetRow, u"没有ID为%1的库存记录"_s.arg(row.id)), 0};
        last.insert(row.id, i);
    }
    writeRows(db, rows, last, existing);
    // No statistics are gathered again: a count adds no row and changes no indexed
    // column, and on a server they would cost as much as the rest of the import.
    tx.commit();
    return {{}, int(rows.size())};
}

}
