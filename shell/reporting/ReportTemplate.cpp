#include "ReportTemplate.h"

#include "DisplayFormat.h"
#include "XlsxWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

const DataTable *ReportData::detailTable() const
{
    if (masterIsDetail)
        return &master;
    return detail ? &*detail : nullptr;
}

namespace ReportTemplate {

namespace {

enum class DataSet { Master, Detail, Settings, Unknown };

// Any name before the dot makes a token, so a misspelt data set gives empty text.
const QRegularExpression &tokenPattern()
{
    static const QRegularExpression pattern(
        u"\\{\\{\\s*(?:(#)|((?i:sum))\\s*\\(\\s*)?([A-Za-z_]\\w*)\\s*\\.\\s*([^{}|]*?)\\s*(?(2)\\)\\s*)"
        "(?:\\|\\s*([^{}]*?)\\s*)?\\}\\}"_s);
    return pattern;
}

// The parts of a token match.
enum Capture { Label = 1, Sum, Set, Field, Pattern };

DataSet dataSetOf(QStringView name)
{
    if (name.compare(u"RMDBDataSet1", Qt::CaseInsensitive) == 0)
        return DataSet::Master;
    if (name.compare(u"RMDBDataSet2", Qt::CaseInsensitive) == 0)
        return DataSet::Detail;
    if (name.compare(u"RMDBDataSetSystemInfo", Qt::CaseInsensitive) == 0)
        return DataSet::Settings;
    return DataSet::Unknown;
}

const DataTable *tableOf(const ReportData &data, DataSet set)
{
    switch (set) {
    case DataSet::Master:
        return &data.master;
    case DataSet::Detail:
        return data.detailTable();
    case DataSet::Settings:
        return data.printSettings ? &*data.printSettings : nullptr;
    case DataSet::Unknown:
        break;
    }
    return nullptr;
}

// Text with every token replaced by what make gives for it.
QString replaceTokens(QStringView text, const std::function<QString(const QRegularExpressionMatch &)> &make)
{
    QString out;
    out.reserve(text.size());
    qsizetype done = 0;
    auto it = tokenPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(done, m.capturedStart() - done);
        out += make(m);
        done = m.capturedEnd();
    }
    out += text.mid(done);
    return out;
}

// The tables, rows and cells of a template as an HTML reader sees them: an element
// ends at its end tag, or where the next row, cell or table end closes it.
class Structure
{
public:
    enum class Kind { Table, Row, Cell };
    struct Element
    {
        Kind kind = Kind::Table;
        qsizetype start = 0;
        qsizetype end = -1;
        int parent = -1;
        QList<int> children;
        int columnSpan = 1;
        // A row holding values of the detail rows outside any table nested in it.
        bool detailValues = false;
        // A cell holding "*" tokens of this data set outside any table nested in it.
        std::optional<DataSet> fieldSet;
    };

    explicit Structure(const QString &html)
    {
        auto tokens = tokenPattern().globalMatch(html);
        std::optional<QRegularExpressionMatch> token;
        auto nextToken = [&] { token = tokens.hasNext() ? std::optional(tokens.next()) : std::nullopt; };
        nextToken();
        // Tokens before a tag belong to what is open there; those inside it, to what it opens.
        auto takeTokensBefore = [&](qsizetype position) {
            for (; token && token->capturedStart() < position; nextToken())
                own(*token);
        };
        qsizetype at = 0;
        while (true) {
            const std::optional<Tag> tag = nextTag(html, at);
            if (!tag)
                break;
            takeTokensBefore(tag->start);
            handle(*tag);
            at = tag->end;
        }
        takeTokensBefore(html.size());
        while (!m_open.isEmpty())
            m_elements[m_open.takeLast()].end = html.size();
    }

