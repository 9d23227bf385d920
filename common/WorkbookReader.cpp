#include "WorkbookReader.h"

#include "NumberInput.h"
#include "XlsWorkbook.h"

#include <QBitArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QScopeGuard>
#include <QXmlStreamReader>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <freexl.h>
#include <vector>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

// Parts larger than these are not a product list but a damaged or hostile file. A sheet
// and its strings are read as they are inflated, so their size costs time, not memory;
// the small parts that describe the package are kept whole.
constexpr zip_uint64_t maxDataPartSize = 512u * 1024u * 1024u;
constexpr zip_uint64_t maxIndexPartSize = 8u * 1024u * 1024u;
// A package has a few dozen parts; libzip keeps its whole directory in memory.
constexpr qint64 maxZipEntries = 10000;
constexpr qint64 maxZipDirectorySize = 16 * 1024 * 1024;
// No workbook writes markup beyond these (a cell holds at most 32767 characters); they
// keep the XML reader's buffers and element stack small whatever the file holds.
constexpr int maxTagBytes = 16 * 1024;
constexpr int maxTextBytes = 1024 * 1024;
constexpr int maxDepth = 64;
// The .xls library holds the whole file's strings, and every cell of every sheet's
// declared range, in memory: about 16 bytes a cell and up to 8 bytes a character.
constexpr qint64 maxXlsFileSize = 16 * 1024 * 1024;
constexpr qint64 maxXlsCells = 65536 * 32;
constexpr qint64 maxXlsStrings = 1000000;

const QString damaged = u"文件已损坏或不完整"_s;
const QString notWorkbook = u"不是Excel工作簿"_s;
const QString encrypted = u"文件设有密码，请先在Excel中取消密码"_s;
const QString noSheet = u"工作簿中没有工作表"_s;
const QString tooMuch = u"要读取的数据超过100万个单元格或1600万个字符，请分成几个文件导入"_s;
const QString saveAsXlsx = u"，请在Excel中另存为.xlsx文件后再导入"_s;

quint64 keyOf(int row, int column)
{
    return quint64(row) << 16 | quint64(column);
}

bool isBlank(const WorkbookCell &cell)
{
    return cell.kind == WorkbookCell::Kind::Blank
           || (cell.kind == WorkbookCell::Kind::Text && cell.text.trimmed().isEmpty());
}

// Takes the cells of the range the caller reads, in row order, and says when the
// reading may end: past the last row, or past the first blank row of the stop column.
class CellSink
{
public:
    CellSink(WorkbookReader &reader, const WorkbookReader::Range &range)
        : m_reader(reader)
        , m_first(std::max(range.firstRow, 1))
        , m_last(std::min(range.lastRow, WorkbookReader::maxRow))
        , m_stopColumn(range.stopColumn)
        , m_stopFrom(std::max(range.stopFrom, 1))
        , m_allColumns(range.columns.isEmpty())
    {
        if (!m_allColumns) {
            m_columns.assign(WorkbookReader::maxColumn + 1, false);
            for (int column : range.columns) {
                if (column >= 1 && column <= WorkbookReader::maxColumn)
                    m_columns[column] = true;
            }
        }
        if (m_first > m_last)
            m_over = true;
    }

    bool keeps(int row, int column) const
    {
        return row >= m_first && row <= m_last
               && (m_allColumns || (column <= WorkbookReader::maxColumn && m_columns[column]));
    }
    bool decidesStop(int row, int column) const
    {
        return m_stopColumn > 0 && column == m_stopColumn && row >= m_stopFrom;
    }
    // The first row to look at, and the columns to look at in a row (for a reader
    // that fetches cells one by one).
    int firstRowNeeded() const { return m_stopColumn > 0 ? std::min(m_first, m_stopFrom) : m_first; }
    QList<int> columnsNeeded(int columnCount) const
    {
        QList<int> columns;
        for (int column = 1; column <= columnCount; ++column) {
            if ((m_allColumns || m_columns[column]) || column == m_stopColumn)
                columns << column;
        }
        return columns;
    }

