/*
 * Writes a DataTable to an xlsx file: captions go in the second sheet row and data starts in the
 * third, each cell written by its column's kind. Number and Text columns are read straight from
 * the table; other kinds go through their QVariant, as a number, a date cell or formatted text.
 * Null cells and Empty columns leave the cell unwritten. The result is the writer's save error,
 * empty on success.
 */
#include "DataSetExport.h"

#include "DataTable.h"
#include "DisplayFormat.h"
#include "XlsxWriter.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

QString ExportDataSetToExcel(const DataTable &data, const QString &fileName, QStringList *warnings)
{
    XlsxWriter writer(fileName);
    // Row 1 stays empty: the sheets users know carry their captions in row 2.
    const int labelRow = 1;
    for (int column = 0; column < data.columnCount(); ++column)
        writer.writeText(labelRow, column, data.labels().at(column));
    // Kinds are looked up once per column, not once per cell.
    QList<DataTable::Kind> kinds;
    for (int column = 0; column < data.columnCount(); ++column)
        kinds << data.kind(column);
    // The writer keeps one row in memory: rows go in order.
    for (int row = 0; row < data.rowCount(); ++row) {
        // Table row 0 lands on sheet row index 2, the third row, directly under the captions.
        const int sheetRow = labelRow + 1 + row;
        for (int column = 0; column < data.columnCount(); ++column) {
            const DataTable::Kind kind = kinds.at(column);
            if (kind == DataTable::Kind::Empty || data.isNull(row, column))
                continue;
            if (kind == DataTable::Kind::Number) {
                writer.writeNumber(sheetRow, column, data.number(row, column));
                continue;
            }
            if (kind == DataTable::Kind::Text) {
                writer.writeText(sheetRow, column, data.text(data.textIndex(row, column)));
                continue;
            }
            // Columns of any other kind are decided per cell from the stored value.
            const QVariant value = data.value(row, column);
            if (DisplayFormat::isNumeric(value))
                writer.writeNumber(sheetRow, column, value.toDouble());
            else if (!writeDateCell(writer, sheetRow, column, value))
                writer.writeText(sheetRow, column, DisplayFormat::text(value));
        }
    }
    const QString error = writer.save();
    // Warnings are appended only after a successful save; on failure the caller gets only the
    // error.
    if (error.isEmpty() && warnings)
        *warnings << writer.warnings();
    return error;
}

bool writeDateCell(XlsxWriter &writer, int row, int column, const QVariant &value)
{
    QDateTime dateTime;
    if (value.typeId() == QMetaType::QDate)
        dateTime = QDateTime(value.toDate(), QTime(0, 0));
    else if (value.typeId() == QMetaType::QDateTime)
        dateTime = value.toDateTime();
    else
        return false;
    writer.writeDateTime(row, column, dateTime,
                         dateTime.time() == QTime(0, 0) ? u"yyyy-mm-dd"_s : u"yyyy-mm-dd hh:mm:ss"_s);
    return true;
}