    const QList<Element> &elements() const { return m_elements; }
    const Element &at(int index) const { return m_elements.at(index); }
    // Elements of the kind that are in no element of that kind themselves, in order.
    QList<int> outermost(const std::function<bool(const Element &)> &wanted) const
    {
        QList<int> found;
        qsizetype covered = -1;
        for (int i = 0; i < m_elements.size(); ++i) {
            const Element &e = m_elements.at(i);
            if (e.start >= covered && wanted(e)) {
                found << i;
                covered = e.end;
            }
        }
        return found;
    }

private:
    struct Tag
    {
        qsizetype start = 0;
        qsizetype end = 0;
        QString name;
        bool closing = false;
        QString text; // the whole tag, read for its attributes
    };

    static std::optional<Tag> nextTag(const QString &html, qsizetype from)
    {
        static const QRegularExpression tagPattern(
            u"<(/?)([A-Za-z][A-Za-z0-9]*)(?:[^>\"']|\"[^\"]*\"|'[^']*')*>|<!--.*?-->|<[!?][^>]*>"_s,
            QRegularExpression::DotMatchesEverythingOption);
        while (true) {
            const QRegularExpressionMatch m = tagPattern.match(html, from);
            if (!m.hasMatch())
                return std::nullopt;
            if (m.capturedLength(2) == 0) {
                from = m.capturedEnd();
                continue;
            }
            Tag tag{m.capturedStart(), m.capturedEnd(), m.captured(2).toLower(), m.capturedLength(1) > 0, {}};
            // Their text is not markup: a "<tr>" in a style sheet is no row.
            if (!tag.closing && (tag.name == u"style"_s || tag.name == u"script"_s || tag.name == u"title"_s
                                 || tag.name == u"textarea"_s)) {
                const qsizetype close = html.indexOf(u"</"_s + tag.name, tag.end, Qt::CaseInsensitive);
                tag.end = close < 0 ? html.size() : close;
            }
            tag.text = m.captured(0);
            return tag;
        }
    }

    void own(const QRegularExpressionMatch &token)
    {
        if (m_open.isEmpty())
            return;
        const int inner = m_open.last();
        const int cell = m_elements.at(inner).kind == Kind::Cell ? inner : -1;
        const int row = cell >= 0 ? m_elements.at(cell).parent : (m_elements.at(inner).kind == Kind::Row ? inner : -1);
        const DataSet set = dataSetOf(token.capturedView(Set));
        // A sum stands for all detail rows at once, so its row does not repeat.
        if (row >= 0 && set == DataSet::Detail && token.capturedLength(Label) == 0 && token.capturedLength(Sum) == 0)
            m_elements[row].detailValues = true;
        if (cell >= 0 && token.capturedView(Field) == u"*" && !m_elements.at(cell).fieldSet)
            m_elements[cell].fieldSet = set;
    }

    int open(Kind kind, qsizetype start)
    {
        Element e;
        e.kind = kind;
        e.start = start;
        e.parent = m_open.isEmpty() ? -1 : m_open.last();
        m_elements.append(e);
        const int index = int(m_elements.size() - 1);
        if (e.parent >= 0)
            m_elements[e.parent].children.append(index);
        m_open.append(index);
        return index;
    }

    Kind topKind() const { return m_elements.at(m_open.last()).kind; }
    bool inTable() const
    {
        for (int index : m_open) {
            if (m_elements.at(index).kind == Kind::Table)
                return true;
        }
        return false;
    }
    // Ends the open rows and cells of the innermost table at position.
    void closeToTable(qsizetype position)
    {
        while (!m_open.isEmpty() && topKind() != Kind::Table)
            m_elements[m_open.takeLast()].end = position;
    }

