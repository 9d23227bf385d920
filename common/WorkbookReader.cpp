#include "WorkbookReader.h"

#include "XlsWorkbook.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QXmlStreamReader>

#include <cmath>
#include <freexl.h>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

// A sheet part larger than this is not a product list but a damaged or hostile file.
constexpr zip_uint64_t maxPartSize = 512u * 1024u * 1024u;

const QString damaged = u"文件已损坏或不完整"_s;
const QString notWorkbook = u"不是Excel工作簿"_s;
const QString encrypted = u"文件设有密码，请先在Excel中取消密码"_s;
const QString noSheet = u"工作簿中没有工作表"_s;

// Why a part of the package could not be read; empty when it was.
struct Part
{
    QByteArray data;
    bool found = false;
    QString error;
};

Part readPart(zip_t *archive, const QString &name)
{
    Part part;
    zip_stat_t stat;
    const QByteArray entry = name.toUtf8();
    if (zip_stat(archive, entry.constData(), 0, &stat) != 0)
        return part;
    part.found = true;
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > maxPartSize) {
        part.error = damaged;
        return part;
    }
    zip_file_t *file = zip_fopen_index(archive, stat.index, 0);
    if (!file) {
        part.error = zip_error_code_zip(zip_get_error(archive)) == ZIP_ER_ENCRNOTSUPP ? encrypted : damaged;
        return part;
    }
    part.data.resize(qsizetype(stat.size));
    const zip_int64_t read = zip_fread(file, part.data.data(), stat.size);
    zip_fclose(file);
    if (read != zip_int64_t(stat.size))
        part.error = damaged;
    return part;
}

// Resolves a relationship target against the folder of the part that names it.
QString resolveTarget(const QString &baseFolder, const QString &target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(baseFolder.isEmpty() ? target : baseFolder + u'/' + target);
}

QString folderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

struct Relationship
{
    QString type;
    QString target;
};

QHash<QString, Relationship> relationships(const QByteArray &xml, const QString &baseFolder)
{
    QHash<QString, Relationship> rels;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"Relationship"_s) {
            const auto a = x.attributes();
            rels.insert(a.value(u"Id"_s).toString(),
                        {a.value(u"Type"_s).toString(), resolveTarget(baseFolder, a.value(u"Target"_s).toString())});
        }
    }
    return rels;
}

// The text of an <si> or <is> element: its runs, without the phonetic guides.
QString richText(QXmlStreamReader &x)
{
    const QStringView end = x.name();
    const QString endName = end.toString();
    QString text;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"rPh"_s)
                ++phonetic;
            else if (x.name() == u"t"_s && phonetic == 0)
                text += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == u"rPh"_s)
                --phonetic;
            else if (x.name() == endName)
                break;
        }
    }
    return text;
}

QStringList sharedStrings(const QByteArray &xml)
{
    QStringList strings;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"si"_s)
            strings << richText(x);
    }
    return strings;
}

// "BC12" → row 12, column 55; false when the reference is malformed.
bool parseReference(QStringView ref, int &row, int &column)
{
    int c = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > 16384)
            return false;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok || r < 1)
        return false;
    row = r;
    column = c;
    return true;
}

double serialOf(const QDateTime &value, bool date1904)
{
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    double days = double(epoch.daysTo(value.date()));
    // Excel counts a 29 February 1900 that never was; dates before it are one lower.
    if (!date1904 && value.date() < QDate(1900, 3, 1))
        days -= 1;
    return days + value.time().msecsSinceStartOfDay() / 86400000.0;
}

