/*
 * Reads back the first sheet of an .xlsx file and patches its number cells, using libzip for the
 * archive and QXmlStreamReader for the parts. readXlsxSheet copies the sheet, shared strings and
 * styles out of the archive and closes it. It then resolves each cell's text through the shared
 * strings and its number format through the styles. setXlsxNumbers edits the sheet's XML as text
 * and stores it back into the same archive.
 */
#include "XlsxSheet.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray zipEntry(zip_t *archive, const char *name)
{
    zip_stat_t stat;
    // A missing entry or a short read gives an empty array, which the parsers treat as a part with
    // no elements.
    zip_file_t *file = zip_stat(archive, name, 0, &stat) == 0 ? zip_fopen(archive, name, 0) : nullptr;
    if (!file)
        return {};
    QByteArray data(qsizetype(stat.size), '\0');
    const zip_int64_t read = zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    return read == zip_int64_t(stat.size) ? data : QByteArray();
}

QStringList sharedStrings(const QByteArray &xml)
{
    QStringList shared;
    QXmlStreamReader s(xml);
    while (!s.atEnd()) {
        s.readNext();
        // Each si starts a new string, and every t after it, however deeply nested, is appended to
        // it, so rich-text runs join. A t before any si is dropped.
        if (s.isStartElement() && s.name() == u"si"_s)
            shared << QString();
        else if (s.isStartElement() && s.name() == u"t"_s && !shared.isEmpty())
            shared.last() += s.readElementText();
    }
    return shared;
}

// The number format of each cell style, by the style's index.
QList<QString> styleFormats(const QByteArray &xml)
{
    // Built-in ids are preset here and numFmt may override them. An unknown id gives an empty
    // code, which is read as General.
    QHash<int, QString> codes{{1, u"0"_s}, {2, u"0.00"_s}, {3, u"#,##0"_s}, {4, u"#,##0.00"_s}};
    QList<QString> formats;
    bool inCellXfs = false;
    QXmlStreamReader s(xml);
    while (!s.atEnd()) {
        s.readNext();
        if (s.isStartElement() && s.name() == u"numFmt"_s)
            codes.insert(s.attributes().value(u"numFmtId"_s).toInt(), s.attributes().value(u"formatCode"_s).toString());
        else if (s.isStartElement() && s.name() == u"cellXfs"_s)
            inCellXfs = true;
        else if (s.isEndElement() && s.name() == u"cellXfs"_s)
            inCellXfs = false;
        else if (inCellXfs && s.isStartElement() && s.name() == u"xf"_s)
            formats << codes.value(s.attributes().value(u"numFmtId"_s).toInt());
    }
    return formats;
}

} // namespace

QHash<QString, XlsxCell> readXlsxSheet(const QString &fileName)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    const QByteArray sheet = zipEntry(archive, "xl/worksheets/sheet1.xml");
    const QStringList shared = sharedStrings(zipEntry(archive, "xl/sharedStrings.xml"));
    const QList<QString> formats = styleFormats(zipEntry(archive, "xl/styles.xml"));
    zip_close(archive);

    QHash<QString, XlsxCell> cells;
    QXmlStreamReader x(sheet);
    QString reference;
    QString type;
    int style = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        // The reference, type and style stay set until the next c, so its v or inline t is filed
        // under it. A cell without an s attribute uses style 0.
        if (x.name() == u"c"_s) {
            reference = x.attributes().value(u"r"_s).toString();
            type = x.attributes().value(u"t"_s).toString();
            style = x.attributes().value(u"s"_s).toInt();
        } else if (x.name() == u"v"_s) {
            const QString v = x.readElementText();
            // An out-of-range shared index gives empty text. Cells with neither a v nor inline
            // text are not added.
            cells.insert(reference, type == u"s"_s ? XlsxCell{true, shared.value(v.toInt()), {}}
                                                   : XlsxCell{false, v, formats.value(style)});
        } else if (x.name() == u"t"_s && type == u"inlineStr"_s) {
            // A text kept in the cell itself, possibly in several runs.
            XlsxCell &cell = cells[reference];
            cell.text = true;
            cell.value += x.readElementText();
        }
    }
    return cells;
}

bool setXlsxNumbers(const QString &fileName, const QHash<QString, QString> &values)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(fileName).constData(), 0, &error);
    if (!archive)
        return false;
    QByteArray sheet = zipEntry(archive, "xl/worksheets/sheet1.xml");
    bool found = !sheet.isEmpty();
    // The loop stops at the first reference with no number cell. The quote after the reference
    // keeps "A1" from matching "A10".
    for (auto it = values.cbegin(); found && it != values.cend(); ++it) {
        const QRegularExpression cell(u"(<c r=\"%1\"[^>]*>)<v>[^<]*</v>"_s.arg(it.key()));
        QString xml = QString::fromUtf8(sheet);
        found = xml.contains(cell);
        sheet = xml.replace(cell, u"\\1<v>%1</v>"_s.arg(it.value())).toUtf8();
    }
    // libzip reads the buffer when the archive is closed.
    zip_source_t *source = found ? zip_source_buffer(archive, sheet.constData(), zip_uint64_t(sheet.size()), 0) : nullptr;
    // When zip_file_add fails, the source is still the caller's, so it is freed here.
    if (source && zip_file_add(archive, "xl/worksheets/sheet1.xml", source, ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        source = nullptr;
    }
    // Discarding leaves the file unchanged, so one missing cell changes nothing. An empty values
    // hash rewrites the sheet unchanged and returns true.
    if (!source) {
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0;
}