    void handle(const Tag &tag)
    {
        const QString &name = tag.name;
        if (name == u"table"_s) {
            if (tag.closing) {
                if (!inTable())
                    return;
                closeToTable(tag.start);
                m_elements[m_open.takeLast()].end = tag.end;
                return;
            }
            // A table opens inside a cell; anywhere else in a table it ends that table.
            if (inTable() && topKind() != Kind::Cell) {
                closeToTable(tag.start);
                m_elements[m_open.takeLast()].end = tag.start;
            }
            open(Kind::Table, tag.start);
        } else if (name == u"tr"_s) {
            if (!inTable() && tag.closing)
                return;
            // A row given without its table still makes one.
            if (!inTable())
                open(Kind::Table, tag.start);
            if (tag.closing) {
                if (topKind() == Kind::Cell)
                    m_elements[m_open.takeLast()].end = tag.start;
                if (topKind() == Kind::Row)
                    m_elements[m_open.takeLast()].end = tag.end;
                return;
            }
            closeToTable(tag.start);
            open(Kind::Row, tag.start);
        } else if (name == u"td"_s || name == u"th"_s) {
            if (!inTable() && tag.closing)
                return;
            if (!inTable())
                open(Kind::Table, tag.start);
            if (tag.closing) {
                if (topKind() == Kind::Cell)
                    m_elements[m_open.takeLast()].end = tag.end;
                return;
            }
            if (topKind() == Kind::Cell)
                m_elements[m_open.takeLast()].end = tag.start;
            if (topKind() == Kind::Table)
                open(Kind::Row, tag.start);
            const int cell = open(Kind::Cell, tag.start);
            static const QRegularExpression span(u"\\bcolspan\\s*=\\s*[\"']?\\s*(\\d+)"_s,
                                                 QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = span.match(tag.text);
            if (m.hasMatch())
                m_elements[cell].columnSpan = std::clamp(m.captured(1).toInt(), 1, 1000);
        } else if (name == u"thead"_s || name == u"tbody"_s || name == u"tfoot"_s) {
            if (inTable())
                closeToTable(tag.start);
        }
    }

    QList<Element> m_elements;
    QList<int> m_open;
};

// Repeats each cell that holds "*" tokens once per field of their data set.
QString expandFieldCells(const QString &html, const ReportData &data)
{
    const Structure structure(html);
    const QList<int> cells =
        structure.outermost([](const Structure::Element &e) { return e.kind == Structure::Kind::Cell && e.fieldSet; });
    if (cells.isEmpty())
        return html;
    QString out;
    qsizetype done = 0;
    for (int index : cells) {
        const Structure::Element &cell = structure.at(index);
        out += QStringView(html).mid(done, cell.start - done);
        done = cell.end;
        const DataTable *table = tableOf(data, *cell.fieldSet);
        if (!table)
            continue;
        const QStringView cellText = QStringView(html).mid(cell.start, cell.end - cell.start);
        for (const QString &field : table->fields()) {
            out += replaceTokens(cellText, [&](const QRegularExpressionMatch &token) {
                if (token.capturedView(Field) != u"*" || dataSetOf(token.capturedView(Set)) != *cell.fieldSet)
                    return token.captured(0);
                QString named = token.captured(Set) + u'.' + field;
                if (token.capturedLength(Sum) > 0)
                    named = token.captured(Sum) + u'(' + named + u')';
                named = u"{{"_s + token.captured(Label) + named;
                if (token.capturedLength(Pattern) > 0)
                    named += u'|' + token.captured(Pattern);
                return named + u"}}"_s;
            });
        }
    }
    out += QStringView(html).mid(done);
    return out;
}

// Only patterns made of digit places can go into a worksheet as a number format.
bool isPlainNumberPattern(const QString &pattern)
{
    for (QChar c : pattern) {
        if (c != u'0' && c != u'#' && c != u',' && c != u'.')
            return false;
    }
    return true;
}

// The sum of the values of the column that are numbers; none when no value is.
QVariant sumOf(const DataTable &table, int column)
{
    double sum = 0;
    bool any = false;
    for (const QVariantList &row : table.rows()) {
        double value = 0;
        if (DisplayFormat::toNumber(row.value(column), &value)) {
            sum += value;
            any = true;
        }
    }
    return any ? QVariant(sum) : QVariant();
}

// A piece of template compiled once and rendered once per row.
class Segment
{
public:
    Segment(QStringView text, const ReportData &data)
        : m_data(data)
    {
        qsizetype done = 0;
        auto it = tokenPattern().globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            Part part;
            part.literal = text.mid(done, m.capturedStart() - done).toString();
            part.set = dataSetOf(m.capturedView(Set));
            part.label = m.capturedLength(Label) > 0;
            const DataTable *table = tableOf(data, part.set);
            part.column = table ? table->columnOf(m.captured(Field)) : -1;
            part.pattern = m.captured(Pattern);
            if (m.capturedLength(Sum) > 0)
                part.sum = table && part.column >= 0 ? sumOf(*table, part.column) : QVariant();
            m_parts.append(part);
            done = m.capturedEnd();
        }
        m_tail = text.mid(done).toString();
    }