QString readSheetXml(WorkbookReader &reader, const QByteArray &xml, const QStringList &shared, bool date1904)
{
    QXmlStreamReader x(xml);
    int row = 0;
    int column = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"row"_s) {
            const QStringView r = x.attributes().value(u"r"_s);
            row = r.isEmpty() ? row + 1 : r.toInt();
            column = 0;
            if (row < 1)
                return damaged;
            continue;
        }
        if (x.name() != u"c"_s)
            continue;
        const auto a = x.attributes();
        const QStringView ref = a.value(u"r"_s);
        if (ref.isEmpty()) {
            ++column;
        } else if (!parseReference(ref, row, column)) {
            return damaged;
        }
        const QString type = a.value(u"t"_s).toString();
        QString value;
        QString inlineText;
        bool hasValue = false;
        bool hasInline = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.name() == u"c"_s)
                break;
            if (!x.isStartElement())
                continue;
            if (x.name() == u"v"_s) {
                value = x.readElementText();
                hasValue = true;
            } else if (x.name() == u"is"_s) {
                inlineText = richText(x);
                hasInline = true;
            }
        }
        WorkbookCell cell;
        if (type == u"inlineStr"_s) {
            if (hasInline) {
                cell.kind = WorkbookCell::Kind::Text;
                cell.text = inlineText;
            }
        } else if (!hasValue) {
            // A formula without a cached value, or a cell that only carries a style.
        } else if (type == u"s"_s) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= shared.size())
                return damaged;
            cell.kind = WorkbookCell::Kind::Text;
            cell.text = shared.at(index);
        } else if (type == u"str"_s) {
            cell.kind = WorkbookCell::Kind::Text;
            cell.text = value;
        } else if (type == u"b"_s) {
            cell.kind = WorkbookCell::Kind::Boolean;
            cell.number = value.trimmed() == u"1"_s ? 1 : 0;
        } else if (type == u"e"_s) {
            cell.kind = WorkbookCell::Kind::Error;
            cell.text = value;
        } else if (type == u"d"_s) {
            const QDateTime when = QDateTime::fromString(value, Qt::ISODateWithMs);
            if (when.isValid()) {
                cell.kind = WorkbookCell::Kind::Number;
                cell.number = serialOf(when, date1904);
            } else {
                cell.kind = WorkbookCell::Kind::Text;
                cell.text = value;
            }
        } else {
            bool ok = false;
            cell.number = value.toDouble(&ok);
            if (!ok)
                return damaged;
            cell.kind = WorkbookCell::Kind::Number;
        }
        if (cell.kind != WorkbookCell::Kind::Blank)
            reader.setCell(row, column, std::move(cell));
    }
    return x.hasError() ? damaged : QString();
}

