#include "ReportTemplate.h"

#include "DisplayFormat.h"
#include "XlsxWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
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
    const bool numbers = column >= 0 && column < table.columnCount() && table.kind(column) == DataTable::Kind::Number;
    for (int r = 0; r < table.rowCount(); ++r) {
        double value = 0;
        if (numbers ? !table.isNull(r, column) : DisplayFormat::toNumber(table.value(r, column), &value)) {
            sum += numbers ? table.number(r, column) : value;
            any = true;
        }
    }
    return any ? QVariant(sum) : QVariant();
}

// Text as the report shows it, blocks split by U+2029.
QString shownText(const QString &html)
{
    QString text = QTextDocumentFragment::fromHtml(html).toRawText();
    // A cell read alone comes as a table of its own, with the marks of its frame.
    text.remove(QChar(0xFDD0));
    text.remove(QChar(0xFDD1));
    text.replace(QChar::Nbsp, u' ');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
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

// Takes down what Qt draws as long as it is opaque rectangles filled with one colour.
class FillRecorder : public QPaintEngine
{
public:
    // Rectangles in the painter's coordinates before any transformation.
    struct Fill
    {
        QColor colour;
        bool antialiased = false;
        QList<QRectF> rects;
    };

    FillRecorder()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool failed() const { return m_failed; }
    // The fills in the order drawn; those of one colour together when no fill covers
    // another of a different one, so that the order does not show.
    std::vector<Fill> fills() const
    {
        std::vector<Fill> grouped;
        for (const Fill &fill : m_fills) {
            auto same = std::find_if(grouped.begin(), grouped.end(), [&](const Fill &g) { return sameState(g, fill); });
            if (same == grouped.end())
                grouped.push_back(fill);
            else
                same->rects << fill.rects;
        }
        for (std::size_t a = 0; a < grouped.size(); ++a) {
            for (std::size_t b = a + 1; b < grouped.size(); ++b) {
                for (const QRectF &ra : grouped[a].rects) {
                    for (const QRectF &rb : grouped[b].rects) {
                        if (ra.intersects(rb))
                            return m_fills;
                    }
                }
            }
        }
        return grouped;
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags flags = state.state();
        if (flags & DirtyPen)
            m_pen = state.pen();
        if (flags & DirtyBrush)
            m_brush = state.brush();
        if (flags & DirtyTransform)
            m_transform = state.transform();
        if (flags & DirtyHints)
            m_antialiased = state.renderHints().testFlag(QPainter::Antialiasing);
        if (flags & DirtyOpacity)
            m_opaque = state.opacity() == 1;
        if (flags & DirtyCompositionMode)
            m_sourceOver = state.compositionMode() == QPainter::CompositionMode_SourceOver;
    }

    void drawRects(const QRectF *rects, int count) override
    {
        if (m_pen.style() != Qt::NoPen || m_brush.style() != Qt::SolidPattern || m_brush.color().alpha() != 255
            || !m_opaque || !m_sourceOver || m_transform.type() > QTransform::TxScale) {
            m_failed = true;
            return;
        }
        Fill fill{m_brush.color(), m_antialiased, {}};
        for (int i = 0; i < count; ++i)
            fill.rects << m_transform.mapRect(rects[i]);
        if (!m_fills.empty() && sameState(m_fills.back(), fill))
            m_fills.back().rects << fill.rects;
        else
            m_fills.push_back(fill);
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }
    void drawLines(const QLine *, int) override { m_failed = true; }
    void drawLines(const QLineF *, int) override { m_failed = true; }
    void drawEllipse(const QRectF &) override { m_failed = true; }
    void drawEllipse(const QRect &) override { m_failed = true; }
    void drawPath(const QPainterPath &) override { m_failed = true; }
    void drawPoints(const QPointF *, int) override { m_failed = true; }
    void drawPoints(const QPoint *, int) override { m_failed = true; }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { m_failed = true; }
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override { m_failed = true; }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { m_failed = true; }
    void drawTextItem(const QPointF &, const QTextItem &) override { m_failed = true; }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { m_failed = true; }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
    {
        m_failed = true;
    }

private:
    static bool sameState(const Fill &a, const Fill &b)
    {
        return a.colour == b.colour && a.antialiased == b.antialiased;
    }

    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
    bool m_antialiased = false;
    bool m_opaque = true;
    bool m_sourceOver = true;
    bool m_failed = false;
    std::vector<Fill> m_fills;
};

// A device like the printer that only takes down fills.
class FillDevice : public QPaintDevice
{
public:
    explicit FillDevice(const QPaintDevice &like)
        : m_like(like)
    {
    }
    QPaintEngine *paintEngine() const override { return &m_recorder; }
    FillRecorder &recorder() { return m_recorder; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_like.width();
        case PdmHeight:
            return m_like.height();
        case PdmWidthMM:
            return m_like.widthMM();
        case PdmHeightMM:
            return m_like.heightMM();
        case PdmNumColors:
            return m_like.colorCount();
        case PdmDepth:
            return m_like.depth();
        case PdmDpiX:
            return m_like.logicalDpiX();
        case PdmDpiY:
            return m_like.logicalDpiY();
        case PdmPhysicalDpiX:
            return m_like.physicalDpiX();
        case PdmPhysicalDpiY:
            return m_like.physicalDpiY();
        case PdmDevicePixelRatio:
            return int(m_like.devicePixelRatio());
        case PdmDevicePixelRatioScaled:
            return int(m_like.devicePixelRatioF() * devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QPaintDevice &m_like;
    mutable FillRecorder m_recorder;
};

// A page of blank detail rows: Qt draws what lies above the rows (the header) each
// time; the rows' borders and backgrounds, taken down once, are filled colour by colour.
struct BlankPage
{
    std::unique_ptr<QTextDocument> document;
    int page = 0;
    // Where the rows begin.
    qreal rowsTop = 0;
    std::vector<FillRecorder::Fill> fills;
};

// Detail rows set in one line each, drawn on a page of blank rows.
struct StampedPage
{
    const BlankPage *blank = nullptr;
    // Sets each text at the place of its blank cell. Texts are set again to be drawn
    // rather than kept from being measured: the pages of a long report would hold
    // them all at once.
    std::function<void(QPainter &)> drawTexts;
};

// Pages of laid out documents, printed one after the other and numbered together;
// or one stamped page.
struct PageRun
{
    QTextDocument *document = nullptr;
    int pages = 0;
    const StampedPage *stamped = nullptr;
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
            const int page = run.stamped ? run.stamped->blank->page : i;
            painter.save();
            painter.translate(0, -page * bodyHeight);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, page * bodyHeight, sheet.page.width(), bodyHeight);
            painter.setClipRect(context.clip);
            if (run.stamped) {
                const BlankPage &blank = *run.stamped->blank;
                QAbstractTextDocumentLayout::PaintContext above = context;
                above.clip.setBottom(blank.rowsTop);
                painter.setClipRect(above.clip);
                blank.document->documentLayout()->draw(&painter, above);
                QRectF rows = context.clip;
                rows.setTop(blank.rowsTop);
                painter.setClipRect(rows);
                painter.save();
                painter.resetTransform();
                painter.setPen(Qt::NoPen);
                for (const FillRecorder::Fill &fill : blank.fills) {
                    painter.setRenderHint(QPainter::Antialiasing, fill.antialiased);
                    painter.setBrush(fill.colour);
                    // One by one, as Qt fills them: a viewer smooths the edges of one
                    // shape of many rectangles otherwise.
                    for (const QRectF &rect : fill.rects)
                        painter.drawRect(rect);
                }
                painter.restore();
                painter.setClipRect(context.clip);
                painter.setPen(context.palette.color(QPalette::Text));
                run.stamped->drawTexts(painter);
            } else {
                run.document->documentLayout()->draw(&painter, context);
            }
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
// document. The parts share the column widths of the first rowsPerPart rows: those
// of the first part when it holds them, else of a table of the rows among them with
// the widest texts and words, which Qt sizes the same. The other parts hold rows for
// pagesPerPart pages and one more, which shows the last of them full, so that a page
// is laid out once. Pages of rows of one line each are stamped rather than laid out
// (see prepareStamp).
class Parts
{
public:
    static constexpr int rowsPerPart = 400;
    static constexpr int pagesPerPart = 2;
    // The first part's rows when the columns are sized without it.
    static constexpr int firstRows = 64;
    // A line width no text reaches.
    static constexpr qreal unbounded = 1e6;
    // Pages that need more blank rows than this to repeat are laid out as before.
    static constexpr int maxBlankRows = 2000;

    Parts(const Expanded &t, const ReportData &data, QPrinter &printer, const Sheet &sheet)
        : m_t(t)
        , m_data(data)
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
                runs.append({part.document.get(), part.pages, part.stamped.get()});
        }
        return runs;
    }

private:
    struct Part
    {
        std::unique_ptr<QTextDocument> document;
        QTextTable *table = nullptr;
        int pages = 0;
        std::unique_ptr<StampedPage> stamped;
    };

    // How a column's texts are set: as Qt set them in the first part.
    struct Column
    {
        std::unique_ptr<Segment> segment;
        // Once a text of the column was seen in the first part.
        bool known = false;
        QTextCharFormat format;
        QTextBlockFormat blockFormat;
        QFont font;
        QTextOption option;
        qreal width = 0;
        QPointF linePosition;
        qreal lineHeight = 0;
        qreal ascent = 0;
    };

    bool layOut()
    {
        // The first part sizes the columns, unless its widest rows alone show Qt the
        // same widths: then it needs to hold only the rows of its first pages.
        int count = rowsPerPart;
        if (setUpColumns() && measureWidest())
            count = firstRows;
        for (int first = 0; first < m_t.detailRows;) {
            if (std::unique_ptr<StampedPage> page = stamp(first)) {
                Part part;
                part.pages = 1;
                part.stamped = std::move(page);
                m_parts.push_back(std::move(part));
                first += m_stampRows;
                continue;
            }
            while (true) {
                const bool last = first + count >= m_t.detailRows;
                const int rows = std::min(count, m_t.detailRows - first);
                Part part = make(rowsHtml(first, rows), rows, first > 0, last);
                if (!part.table)
                    return false;
                if (m_widths.isEmpty() && !measureWidths(*part.document, *part.table))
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
                    if (m_parts.size() == 1 && !m_columns.empty())
                        prepareStamp(perPage);
                    first = *next;
                    break;
                }
                count *= 2;
            }
        }
        return true;
    }

    QString rowsHtml(int first, int count) const
    {
        QString html;
        for (int r = first; r < first + count; ++r)
            m_row->renderHtml(r, html);
        return html;
    }

    // Rows past the data's end are blank.
    QString blankRows(int count) const { return rowsHtml(m_t.detailRows, count); }

    // The report up to the detail rows (or only the table's header, with dropLead),
    // the rows given and the rest of the report when last.
    Part make(const QString &rows, int count, bool dropLead, bool last)
    {
        QString html = m_lead + rows;
        html += last ? m_tail : u"</table>"_s;
        Part part;
        part.document = m_sheet.layOut(html, m_printer, [&](QTextDocument &doc) {
            const QList<QTextFrame *> frames = doc.rootFrame()->childFrames();
            const bool firstMade = m_tableIndex < 0;
            if (firstMade)
                m_tableIndex = int(frames.size()) - 1;
            auto *table = qobject_cast<QTextTable *>(frames.value(m_tableIndex));
            if (!table)
                return false;
            // All rows before the detail rows must be the header Qt repeats on each page.
            if (firstMade)
                m_headerRows = table->format().headerRowCount();
            const int more = table->rows() - m_headerRows - count;
            if (table->format().headerRowCount() != m_headerRows || more < 0 || (!last && more > 0))
                return false;
            if (dropLead) {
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

    // The repeated row's cells as columns of one value each, set as Qt sets a blank
    // row's cells.
    bool setUpColumns()
    {
        const Structure::Element &row = m_t.structure.at(m_t.repeating.first());
        std::vector<Column> columns(row.children.size());
        for (int c = 0; c < int(columns.size()); ++c) {
            const Structure::Element &cell = m_t.structure.at(row.children.at(c));
            if (cell.kind != Structure::Kind::Cell || cell.columnSpan != 1 || !cell.children.isEmpty())
                return false;
            columns[c].segment = std::make_unique<Segment>(shownText(m_t.span(cell.start, cell.end).toString()), m_data);
            if (!columns[c].segment->singleValue(0))
                return false;
        }
        const Part probe = make(blankRows(1), 1, false, false);
        if (!probe.table || probe.table->columns() != int(columns.size()))
            return false;
        for (int c = 0; c < int(columns.size()); ++c) {
            const QTextTableCell cell = probe.table->cellAt(m_headerRows, c);
            const QTextBlock block = cell.firstCursorPosition().block();
            if (cell.columnSpan() != 1 || block != cell.lastCursorPosition().block() || !block.text().isEmpty()
                || block.blockFormat().hasProperty(QTextFormat::BackgroundBrush) || !plain(block.charFormat()))
                return false;
            // Enough to measure texts: a blank cell may take the format of the block
            // after it, so the alignment of the texts is taken from texts.
            columns[c].font = QFont(block.charFormat().font(), &m_printer);
            columns[c].option = block.layout()->textOption();
        }
        m_columns = std::move(columns);
        return true;
    }

    // Qt sizes a column by the widest text and the widest word in it, so the rows
    // holding them size the columns as all the rows do.
    bool measureWidest()
    {
        const int columns = int(m_columns.size());
        const int rows = std::min(rowsPerPart, m_t.detailRows);
        // The row with the widest text and the one with the widest word, per column.
        std::vector<std::pair<qreal, int>> widest(2 * columns, {-1, 0});
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const QString text = cellText(r, c);
                if (text.isEmpty())
                    continue;
                if (!plainText(text))
                    return false;
                const std::unique_ptr<QTextLayout> layout = lineOf(m_columns[c], text, unbounded);
                if (!layout)
                    return false;
                widest[2 * c] = std::max(widest[2 * c], {layout->maximumWidth(), -r});
                widest[2 * c + 1] = std::max(widest[2 * c + 1], {layout->minimumWidth(), -r});
            }
        }
        std::vector<int> chosen;
        for (const auto &[width, row] : widest)
            chosen.push_back(-row);
        std::sort(chosen.begin(), chosen.end());
        chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
        QString html;
        for (int r : chosen)
            m_row->renderHtml(r, html);
        Part part = make(html, int(chosen.size()), false, false);
        if (!part.table)
            return false;
        // Qt measured these texts as lineOf does.
        for (int k = 0; k < int(chosen.size()); ++k) {
            for (int c = 0; c < columns; ++c) {
                const QTextBlock block = part.table->cellAt(m_headerRows + k, c).firstCursorPosition().block();
                const QString text = cellText(chosen[k], c);
                if (block.text() != text)
                    return false;
                if (text.isEmpty())
                    continue;
                const std::unique_ptr<QTextLayout> layout = lineOf(m_columns[c], text, unbounded);
                if (!layout || layout->maximumWidth() != block.layout()->maximumWidth()
                    || layout->minimumWidth() != block.layout()->minimumWidth())
                    return false;
            }
        }
        if (!measureWidths(*part.document, *part.table)) {
            m_widths.clear();
            return false;
        }
        return true;
    }

    // Most detail rows are one line of plain text in each cell, so their pages differ
    // from a page of blank rows only in the texts. Such pages are drawn from one page
    // of a part of blank rows, with the texts set line by line: Qt lays out each cell
    // twice, once only to size the columns, and draws each border of each cell with
    // changes of state of its own. Rows are stamped only where Qt sets the first part's
    // texts as lineOf does, and only whole pages of rows that fit their cells.
    void prepareStamp(int perPage)
    {
        const Part &first = m_parts.front();
        const QTextTable &table = *first.table;
        const int columns = table.columns();
        if (int(m_columns.size()) != columns) {
            m_columns.clear();
            return;
        }
        for (int k = 0; k < table.rows() - m_headerRows; ++k) {
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table.cellAt(m_headerRows + k, c);
                const QTextBlock block = cell.firstCursorPosition().block();
                if (cell.row() != m_headerRows + k || cell.rowSpan() != 1 || cell.columnSpan() != 1
                    || block != cell.lastCursorPosition().block()) {
                    m_columns.clear();
                    return;
                }
                Column &column = m_columns[c];
                const QString text = cellText(k, c);
                if (block.text() != text) {
                    m_columns.clear();
                    return;
                }
                if (text.isEmpty())
                    continue;
                QTextBlock::iterator fragment = block.begin();
                const QTextCharFormat format = fragment.fragment().charFormat();
                if (!column.known && plain(format)) {
                    column.known = true;
                    column.format = format;
                    column.blockFormat = block.blockFormat();
                    column.font = QFont(format.font(), &m_printer);
                    column.option = block.layout()->textOption();
                }
                const QTextLine line = block.layout()->lineAt(0);
                const std::unique_ptr<QTextLayout> mine = lineOf(column, text, line.width());
                // A text Qt wraps must not fit one line here either.
                if (!(++fragment).atEnd() || !column.known || format != column.format
                    || block.blockFormat() != column.blockFormat || bool(mine) != (block.layout()->lineCount() == 1)
                    || (mine && !sameLine(mine->lineAt(0), line))) {
                    m_columns.clear();
                    return;
                }
            }
        }
        // Enough blank rows for three full pages and more: the first page held fewer
        // rows when the text before the table took room on it.
        Part blank;
        for (int rows = perPage * 4; !blank.table || blank.pages < 4; rows *= 2) {
            blank = make(blankRows(rows), rows, true, false);
            if (!blank.table || rows > maxBlankRows) {
                m_columns.clear();
                return;
            }
        }
        // Pages repeat from the second: its rows stand where the third page's stand.
        QAbstractTextDocumentLayout *blankLayout = blank.document->documentLayout();
        const QTextTable &blankTable = *blank.table;
        const qreal bodyHeight = m_sheet.bodyHeight();
        QList<qreal> tops[2];
        int firstOnPage = -1;
        for (int r = m_headerRows; r < blankTable.rows(); ++r) {
            const qreal top = blankLayout->blockBoundingRect(blankTable.cellAt(r, 0).firstCursorPosition().block()).top();
            const int page = int(std::floor(top / bodyHeight));
            if (page == 1 && firstOnPage < 0)
                firstOnPage = r;
            if (page == 1 || page == 2)
                tops[page - 1] << top - page * bodyHeight;
        }
        if (tops[0].isEmpty() || tops[0] != tops[1]) {
            m_columns.clear();
            return;
        }
        m_stampRows = int(tops[0].size());
        for (int k = 0; k < m_stampRows; ++k) {
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = blankTable.cellAt(firstOnPage + k, c);
                const QTextBlock block = cell.firstCursorPosition().block();
                const QRectF rect = blankLayout->blockBoundingRect(block);
                if (!block.text().isEmpty() || block != cell.lastCursorPosition().block()
                    || block.layout()->lineCount() != 1 || rect.top() < bodyHeight || rect.bottom() > 2 * bodyHeight) {
                    m_columns.clear();
                    return;
                }
                const QTextLine line = block.layout()->lineAt(0);
                Column &column = m_columns[c];
                if (column.known && !sameButAligned(block.blockFormat(), column.blockFormat)) {
                    m_columns.clear();
                    return;
                }
                if (k == 0) {
                    column.width = line.width();
                    column.linePosition = line.position();
                    column.lineHeight = line.height();
                    column.ascent = line.ascent();
                } else if (line.width() != column.width || line.position() != column.linePosition) {
                    m_columns.clear();
                    return;
                }
                m_places.push_back(rect.topLeft());
            }
        }
        auto page = std::make_unique<BlankPage>();
        page->page = 1;
        page->rowsTop = m_places.front().y();
        FillDevice device(m_printer);
        {
            QPainter painter(&device);
            painter.translate(0, -bodyHeight);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, page->rowsTop, m_sheet.page.width(), 2 * bodyHeight - page->rowsTop);
            painter.setClipRect(context.clip);
            blank.document->documentLayout()->draw(&painter, context);
        }
        if (device.recorder().failed()) {
            m_columns.clear();
            return;
        }
        page->fills = device.recorder().fills();
        page->document = std::move(blank.document);
        m_blank = std::move(page);
    }

    // The page of rows from first stamped on the blank page; none when a row does
    // not fit or the last rows would be among them.
    std::unique_ptr<StampedPage> stamp(int first) const
    {
        if (!m_blank || first + m_stampRows >= m_t.detailRows)
            return nullptr;
        auto page = std::make_unique<StampedPage>();
        page->blank = m_blank.get();
        const int columns = int(m_columns.size());
        for (int k = 0; k < m_stampRows; ++k) {
            for (int c = 0; c < columns; ++c) {
                const QString text = cellText(first + k, c);
                if (text.isEmpty())
                    continue;
                const Column &column = m_columns[c];
                if (!column.known)
                    return nullptr;
                const std::unique_ptr<QTextLayout> layout = lineOf(column, text, column.width);
                if (!layout)
                    return nullptr;
                const QTextLine line = layout->lineAt(0);
                if (line.height() != column.lineHeight || line.ascent() != column.ascent)
                    return nullptr;
            }
        }
        page->drawTexts = [this, first](QPainter &painter) {
            const int columns = int(m_columns.size());
            for (int k = 0; k < m_stampRows; ++k) {
                for (int c = 0; c < columns; ++c) {
                    const QString text = cellText(first + k, c);
                    if (text.isEmpty())
                        continue;
                    const std::unique_ptr<QTextLayout> layout = lineOf(m_columns[c], text, m_columns[c].width, true);
                    layout->lineAt(0).setPosition(m_columns[c].linePosition);
                    layout->draw(&painter, m_places[k * columns + c]);
                }
            }
        };
        return page;
    }

    QString cellText(int row, int column) const
    {
        const auto value = m_columns[column].segment->singleValue(row);
        return value ? DisplayFormat::text(value->first, value->second) : QString();
    }

    // Text that HTML gives as it is, set left to right on one line.
    static bool plainText(const QString &text)
    {
        if (text != text.simplified() || text.isRightToLeft())
            return false;
        return std::none_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    }

    static bool plain(const QTextCharFormat &format)
    {
        return !format.hasProperty(QTextFormat::ForegroundBrush) && !format.hasProperty(QTextFormat::BackgroundBrush)
            && !format.hasProperty(QTextFormat::TextOutline) && !format.fontUnderline() && !format.fontOverline()
            && !format.fontStrikeOut() && !format.isAnchor();
    }

    // The text as the one line Qt would set it in the column; none when it needs more.
    // Glyphs are kept for a layout to be drawn, which would shape the text again.
    std::unique_ptr<QTextLayout> lineOf(const Column &column, const QString &text, qreal width,
                                        bool toDraw = false) const
    {
        if (!plainText(text))
            return nullptr;
        auto layout = std::make_unique<QTextLayout>(text, column.font, &m_printer);
        layout->setTextOption(column.option);
        layout->setCacheEnabled(toDraw);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        const bool one = line.textLength() == text.size() && !layout->createLine().isValid();
        layout->endLayout();
        if (!one)
            return nullptr;
        return layout;
    }

    // Blocks that place their line alike, whatever their alignment.
    static bool sameButAligned(const QTextBlockFormat &a, const QTextBlockFormat &b)
    {
        return a.leftMargin() == b.leftMargin() && a.rightMargin() == b.rightMargin()
            && a.topMargin() == b.topMargin() && a.bottomMargin() == b.bottomMargin() && a.indent() == b.indent()
            && a.textIndent() == b.textIndent() && a.lineHeight() == b.lineHeight()
            && a.lineHeightType() == b.lineHeightType() && a.layoutDirection() == b.layoutDirection()
            && a.nonBreakableLines() == b.nonBreakableLines() && a.tabPositions() == b.tabPositions();
    }

    static bool sameLine(const QTextLine &a, const QTextLine &b)
    {
        return a.height() == b.height() && a.ascent() == b.ascent() && a.naturalTextWidth() == b.naturalTextWidth()
            && a.cursorToX(0) - a.x() == b.cursorToX(0) - b.x()
            && a.cursorToX(a.textLength()) - a.x() == b.cursorToX(b.textLength()) - b.x();
    }

    const Expanded &m_t;
    const ReportData &m_data;
    QPrinter &m_printer;
    const Sheet &m_sheet;
    std::vector<Column> m_columns;
    std::unique_ptr<BlankPage> m_blank;
    std::vector<QPointF> m_places;
    int m_stampRows = 0;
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