    // The template text as HTML, values escaped and their line breaks kept.
    void renderHtml(int detailRow, QString &out) const
    {
        for (const Part &part : m_parts) {
            out += part.literal;
            QString shown = text(part, detailRow).toHtmlEscaped();
            if (shown.contains(u'\n') || shown.contains(u'\r')) {
                shown.replace(u"\r\n"_s, u"\n"_s);
                shown.replace(u'\r', u'\n');
                shown.replace(u"\n"_s, u"<br />"_s);
            }
            out += shown;
        }
        out += m_tail;
    }

    // The template text as plain text.
    QString renderText(int detailRow) const
    {
        QString out;
        for (const Part &part : m_parts)
            out += part.literal + text(part, detailRow);
        return out + m_tail;
    }

    // The value when the segment is nothing but one value and blanks around it.
    std::optional<std::pair<QVariant, QString>> singleValue(int detailRow) const
    {
        if (m_parts.size() != 1 || m_parts.first().label || !m_parts.first().literal.trimmed().isEmpty()
            || !m_tail.trimmed().isEmpty())
            return std::nullopt;
        return std::pair{value(m_parts.first(), detailRow), m_parts.first().pattern};
    }

private:
    struct Part
    {
        QString literal;
        DataSet set = DataSet::Master;
        bool label = false;
        int column = -1;
        QString pattern;
        // The sum of the column over all rows, for a sum token.
        std::optional<QVariant> sum;
    };

    QVariant value(const Part &part, int detailRow) const
    {
        if (part.sum)
            return *part.sum;
        const DataTable *table = tableOf(m_data, part.set);
        if (!table || part.column < 0)
            return {};
        const int row = part.set == DataSet::Detail ? detailRow : 0;
        return row < table->rowCount() ? table->value(row, part.column) : QVariant();
    }

    QString text(const Part &part, int detailRow) const
    {
        if (!part.label)
            return DisplayFormat::text(value(part, detailRow), part.pattern);
        const DataTable *table = tableOf(m_data, part.set);
        return table && part.column >= 0 ? table->labels().at(part.column) : QString();
    }

    const ReportData &m_data;
    QList<Part> m_parts;
    QString m_tail;
};

// The template with its field cells expanded and the rows that repeat per detail row.
struct Expanded
{
    Expanded(const QString &templateHtml, const ReportData &data)
        : html(expandFieldCells(templateHtml, data))
        , structure(html)
        , repeating(structure.outermost(
              [](const Structure::Element &e) { return e.kind == Structure::Kind::Row && e.detailValues; }))
    {
        const DataTable *detail = data.detailTable();
        detailRows = detail ? detail->rowCount() : 0;
    }

    QStringView span(qsizetype from, qsizetype to) const { return QStringView(html).mid(from, to - from); }

    QString html;
    Structure structure;
    QList<int> repeating;
    int detailRows = 0;
};

} // namespace

QString modelFileName()
{
    return u"系统模板Grid.html"_s;
}