QString readXlsx(WorkbookReader &reader, const QString &fileName, WorkbookReader::Sheet which)
{
    int error = 0;
    // It begins like a zip, so a zip that cannot be opened is a damaged or cut-off one.
    zip_t *archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return damaged;
    const auto closeArchive = qScopeGuard([archive] { zip_discard(archive); });

    QString workbookPart = u"xl/workbook.xml"_s;
    const Part rootRels = readPart(archive, u"_rels/.rels"_s);
    if (!rootRels.error.isEmpty())
        return rootRels.error;
    for (const Relationship &rel : relationships(rootRels.data, QString())) {
        if (rel.type.endsWith(u"/officeDocument"_s))
            workbookPart = rel.target;
    }
    const Part workbook = readPart(archive, workbookPart);
    if (!workbook.found)
        return notWorkbook;
    if (!workbook.error.isEmpty())
        return workbook.error;
    const QString base = folderOf(workbookPart);
    const Part workbookRels = readPart(archive, base + u"/_rels/"_s + workbookPart.mid(base.size() + 1) + u".rels"_s);
    if (!workbookRels.error.isEmpty())
        return workbookRels.error;
    const QHash<QString, Relationship> rels = relationships(workbookRels.data, base);

    struct SheetEntry
    {
        QString name;
        QString part;
        bool worksheet = false;
    };
    QList<SheetEntry> sheets;
    int activeTab = 0;
    bool date1904 = false;
    {
        QXmlStreamReader x(workbook.data);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            const auto a = x.attributes();
            if (x.name() == u"sheet"_s) {
                QString id;
                for (const QXmlStreamAttribute &attribute : a) {
                    if (attribute.name() == u"id"_s && !attribute.prefix().isEmpty())
                        id = attribute.value().toString();
                }
                const Relationship rel = rels.value(id);
                sheets.append({a.value(u"name"_s).toString(), rel.target, rel.type.endsWith(u"/worksheet"_s)});
            } else if (x.name() == u"workbookView"_s && activeTab == 0) {
                activeTab = a.value(u"activeTab"_s).toInt();
            } else if (x.name() == u"workbookPr"_s) {
                const QStringView v = a.value(u"date1904"_s);
                date1904 = v == u"1"_s || v == u"true"_s;
            }
        }
        if (x.hasError())
            return damaged;
    }

    // The first sheet is the first worksheet in tab order, as Excel counts its worksheets.
    int chosen = -1;
    if (which == WorkbookReader::Sheet::Active && activeTab >= 0 && activeTab < sheets.size()
        && sheets.at(activeTab).worksheet)
        chosen = activeTab;
    for (int i = 0; chosen < 0 && i < sheets.size(); ++i) {
        if (sheets.at(i).worksheet)
            chosen = i;
    }
    if (chosen < 0)
        return noSheet;

    QStringList shared;
    for (const Relationship &rel : rels) {
        if (rel.type.endsWith(u"/sharedStrings"_s)) {
            const Part strings = readPart(archive, rel.target);
            if (!strings.error.isEmpty())
                return strings.error;
            shared = sharedStrings(strings.data);
        }
    }
    const Part sheet = readPart(archive, sheets.at(chosen).part);
    if (!sheet.found)
        return damaged;
    if (!sheet.error.isEmpty())
        return sheet.error;
    reader.setSheetName(sheets.at(chosen).name);
    return readSheetXml(reader, sheet.data, shared, date1904);
}

QString readXls(WorkbookReader &reader, const QString &fileName, WorkbookReader::Sheet which)
{
    const QByteArray path = QFile::encodeName(fileName);
    const void *handle = nullptr;
    const int opened = freexl_open(path.constData(), &handle);
    const auto closeHandle = qScopeGuard([&handle] {
        if (handle)
            freexl_close(handle);
    });
    if (opened != FREEXL_OK) {
        if (opened == FREEXL_INVALID_CFBF_HEADER)
            return notWorkbook;
        if (opened == FREEXL_BIFF_WORKBOOK_NOT_FOUND)
            return xlsHoldsEncryptedPackage(fileName) ? encrypted : notWorkbook;
        return damaged;
    }
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return encrypted;
    unsigned int dateMode = FREEXL_BIFF_DATEMODE_1900;
    freexl_get_info(handle, FREEXL_BIFF_DATEMODE, &dateMode);
    const bool date1904 = dateMode == FREEXL_BIFF_DATEMODE_1904;
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0)
        return noSheet;

    unsigned short index = 0;
    if (which == WorkbookReader::Sheet::Active) {
        const QString active = xlsActiveSheetName(fileName);
        for (unsigned short i = 0; i < sheetCount; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(handle, i, &name) == FREEXL_OK && name
                && QString::fromUtf8(name) == active)
                index = i;
        }
    }
    const char *name = nullptr;
    if (freexl_get_worksheet_name(handle, index, &name) == FREEXL_OK && name)
        reader.setSheetName(QString::fromUtf8(name));
    if (freexl_select_active_worksheet(handle, index) != FREEXL_OK)
        return damaged;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        return damaged;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                return damaged;
            WorkbookCell cell;
            switch (value.type) {
            case FREEXL_CELL_INT:
                cell.kind = WorkbookCell::Kind::Number;
                cell.number = value.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = WorkbookCell::Kind::Number;
                cell.number = value.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell.kind = WorkbookCell::Kind::Text;
                cell.text = QString::fromUtf8(value.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: {
                // The library hands dates over as text; the cell is a serial number in the file.
                const QString text = QString::fromUtf8(value.value.text_value);
                QDateTime when;
                if (value.type == FREEXL_CELL_DATE)
                    when = QDateTime(QDate::fromString(text, u"yyyy-MM-dd"_s), QTime(0, 0));
                else if (value.type == FREEXL_CELL_DATETIME)
                    when = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
                if (value.type == FREEXL_CELL_TIME) {
                    const QTime time = QTime::fromString(text, u"HH:mm:ss"_s);
                    cell.kind = WorkbookCell::Kind::Number;
                    cell.number = time.msecsSinceStartOfDay() / 86400000.0;
                } else if (when.isValid()) {
                    cell.kind = WorkbookCell::Kind::Number;
                    cell.number = serialOf(when, date1904);
                } else {
                    cell.kind = WorkbookCell::Kind::Text;
                    cell.text = text;
                }
                break;
            }
            default:
                break;
            }
            if (cell.kind != WorkbookCell::Kind::Blank)
                reader.setCell(int(r) + 1, int(c) + 1, std::move(cell));
        }
    }
    return {};
}

} // namespace

