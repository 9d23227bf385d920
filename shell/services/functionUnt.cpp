#include "functionUnt.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DataSetExport.h"
#include "DisplayFormat.h"
#include "GbText.h"
#include "Messages.h"
#include "Progress.h"
#include "XlsxWriter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <array>

using namespace Qt::StringLiterals;

QString versionText(const QString &compiled)
{
    static const QRegularExpression form(u"^(\\d+)\\.(\\d+)\\.(\\d+)\\.(\\d+)$"_s);
    const QRegularExpressionMatch m = form.match(compiled.trimmed());
    if (!m.hasMatch())
        return {};
    QStringList parts;
    for (int i = 1; i <= 4; ++i) {
        bool ok = false;
        const uint n = m.captured(i).toUInt(&ok);
        // Each part is one 16-bit half of the version numbers.
        if (!ok || n > 0xFFFF)
            return {};
        parts << QString::number(n);
    }
    return parts.join(u'.');
}

QString GetFileVersionText()
{
    return versionText(QStringLiteral(PLDR_VERSION_TEXT));
}

QString xlsxFileName(const QString &chosen)
{
    const QFileInfo info(chosen);
    const QString suffix = info.suffix();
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
    int sheetRow = 1;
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
            writeCell(c, index.data(Qt::EditRole), grid.columnFormat(columns.at(c)), index);
        }
        ++sheetRow;
    }
    if (grid.hasFooter()) {
        for (int c = 0; c < columns.size(); ++c)
            writeCell(c, grid.footerValue(columns.at(c)), grid.footerFormat(columns.at(c)), {});
    }
    const QString error = writer.save();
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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().value(0).isEmpty())
        return {};
    const QString fileName = xlsxFileName(dialog.selectedFiles().constFirst());
    QString error;
    QStringList warnings;
    {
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
    QStringList lines = warnings.mid(0, shown);
    if (warnings.size() > shown)
        lines << u"……另有 %1 处。"_s.arg(warnings.size() - shown);
    app.messages().warn(lines.join(u'\n'));
}

void OpenExportedFile(AppContext &app, const QString &fileName)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)))
        app.messages().info(u"没有可以打开此文件的程序。文件已保存在：\n%1"_s.arg(QDir::toNativeSeparators(fileName)));
}

QChar pinyinLetter(int code)
{
    // The first code of each letter's run of level-1 characters; I, U and V have none.
    static constexpr std::array<std::pair<int, char>, 23> starts{{
        {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
        {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
        {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
        {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
    }};
    // GB2312 characters have both bytes from A1 up; GBK fills the gaps between them
    // with characters outside GB2312 (華 is C841), which have no letter.
    if (code < 0xB0A1 || code > 0xD7F9 || (code & 0xFF) < 0xA1 || (code & 0xFF) > 0xFE)
        return {};
    QChar letter;
    for (const auto &[start, c] : starts) {
        if (code < start)
            break;
        letter = QLatin1Char(c);
    }
    return letter;
}

namespace {

// The initial of one character and the GB2312 bytes it takes.
struct Initial
{
    QChar letter;
    int bytes = 0;
};

Initial initialOf(char32_t ucs, bool upperCase)
{
    if (ucs < 0x80) {
        const QChar c(ucs);
        const bool letterOrDigit = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        return {letterOrDigit ? c : QChar(), 1};
    }
    const QByteArray bytes = GbText::encode(QString::fromUcs4(&ucs, 1));
    QChar letter;
    if (bytes.size() == 2)
        letter = pinyinLetter(uchar(bytes.at(0)) * 256 + uchar(bytes.at(1)));
    if (!letter.isNull() && !upperCase)
        letter = letter.toLower();
    return {letter, int(bytes.size())};
}

} // namespace

QChar GetPinyinInitial(const QString &text, bool upperCase)
{
    const QList<uint> characters = text.left(2).toUcs4();
    return characters.isEmpty() ? QChar() : initialOf(characters.constFirst(), upperCase).letter;
}

QString GetPinyinInitials(const QString &text, bool upperCase, int maxLength)
{
    QString initials;
    int used = 0;
    for (uint character : text.toUcs4()) {
        const Initial initial = initialOf(character, upperCase);
        used += initial.bytes;
        if (used > maxLength)
            break;
        if (!initial.letter.isNull())
            initials += initial.letter;
    }
    return initials;
}
