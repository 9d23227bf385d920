#include "DataSetExport.h"

#include "DataTable.h"
#include "DisplayFormat.h"
#include "XlsxWriter.h"

QString ExportDataSetToExcel(const DataTable &data, const QString &fileName)
{
    XlsxWriter writer(fileName);
    // Row 1 stays empty: the sheets users know carry their captions in row 2.
    const int labelRow = 1;
    for (int column = 0; column < data.columnCount(); ++column)
        writer.writeText(labelRow, column, data.labels().at(column));
    for (int row = 0; row < data.rowCount(); ++row) {
        for (int column = 0; column < data.columnCount(); ++column) {
            const QVariant value = data.value(row, column);
            if (value.isNull())
                continue;
            if (DisplayFormat::isNumeric(value))
                writer.writeNumber(labelRow + 1 + row, column, value.toDouble());
            else
                writer.writeText(labelRow + 1 + row, column, DisplayFormat::text(value));
        }
    }
    return writer.save();
}