    // Moves on to row (rows come in ascending order); false once the reading is over.
    bool enterRow(int row)
    {
        if (m_over)
            return false;
        if (row <= m_row)
            return true;
        if (m_stopColumn > 0) {
            // The row left behind, and the rows the file leaves out, which are blank.
            if ((m_row >= m_stopFrom && !m_stopFilled) || std::max(m_row + 1, m_stopFrom) < row) {
                m_over = true;
                return false;
            }
        }
        if (row > m_last) {
            m_over = true;
            return false;
        }
        m_row = row;
        m_stopFilled = false;
        return true;
    }
    void stopCellFilled(bool filled) { m_stopFilled = m_stopFilled || filled; }

    // Keeps a cell; false when the kept cells would exceed what may be held.
    bool add(int row, int column, WorkbookCell cell)
    {
        if (++m_cells > WorkbookReader::maxCells || !addText(cell.text.size())) {
            m_error = tooMuch;
            return false;
        }
        m_reader.setCell(row, column, std::move(cell));
        return true;
    }
    bool addText(qsizetype length)
    {
        m_text += length;
        if (m_text > WorkbookReader::maxText) {
            m_error = tooMuch;
            return false;
        }
        return true;
    }
    QString error() const { return m_error; }

private:
    WorkbookReader &m_reader;
    int m_first;
    int m_last;
    int m_stopColumn;
    int m_stopFrom;
    bool m_allColumns;
    std::vector<bool> m_columns;
    int m_row = 0;
    bool m_stopFilled = false;
    bool m_over = false;
    qsizetype m_cells = 0;
    qsizetype m_text = 0;
    QString m_error;
};

// One part of the package, read as it is inflated. It refuses markup that no workbook
// holds, so that the XML reader never has to hold a long stretch of it.
class PartDevice : public QIODevice
{
public:
    explicit PartDevice(zip_file_t *file)
        : m_file(file)
    {
        QIODevice::open(QIODevice::ReadOnly);
    }
    ~PartDevice() override
    {
        if (m_file)
            zip_fclose(m_file);
    }
    bool isSequential() const override { return true; }
    QString failure() const { return m_failure; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!m_failure.isEmpty() || !m_file)
            return -1;
        const zip_int64_t read = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (read < 0) {
            m_failure = damaged;
            return -1;
        }
        for (zip_int64_t i = 0; i < read; ++i) {
            const char c = data[i];
            if (c == '<' || c == '>') {
                m_inTag = c == '<';
                m_run = 0;
            } else if (++m_run > (m_inTag ? maxTagBytes : maxTextBytes)) {
                m_failure = damaged;
                return -1;
            }
        }
        return read;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_file;
    QString m_failure;
    bool m_inTag = false;
    int m_run = 0;
};

// A part of the package as a stream of XML tokens, with its nesting bounded.
class PartXml
{
public:
    PartXml(zip_t *archive, const QString &name, zip_uint64_t maxSize)
    {
        zip_stat_t stat;
        const QByteArray entry = name.toUtf8();
        if (zip_stat(archive, entry.constData(), 0, &stat) != 0)
            return;
        m_found = true;
        if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > maxSize) {
            m_failure = damaged;
            return;
        }
        zip_file_t *file = zip_fopen_index(archive, stat.index, 0);
        if (!file) {
            m_failure = zip_error_code_zip(zip_get_error(archive)) == ZIP_ER_ENCRNOTSUPP ? encrypted : damaged;
            return;
        }
        m_device = std::make_unique<PartDevice>(file);
        m_xml.setDevice(m_device.get());
    }

    bool found() const { return m_found; }
    QXmlStreamReader &xml() { return m_xml; }

    // The next token; false at the end of the part, or when it cannot be read on.
    bool next()
    {
        if (!m_device || !m_failure.isEmpty() || m_xml.atEnd())
            return false;
        m_xml.readNext();
        if (m_xml.hasError()) {
            m_failure = damaged;
            return false;
        }
        if (m_xml.isStartElement() && ++m_depth > maxDepth) {
            m_failure = damaged;
            return false;
        }
        if (m_xml.isEndElement())
            --m_depth;
        return !m_xml.isEndDocument();
    }
    // The text of the element just started, which may hold no elements.
    QString elementText()
    {
        QString text;
        while (next()) {
            if (m_xml.isEndElement())
                return text;
            if (m_xml.isCharacters())
                text += m_xml.text();
            if (m_xml.isStartElement() || text.size() > maxTextBytes) {
                fail();
                return {};
            }
        }
        return {};
    }
    // Stops the reading: the part holds what no workbook does.
    void fail()
    {
        if (m_failure.isEmpty())
            m_failure = damaged;
    }
    // Reads past the end of the element just started.
    void skipElement()
    {
        const int depth = m_depth;
        while (m_depth >= depth && next()) {
        }
    }
    // Empty when the part was read without fault so far (or when it is not there).
    QString error() const
    {
        if (m_device && !m_device->failure().isEmpty())
            return m_device->failure();
        return m_failure;
    }