QString WorkbookReader::open(const QString &fileName, Sheet sheet)
{
    clear();
    const QString shown = QDir::toNativeSeparators(fileName);
    const auto failed = [&](const QString &why) {
        clear();
        return u"无法读取Excel文件“%1”：%2"_s.arg(shown, why);
    };
    const QFileInfo info(fileName);
    if (!info.exists())
        return failed(u"文件不存在"_s);
    if (info.isDir())
        return failed(u"这是一个文件夹"_s);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return failed(u"文件无法打开（%1）"_s.arg(file.errorString()));
    const QByteArray magic = file.read(8);
    file.close();

    QString why;
    if (magic.startsWith("PK\x03\x04"))
        why = readXlsx(*this, fileName, sheet);
    else if (magic == QByteArray::fromHex("d0cf11e0a1b11ae1"))
        why = readXls(*this, fileName, sheet);
    else if (magic.startsWith("PK"))
        why = damaged;
    else
        why = notWorkbook;
    return why.isEmpty() ? QString() : failed(why);
}

void WorkbookReader::clear()
{
    m_rows.clear();
    m_sheetName.clear();
    m_lastRow = 0;
    m_lastColumn = 0;
}

void WorkbookReader::setCell(int row, int column, WorkbookCell cell)
{
    if (row < 1 || column < 1)
        return;
    QList<WorkbookCell> &cells = m_rows[row];
    if (cells.size() < column)
        cells.resize(column);
    cells[column - 1] = std::move(cell);
    m_lastRow = std::max(m_lastRow, row);
    m_lastColumn = std::max(m_lastColumn, column);
}

WorkbookCell WorkbookReader::cell(int row, int column) const
{
    const auto found = m_rows.constFind(row);
    if (found == m_rows.cend() || column < 1 || column > found->size())
        return {};
    return found->at(column - 1);
}

QString WorkbookReader::numberText(double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

std::optional<double> WorkbookReader::parseNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString WorkbookReader::text(int row, int column) const
{
    const WorkbookCell c = cell(row, column);
    switch (c.kind) {
    case WorkbookCell::Kind::Blank: return {};
    case WorkbookCell::Kind::Text:
    case WorkbookCell::Kind::Error: return c.text;
    case WorkbookCell::Kind::Number: return numberText(c.number);
    case WorkbookCell::Kind::Boolean: return c.number != 0 ? u"TRUE"_s : u"FALSE"_s;
    }
    return {};
}

std::optional<double> WorkbookReader::number(int row, int column) const
{
    const WorkbookCell c = cell(row, column);
    if (c.kind == WorkbookCell::Kind::Number)
        return c.number;
    if (c.kind == WorkbookCell::Kind::Text)
        return parseNumber(c.text);
    return std::nullopt;
}