QString fontFamily()
{
    static const QString family = [] {
        const QString wanted = u"WenQuanYi Micro Hei"_s;
        return QFontDatabase::families().contains(wanted) ? wanted
                                                          : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

namespace {

QString fillExpanded(const Expanded &t, const ReportData &data)
{
    QString out;
    out.reserve(t.html.size());
    qsizetype done = 0;
    for (int index : t.repeating) {
        const Structure::Element &row = t.structure.at(index);
        Segment(t.span(done, row.start), data).renderHtml(0, out);
        const Segment rowSegment(t.span(row.start, row.end), data);
        for (int r = 0; r < t.detailRows; ++r)
            rowSegment.renderHtml(r, out);
        done = row.end;
    }
    Segment(t.span(done, t.html.size()), data).renderHtml(0, out);
    return out;
}

} // namespace

QString fill(const QString &templateHtml, const ReportData &data)
{
    return fillExpanded(Expanded(templateHtml, data), data);
}

namespace {

QFont reportFont()
{
    QFont font(fontFamily());
    font.setPointSizeF(10);
    return font;
}

} // namespace

std::unique_ptr<QTextDocument> document(const QString &filledHtml)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(reportFont());
    doc->setHtml(filledHtml);
    return doc;
}

namespace {

// A printed page: the body the document fills and the footer under it, in the
// printer's pixels.
struct Sheet
{
    explicit Sheet(QPrinter &printer)
        : page(printer.pageRect(QPrinter::DevicePixel).size())
        , footerFont(fontFamily())
    {
        footerFont.setPointSizeF(9);
        footerHeight = QFontMetricsF(footerFont, &printer).height() * 2;
    }

    // Laid out in the printer's resolution, so lengths given in pixels scale with it.
    void fit(QTextDocument &document, QPrinter &printer) const
    {
        document.documentLayout()->setPaintDevice(&printer);
        document.setPageSize(bodySize());
    }
    // The filled HTML as a document laid out once, on the printer's pages; edit may
    // change it before that. A document with a page size lays itself out on every
    // change, and its layout, once made, first for the screen; without one it waits.
    std::unique_ptr<QTextDocument> layOut(const QString &filledHtml, QPrinter &printer,
                                          const std::function<bool(QTextDocument &)> &edit = {}) const
    {
        auto doc = std::make_unique<QTextDocument>();
        doc->setPageSize(QSizeF(0, 0));
        doc->documentLayout()->setPaintDevice(&printer);
        doc->setDefaultFont(reportFont());
        doc->setHtml(filledHtml);
        if (edit && !edit(*doc))
            return nullptr;
        doc->setPageSize(bodySize());
        return doc;
    }
    qreal bodyHeight() const { return page.height() - footerHeight; }
    QSizeF bodySize() const { return QSizeF(page.width(), bodyHeight()); }

    QSizeF page;
    QFont footerFont;
    qreal footerHeight = 0;
};

// Pages of laid out documents, printed one after the other and numbered together.
struct PageRun
{
    QTextDocument *document = nullptr;
    int pages = 0;
};

void printPages(QPainter &painter, QPrinter &printer, const Sheet &sheet, const QList<PageRun> &runs)
{
    int count = 0;
    for (const PageRun &run : runs)
        count += run.pages;
    const qreal bodyHeight = sheet.bodyHeight();
    int number = 0;
    for (const PageRun &run : runs) {
        for (int i = 0; i < run.pages; ++i) {
            if (number > 0)
                printer.newPage();
            ++number;
            painter.save();
            painter.translate(0, -i * bodyHeight);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, i * bodyHeight, sheet.page.width(), bodyHeight);
            painter.setClipRect(context.clip);
            run.document->documentLayout()->draw(&painter, context);
            painter.restore();
            painter.setFont(sheet.footerFont);
            painter.drawText(QRectF(0, bodyHeight, sheet.page.width(), sheet.footerHeight), Qt::AlignCenter,
                             u"第 %1 页 / 共 %2 页"_s.arg(number).arg(count));
        }
    }
}

QString beginPrint(QPainter &painter, QPrinter &printer)
{
    if (!painter.begin(&printer))
        return u"无法打印到 %1"_s.arg(printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName());
    return {};
}

// Qt lays out and draws a long table at more than its length's cost: each page it
// draws walks every page the table spans, and every cell it looks up costs more the
// longer the table. A long detail table is laid out a few pages at a time instead:
// each part is the report up to the detail rows (the text before the table dropped
// after the first part) with the next rows. Only a part's full pages are printed; the
// rows on its last page start the next part, so pages break as they would in one
// document. The parts share the column widths of the first, which holds the first
// rowsPerPart rows; the others hold rows for pagesPerPart pages and one more, which
// shows the last of them full, so that a page is laid out once.
class Parts
{
public:
    static constexpr int rowsPerPart = 400;
    static constexpr int pagesPerPart = 2;

    Parts(const Expanded &t, const ReportData &data, QPrinter &printer, const Sheet &sheet)
        : m_t(t)
        , m_printer(printer)
        , m_sheet(sheet)
    {
        if (t.repeating.size() != 1 || t.detailRows <= rowsPerPart)
            return;
        const Structure::Element &row = t.structure.at(t.repeating.first());
        if (row.parent < 0 || t.structure.at(row.parent).parent >= 0)
            return;
        Segment(t.span(0, row.start), data).renderHtml(0, m_lead);
        Segment(t.span(row.end, t.html.size()), data).renderHtml(0, m_tail);
        m_row = std::make_unique<Segment>(t.span(row.start, row.end), data);
        m_ok = layOut();
    }

    // Empty when the report does not split this way; it is then printed whole.
    QList<PageRun> runs() const
    {
        QList<PageRun> runs;
        if (m_ok) {
            for (const Part &part : m_parts)
                runs.append({part.document.get(), part.pages});
        }
        return runs;
    }

private:
    struct Part
    {
        std::unique_ptr<QTextDocument> document;
        QTextTable *table = nullptr;
        int pages = 0;
    };

    bool layOut()
    {
        int count = rowsPerPart;
        for (int first = 0; first < m_t.detailRows;) {
            while (true) {
                const bool last = first + count >= m_t.detailRows;
                Part part = make(first, std::min(count, m_t.detailRows - first), last);
                if (!part.table)
                    return false;
                if (last) {
                    m_parts.push_back(std::move(part));
                    return true;
                }
                const std::optional<int> next = nextFirst(part, first);
                if (!next)
                    return false;
                if (*next > first) {
                    // Its last page comes again at the top of the next part.
                    --part.pages;
                    // Rows for pagesPerPart pages as full as this part's, and one
                    // more to start the next page.
                    const int perPage = std::max((*next - first) / part.pages, 1);
                    count = perPage * pagesPerPart + 1;
                    m_parts.push_back(std::move(part));
                    first = *next;
                    break;
                }
                count *= 2;
            }
        }
        return true;
    }

    Part make(int first, int count, bool last)
    {
        QString html = m_lead;
        for (int r = first; r < first + count; ++r)
            m_row->renderHtml(r, html);
        html += last ? m_tail : u"</table>"_s;
        Part part;
        part.document = m_sheet.layOut(html, m_printer, [&](QTextDocument &doc) {
            const QList<QTextFrame *> frames = doc.rootFrame()->childFrames();
            if (m_parts.empty())
                m_tableIndex = int(frames.size()) - 1;
            auto *table = qobject_cast<QTextTable *>(frames.value(m_tableIndex));
            if (!table)
                return false;
            // All rows before the detail rows must be the header Qt repeats on each page.
            if (m_parts.empty())
                m_headerRows = table->format().headerRowCount();
            const int rows = table->rows() - m_headerRows - count;
            if (table->format().headerRowCount() != m_headerRows || rows < 0 || (!last && rows > 0))
                return false;
            if (first > 0) {
                // The text before the table was printed with the first part.
                QTextCursor cursor(&doc);
                cursor.setPosition(table->firstPosition() - 1, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                QTextBlockFormat none;
                none.setLineHeight(0, QTextBlockFormat::FixedHeight);
                cursor.setBlockFormat(none);
            }
            if (!m_widths.isEmpty()) {
                QTextTableFormat format = table->format();
                format.setColumnWidthConstraints(m_widths);
                table->setFormat(format);
            }
            part.table = table;
            return true;
        });
        if (!part.document)
            return {};
        if (m_widths.isEmpty() && !measureWidths(*part.document, *part.table))
            return {};
        part.pages = part.document->pageCount();
        return part;
    }

    // The columns as Qt sized them for the first part, as shares of the table.
    bool measureWidths(QTextDocument &doc, QTextTable &table)
    {
        if (table.format().width().type() != QTextLength::PercentageLength
            && table.format().width().type() != QTextLength::FixedLength)
            return false;
        const int columns = table.columns();
        QAbstractTextDocumentLayout *layout = doc.documentLayout();
        for (int r = 0; r < table.rows(); ++r) {
            QList<qreal> lefts;
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                if (cell.column() != c || cell.columnSpan() != 1)
                    break;
                lefts << layout->blockBoundingRect(cell.firstCursorPosition().block()).left();
            }
            if (lefts.size() != columns)
                continue;
            lefts << layout->frameBoundingRect(&table).right();
            const qreal whole = lefts.last() - lefts.first();
            for (int c = 0; c < columns; ++c) {
                if (lefts.at(c + 1) <= lefts.at(c))
                    return false;
                m_widths << QTextLength(QTextLength::PercentageLength, 100 * (lefts.at(c + 1) - lefts.at(c)) / whole);
            }
            return true;
        }
        return false;
    }

    // The first detail row on the part's last page, or the part's first when the rows
    // end before it; none when a row runs onto it.
    std::optional<int> nextFirst(const Part &part, int first) const
    {
        if (part.pages < 2)
            return first;
        QAbstractTextDocumentLayout *layout = part.document->documentLayout();
        const qreal lastPageTop = (part.pages - 1) * m_sheet.bodyHeight();
        const QTextTable &table = *part.table;
        const auto top = [&](int r) {
            return layout->blockBoundingRect(table.cellAt(r, 0).firstCursorPosition().block()).top();
        };
        int r = m_headerRows;
        while (r < table.rows() && top(r) < lastPageTop)
            ++r;
        // A cell reaching down from the row above ties the rows together.
        if (r < table.rows() && table.cellAt(r, 0).row() != r)
            return std::nullopt;
        if (r > m_headerRows) {
            for (int c = 0; c < table.columns(); ++c) {
                if (layout->blockBoundingRect(table.cellAt(r - 1, c).lastCursorPosition().block()).bottom() > lastPageTop)
                    return std::nullopt;
            }
        }
        if (r == table.rows())
            return first;
        return first + r - m_headerRows;
    }

    const Expanded &m_t;
    QPrinter &m_printer;
    const Sheet &m_sheet;
    QString m_lead;
    QString m_tail;
    std::unique_ptr<Segment> m_row;
    std::vector<Part> m_parts;
    int m_tableIndex = -1;
    int m_headerRows = 0;
    QList<QTextLength> m_widths;
    bool m_ok = false;
};

} // namespace