private:
    bool m_found = false;
    std::unique_ptr<PartDevice> m_device;
    QXmlStreamReader m_xml;
    int m_depth = 0;
    QString m_failure;
};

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

QHash<QString, Relationship> relationships(PartXml &part, const QString &baseFolder)
{
    QHash<QString, Relationship> rels;
    while (part.next()) {
        QXmlStreamReader &x = part.xml();
        if (x.isStartElement() && x.name() == u"Relationship"_s) {
            const auto a = x.attributes();
            rels.insert(a.value(u"Id"_s).toString(),
                        {a.value(u"Type"_s).toString(), resolveTarget(baseFolder, a.value(u"Target"_s).toString())});
        }
    }
    return rels;
}

// The text of an <si> or <is> element just started: its runs, without the phonetic guides.
QString richText(PartXml &part)
{
    QXmlStreamReader &x = part.xml();
    const QString endName = x.name().toString();
    QString text;
    int phonetic = 0;
    while (part.next()) {
        if (x.isStartElement()) {
            if (x.name() == u"rPh"_s)
                ++phonetic;
            else if (x.name() == u"t"_s && phonetic == 0)
                text += part.elementText();
        } else if (x.isEndElement()) {
            if (x.name() == u"rPh"_s)
                --phonetic;
            else if (x.name() == endName)
                break;
        }
        // Cell texts are short; this is markup that repeats its runs endlessly.
        if (text.size() > maxTextBytes) {
            part.fail();
            return {};
        }
    }
    return text;
}

// For each shared string, whether its trimmed text is empty: what ends a caller's rows.
QString blankSharedStrings(PartXml &part, QBitArray &blank)
{
    qsizetype count = 0;
    while (part.next()) {
        QXmlStreamReader &x = part.xml();
        if (!x.isStartElement() || x.name() != u"si"_s)
            continue;
        if (count >= blank.size())
            blank.resize(std::max<qsizetype>(1024, blank.size() * 2));
        blank.setBit(count++, richText(part).trimmed().isEmpty());
    }
    blank.resize(count);
    return part.error();
}

// The texts of the shared strings indexes names (sorted, distinct), in that order.
QString sharedStrings(PartXml &part, const std::vector<int> &indexes, QStringList &texts, CellSink &sink)
{
    int index = 0;
    size_t wanted = 0;
    while (wanted < indexes.size() && part.next()) {
        QXmlStreamReader &x = part.xml();
        if (!x.isStartElement() || x.name() != u"si"_s)
            continue;
        if (index++ != indexes[wanted]) {
            part.skipElement();
            continue;
        }
        texts << richText(part);
        if (!sink.addText(texts.last().size()))
            return sink.error();
        ++wanted;
    }
    if (!part.error().isEmpty())
        return part.error();
    return wanted == indexes.size() ? QString() : damaged;
}

// "BC12" → row 12, column 55; false when the reference is malformed or off the sheet.
bool parseReference(QStringView ref, int &row, int &column)
{
    int c = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > WorkbookReader::maxColumn)
            return false;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok || r < 1 || r > WorkbookReader::maxRow)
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

