/*
 * Exports a DataGrid to an .xlsx workbook through XlsxWriter and tells the user the outcome.
 * ExportGridToExcel asks for a name, forces the .xlsx suffix, runs writeGridToExcel while a
 * progress scope is held, then shows the error or the writer's warnings. writeGridToExcel puts the
 * titles of the visible columns in sheet row 0, one sheet row per export row below, and the footer
 * after the last row.
 */
#include "GridExport.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DataSetExport.h"
#include "DisplayFormat.h"
#include "Messages.h"
#include "Progress.h"
#include "XlsxWriter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

QString xlsxFileName(const QString &chosen)
{
    const QFileInfo info(chosen);
    const QString suffix = info.suffix();
    // Only the last suffix is replaced: "report.csv" becomes "report.xlsx", "report" gets ".xlsx"
    // and "report.xlsx" stays as it is.
    const QString base = suffix.isEmpty() ? chosen : chosen.left(chosen.size() - suffix.size() - 1);
    return base + u".xlsx"_s;
}

QString writeGridToExcel(const DataGrid &grid, const QString &fileName, QStringList *warnings)
{
    const QAbstractItemModel *model = grid.model();
    const QList<int> columns = grid.visibleColumns();
    XlsxWriter writer(fileName);
    for (int c = 0; c < columns.size(); ++c)
        writer.writeText(0, c, model->headerData(columns.at(c), Qt::Horizontal).toString());
    // Shared with writeCell and advanced after each row, so the footer lands below the last row.
    int sheetRow = 1;
    // Numeric values, and values that read as numbers in a column with a pattern, become number
    // cells; otherwise a date cell is tried, then the shown text. Footer cells pass no index, so a
    // footer value that is neither number nor date writes nothing.
    auto writeCell = [&](int column, const QVariant &value, const QString &pattern, const QModelIndex &shownAt) {
        double number = 0;
        if ((DisplayFormat::isNumeric(value) || !pattern.isEmpty()) && DisplayFormat::toNumber(value, &number)) {
            writer.writeNumber(sheetRow, column, number, pattern);
        } else if (!writeDateCell(writer, sheetRow, column, value) && shownAt.isValid()) {
            const QString shown = shownAt.data().toString();
            if (!shown.isEmpty())
                writer.writeText(sheetRow, column, shown);
        }
    };
    for (int row : grid.exportViewRows()) {
        for (int c = 0; c < columns.size(); ++c) {
            const QModelIndex index = model->index(row, columns.at(c));
            // The edit role gives the raw value; the shown text is only the fallback for values
            // that are neither numbers nor dates.
            writeCell(c, index.data(Qt::EditRole), grid.columnFormat(columns.at(c)), index);
        }
        ++sheetRow;
    }
    if (grid.hasFooter()) {
        for (int c = 0; c < columns.size(); ++c)
            writeCell(c, grid.footerValue(columns.at(c)), grid.footerFormat(columns.at(c)), {});
    }
    const QString error = writer.save();
    // Warnings are passed on only when the file was saved.
    if (error.isEmpty() && warnings)
        *warnings << writer.warnings();
    return error;
}

QString ExportGridToExcel(AppContext &app, DataGrid &grid, const QString &defaultName)
{
    QFileDialog dialog(grid.window());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Exports go to the user's folder, never beside the program.
    if (!app.paths().ExportPath.isEmpty() && QDir().mkpath(app.paths().ExportPath))
        dialog.setDirectory(app.paths().ExportPath);
    dialog.setNameFilter(u"Excel工作表 (*.xlsx)"_s);
    dialog.selectFile(defaultName);
    // A cancelled dialog, or one with no file chosen, exports nothing and reports nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().value(0).isEmpty())
        return {};
    const QString fileName = xlsxFileName(dialog.selectedFiles().constFirst());
    QString error;
    QStringList warnings;
    {
        // The block ends the progress scope before any message box opens.
        ProgressScope progress(app.progress(), u"导出文件..."_s);
        error = writeGridToExcel(grid, fileName, &warnings);
    }
    if (!error.isEmpty()) {
        app.messages().error(error);
        return {};
    }
    ShowExportWarnings(app, warnings);
    return fileName;
}

void ShowExportWarnings(AppContext &app, const QStringList &warnings)
{
    if (warnings.isEmpty())
        return;
    // A box has room for a few lines; the count tells how many more there were.
    constexpr int shown = 10;
    // With 14 warnings the first 10 are shown and a last line tells of 4 more.
    QStringList lines = warnings.mid(0, shown);
    if (warnings.size() > shown)
        lines << u"……另有 %1 处。"_s.arg(warnings.size() - shown);
    app.messages().warn(lines.join(u'\n'));
}

void OpenExportedFile(AppContext &app, const QString &fileName)
{
    // openUrl fails when the desktop has no program for the file; the user is then told where it
    // was saved.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)))
        app.messages().info(u"没有可以打开此文件的程序。文件已保存在：\n%1"_s.arg(QDir::toNativeSeparators(fileName)));
}