QString print(QTextDocument &document, QPrinter &printer)
{
    QPainter painter;
    if (const QString error = beginPrint(painter, printer); !error.isEmpty())
        return error;
    const Sheet sheet(printer);
    sheet.fit(document, printer);
    printPages(painter, printer, sheet, {{&document, document.pageCount()}});
    painter.end();
    return {};
}

QString print(const QString &templateHtml, const ReportData &data, QPrinter &printer, int *pageCount)
{
    QPainter painter;
    if (const QString error = beginPrint(painter, printer); !error.isEmpty())
        return error;
    const Sheet sheet(printer);
    const Expanded t(templateHtml, data);
    const Parts parts(t, data, printer, sheet);
    QList<PageRun> runs = parts.runs();
    std::unique_ptr<QTextDocument> whole;
    if (runs.isEmpty()) {
        whole = sheet.layOut(fillExpanded(t, data), printer);
        runs.append({whole.get(), whole->pageCount()});
    }
    printPages(painter, printer, sheet, runs);
    painter.end();
    if (pageCount) {
        *pageCount = 0;
        for (const PageRun &run : runs)
            *pageCount += run.pages;
    }
    return {};
}

namespace {

// Writes the filled report straight from the template's structure, one sheet row per
// line of text and per table row, without laying the report out.
class SheetExport
{
public:
    SheetExport(const Expanded &expanded, const ReportData &data, XlsxWriter &writer)
        : m_t(expanded)
        , m_data(data)
        , m_writer(writer)
    {
    }