// A kept cell whose text is the shared string of the index, filled in once the sheet is read.
struct PendingText
{
    quint64 key;
    int index;
};

// Reads the cells of the sheet that the sink takes, until it has what it needs. Rows
// come in ascending order, as Excel writes and demands them.
QString readSheetXml(PartXml &part, CellSink &sink, const QBitArray *blankStrings, std::vector<PendingText> &pending,
                     bool date1904)
{
    QXmlStreamReader &x = part.xml();
    int row = 0;
    int column = 0;
    while (part.next()) {
        if (!x.isStartElement())
            continue;
        if (x.name() == u"row"_s) {
            const QStringView r = x.attributes().value(u"r"_s);
            bool ok = true;
            const int next = r.isEmpty() ? row + 1 : r.toInt(&ok);
            if (!ok || next <= row || next > WorkbookReader::maxRow)
                return damaged;
            row = next;
            column = 0;
            if (!sink.enterRow(row))
                return {};
            continue;
        }
        if (x.name() != u"c"_s)
            continue;
        const auto a = x.attributes();
        const QStringView ref = a.value(u"r"_s);
        if (ref.isEmpty()) {
            if (++column > WorkbookReader::maxColumn)
                return damaged;
        } else {
            int refRow = 0;
            if (!parseReference(ref, refRow, column) || refRow < row)
                return damaged;
            if (refRow > row) {
                row = refRow;
                if (!sink.enterRow(row))
                    return {};
            }
        }
        if (row < 1)
            return damaged;
        const bool keep = sink.keeps(row, column);
        const bool decides = sink.decidesStop(row, column);
        if (!keep && !decides) {
            part.skipElement();
            continue;
        }
        const QString type = a.value(u"t"_s).toString();
        QString value;
        QString inlineText;
        bool hasValue = false;
        bool hasInline = false;
        while (part.next()) {
            if (x.isEndElement() && x.name() == u"c"_s)
                break;
            if (!x.isStartElement())
                continue;
            if (x.name() == u"v"_s) {
                value = part.elementText();
                hasValue = true;
            } else if (x.name() == u"is"_s) {
                inlineText = richText(part);
                hasInline = true;
            }
        }
        if (!part.error().isEmpty())
            return part.error();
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
            if (!ok || index < 0 || (blankStrings && index >= blankStrings->size()))
                return damaged;
            if (decides)
                sink.stopCellFilled(!blankStrings || !blankStrings->testBit(index));
            if (keep) {
                pending.push_back({keyOf(row, column), index});
                cell.kind = WorkbookCell::Kind::Text;
                if (!sink.add(row, column, std::move(cell)))
                    return sink.error();
            }
            continue;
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
            if (!ok) {
                // A number written beyond what a double holds ("1e309") is no damage to the file.
                if (NumberInput::read(value).kind == NumberInput::Reading::Kind::OutOfRange)
                    return u"第%1行第%2列的数字%3超出了能表示的范围"_s.arg(row).arg(column).arg(value.trimmed());
                return damaged;
            }
            cell.kind = WorkbookCell::Kind::Number;
        }
        if (decides)
            sink.stopCellFilled(!isBlank(cell));
        if (keep && cell.kind != WorkbookCell::Kind::Blank && !sink.add(row, column, std::move(cell)))
            return sink.error();
    }
    return part.error();
}