    void write()
    {
        qsizetype done = 0;
        for (int index : m_t.structure.outermost([](const Structure::Element &e) {
                 return e.kind == Structure::Kind::Table;
             })) {
            writeLines(done, m_t.structure.at(index).start);
            writeTable(index, 0, false);
            done = m_t.structure.at(index).end;
        }
        writeLines(done, m_t.html.size());
    }

private:
    // Text as the report shows it, blocks split by U+2029.
    static QString shownText(const QString &html)
    {
        QString text = QTextDocumentFragment::fromHtml(html).toRawText();
        // A cell read alone comes as a table of its own, with the marks of its frame.
        text.remove(QChar(0xFDD0));
        text.remove(QChar(0xFDD1));
        text.replace(QChar::Nbsp, u' ');
        text.replace(QChar::LineSeparator, u'\n');
        return text;
    }

    void writeLines(qsizetype from, qsizetype to)
    {
        const QString text = shownText(m_t.span(from, to).toString());
        for (const QString &line : text.split(QChar::ParagraphSeparator)) {
            const QString shown = Segment(line, m_data).renderText(0).trimmed();
            if (!shown.isEmpty()) {
                m_writer.writeText(m_row, 0, shown);
                ++m_row;
            }
        }
    }

    void writeTable(int table, int detailRow, bool repeated)
    {
        for (int row : m_t.structure.at(table).children) {
            if (!repeated && m_t.repeating.contains(row)) {
                for (int r = 0; r < m_t.detailRows; ++r)
                    writeRow(row, r, true);
            } else {
                writeRow(row, detailRow, repeated);
            }
        }
    }