// What the zip's end record declares, read before libzip reads the whole directory
// into memory; a file without a readable end record is left to libzip to judge.
bool zipDirectoryFits(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const qint64 tail = std::min<qint64>(file.size(), 65535 + 22 + 20);
    file.seek(file.size() - tail);
    const QByteArray data = file.read(tail);
    const qsizetype end = data.lastIndexOf("PK\x05\x06");
    if (end < 0 || end + 22 > data.size())
        return true;
    qint64 entries = qFromLittleEndian<quint16>(data.constData() + end + 10);
    qint64 size = qFromLittleEndian<quint32>(data.constData() + end + 12);
    if (entries == 0xFFFF || size == 0xFFFFFFFF) {
        // Zip64: the locator before the end record points at the larger one.
        if (end < 20 || !data.mid(end - 20, 4).startsWith("PK\x06\x07"))
            return true;
        const qint64 at = qint64(qFromLittleEndian<quint64>(data.constData() + end - 20 + 8));
        if (at < 0 || !file.seek(at))
            return true;
        const QByteArray record = file.read(56);
        if (record.size() < 56 || !record.startsWith("PK\x06\x06"))
            return true;
        entries = qint64(std::min<quint64>(qFromLittleEndian<quint64>(record.constData() + 32), quint64(1) << 62));
        size = qint64(std::min<quint64>(qFromLittleEndian<quint64>(record.constData() + 40), quint64(1) << 62));
    }
    return entries <= maxZipEntries && size <= maxZipDirectorySize;
}

QString readXlsx(WorkbookReader &reader, const QString &fileName, WorkbookReader::Sheet which,
                 const WorkbookReader::Range &range)
{
    if (!zipDirectoryFits(fileName))
        return notWorkbook;
    int error = 0;
    // It begins like a zip, so a zip that cannot be opened is a damaged or cut-off one.
    zip_t *archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return damaged;
    const auto closeArchive = qScopeGuard([archive] { zip_discard(archive); });

    QString workbookPart = u"xl/workbook.xml"_s;
    {
        PartXml rootRels(archive, u"_rels/.rels"_s, maxIndexPartSize);
        for (const Relationship &rel : relationships(rootRels, QString())) {
            if (rel.type.endsWith(u"/officeDocument"_s))
                workbookPart = rel.target;
        }
        if (!rootRels.error().isEmpty())
            return rootRels.error();
    }
    const QString base = folderOf(workbookPart);
    QHash<QString, Relationship> rels;
    {
        PartXml workbookRels(archive, base + u"/_rels/"_s + workbookPart.mid(base.size() + 1) + u".rels"_s,
                             maxIndexPartSize);
        rels = relationships(workbookRels, base);
        if (!workbookRels.error().isEmpty())
            return workbookRels.error();
    }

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
        PartXml workbook(archive, workbookPart, maxIndexPartSize);
        if (!workbook.found())
            return notWorkbook;
        while (workbook.next()) {
            QXmlStreamReader &x = workbook.xml();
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
        if (!workbook.error().isEmpty())
            return workbook.error();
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

    QString stringsPart;
    for (const Relationship &rel : std::as_const(rels)) {
        if (rel.type.endsWith(u"/sharedStrings"_s))
            stringsPart = rel.target;
    }
    // Only the strings the kept cells name are held. Whether a string is blank is
    // known beforehand, so that the reading can stop at the caller's first blank row.
    std::optional<QBitArray> blankStrings;
    if (range.stopColumn > 0 && !stringsPart.isEmpty()) {
        PartXml strings(archive, stringsPart, maxDataPartSize);
        blankStrings.emplace();
        if (const QString why = blankSharedStrings(strings, *blankStrings); !why.isEmpty())
            return why;
    }

    CellSink sink(reader, range);
    std::vector<PendingText> pending;
    {
        PartXml sheet(archive, sheets.at(chosen).part, maxDataPartSize);
        if (!sheet.found())
            return damaged;
        if (!sheet.error().isEmpty())
            return sheet.error();
        reader.setSheetName(sheets.at(chosen).name);
        if (const QString why = readSheetXml(sheet, sink, blankStrings ? &*blankStrings : nullptr, pending, date1904);
            !why.isEmpty())
            return why;
    }
    if (pending.empty())
        return {};
    if (stringsPart.isEmpty())
        return damaged;

    std::vector<int> indexes;
    indexes.reserve(pending.size());
    for (const PendingText &p : pending)
        indexes.push_back(p.index);
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    QStringList texts;
    {
        PartXml strings(archive, stringsPart, maxDataPartSize);
        if (const QString why = sharedStrings(strings, indexes, texts, sink); !why.isEmpty())
            return why;
    }
    for (const PendingText &p : pending) {
        const auto at = std::lower_bound(indexes.begin(), indexes.end(), p.index) - indexes.begin();
        WorkbookCell cell;
        cell.kind = WorkbookCell::Kind::Text;
        cell.text = texts.at(at);
        reader.setCell(int(p.key >> 16), int(p.key & 0xFFFF), std::move(cell));
    }
    return {};
}

WorkbookCell xlsCell(const FreeXL_CellValue &value, bool date1904)
{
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
    return cell;
}

QString readXls(WorkbookReader &reader, const QString &fileName, WorkbookReader::Sheet which,
                const WorkbookReader::Range &range)
{
    // The library takes the memory the file asks for before it can be asked anything.
    // Each refusal names the limit it hit: a small file may declare a range of millions of cells.
    if (QFileInfo(fileName).size() > maxXlsFileSize)
        return u"这个.xls文件超过了能读取的%1MB"_s.arg(maxXlsFileSize / (1024 * 1024)) + saveAsXlsx;
    const XlsFacts facts = readXlsFacts(fileName);
    if (facts.declaredCells > maxXlsCells)
        return u"工作表声明的区域共有%1个单元格（空白的也算在内，最大的一张为%2行×%3列），超过了.xls文件能读取的%4个"_s
                   .arg(facts.declaredCells).arg(facts.largestRows).arg(facts.largestColumns).arg(maxXlsCells)
               + saveAsXlsx;
    if (facts.declaredStrings > maxXlsStrings)
        return u"共享字符串表声明了%1个字符串，超过了.xls文件能读取的%2个"_s.arg(facts.declaredStrings).arg(maxXlsStrings)
               + saveAsXlsx;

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
            return facts.encryptedPackage ? encrypted : notWorkbook;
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
        for (unsigned short i = 0; i < sheetCount; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(handle, i, &name) == FREEXL_OK && name
                && QString::fromUtf8(name) == facts.activeSheetName)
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

    CellSink sink(reader, range);
    const QList<int> wanted = sink.columnsNeeded(columns);
    for (int row = sink.firstRowNeeded(); row <= int(rows) && sink.enterRow(row); ++row) {
        for (int column : wanted) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, unsigned(row - 1), (unsigned short)(column - 1), &value) != FREEXL_OK)
                return damaged;
            WorkbookCell cell = xlsCell(value, date1904);
            if (sink.decidesStop(row, column))
                sink.stopCellFilled(!isBlank(cell));
            if (sink.keeps(row, column) && cell.kind != WorkbookCell::Kind::Blank
                && !sink.add(row, column, std::move(cell)))
                return sink.error();
        }
    }
    return {};
}

} // namespace