    void writeRow(int row, int detailRow, bool repeated)
    {
        int column = 0;
        QList<int> nested;
        for (int index : m_t.structure.at(row).children) {
            const Structure::Element &cell = m_t.structure.at(index);
            writeCell(column, cellSegment(index), detailRow);
            column += cell.columnSpan;
            for (int child : cell.children)
                nested << child;
        }
        ++m_row;
        // Tables in a cell follow the row that holds them.
        for (int table : nested)
            writeTable(table, detailRow, repeated);
    }

    const Segment &cellSegment(int index)
    {
        auto it = m_cells.find(index);
        if (it == m_cells.end()) {
            const Structure::Element &cell = m_t.structure.at(index);
            QString html;
            qsizetype done = cell.start;
            for (int table : cell.children) {
                html += m_t.span(done, m_t.structure.at(table).start);
                done = m_t.structure.at(table).end;
            }
            html += m_t.span(done, cell.end);
            it = m_cells.emplace(index, std::make_unique<Segment>(shownText(html), m_data)).first;
        }
        return *it->second;
    }

    void writeCell(int column, const Segment &segment, int detailRow)
    {
        if (const auto single = segment.singleValue(detailRow)) {
            const auto &[value, pattern] = *single;
            double number = 0;
            if (isPlainNumberPattern(pattern) && (DisplayFormat::isNumeric(value) || !pattern.isEmpty())
                && DisplayFormat::toNumber(value, &number)) {
                m_writer.writeNumber(m_row, column, number, pattern);
                return;
            }
            if (value.typeId() == QMetaType::QDate) {
                m_writer.writeDateTime(m_row, column, value.toDate().startOfDay(), u"yyyy-mm-dd"_s);
                return;
            }
            if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid()) {
                const QDateTime dt = value.toDateTime();
                m_writer.writeDateTime(m_row, column, dt,
                                       dt.time() == QTime(0, 0) ? u"yyyy-mm-dd"_s : u"yyyy-mm-dd hh:mm:ss"_s);
                return;
            }
        }
        const QString text = segment.renderText(detailRow).trimmed();
        if (!text.isEmpty())
            m_writer.writeText(m_row, column, text);
    }

    const Expanded &m_t;
    const ReportData &m_data;
    XlsxWriter &m_writer;
    std::map<int, std::unique_ptr<Segment>> m_cells;
    int m_row = 0;
};

} // namespace

QString exportToExcel(const QString &templateHtml, const ReportData &data, const QString &fileName,
                      QStringList *warnings)
{
    const Expanded expanded(templateHtml, data);
    XlsxWriter writer(fileName);
    SheetExport(expanded, data, writer).write();
    const QString error = writer.save();
    if (warnings)
        *warnings = writer.warnings();
    return error;
}

} // namespace ReportTemplate