QString WorkbookReader::open(const QString &fileName, Sheet sheet, const Range &range)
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
        why = readXlsx(*this, fileName, sheet, range);
    else if (magic == QByteArray::fromHex("d0cf11e0a1b11ae1"))
        why = readXls(*this, fileName, sheet, range);
    else if (magic.startsWith("PK"))
        why = damaged;
    else
        why = notWorkbook;
    return why.isEmpty() ? QString() : failed(why);
}

QString WorkbookReader::open(const QString &fileName, Sheet sheet)
{
    return open(fileName, sheet, Range());
}

void WorkbookReader::clear()
{
    m_cells.clear();
    m_sheetName.clear();
    m_lastRow = 0;
    m_lastColumn = 0;
}

void WorkbookReader::setCell(int row, int column, WorkbookCell cell)
{
    if (row < 1 || column < 1 || row > maxRow || column > maxColumn)
        return;
    m_cells.insert(keyOf(row, column), std::move(cell));
    m_lastRow = std::max(m_lastRow, row);
    m_lastColumn = std::max(m_lastColumn, column);
}

WorkbookCell WorkbookReader::cell(int row, int column) const
{
    if (row < 1 || column < 1 || row > maxRow || column > maxColumn)
        return {};
    return m_cells.value(keyOf(row, column));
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
