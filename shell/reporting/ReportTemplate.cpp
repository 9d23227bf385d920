#include "ReportTemplate.h"

#include "DisplayFormat.h"
#include "XlsxWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <functional>

using namespace Qt::StringLiterals;

const DataTable *ReportData::detailTable() const
{
    if (masterIsDetail)
        return &master;
    return detail ? &*detail : nullptr;
}

namespace ReportTemplate {

namespace {

enum DataSet { Master, Detail, Settings };

const QRegularExpression &tokenPattern()
{
    static const QRegularExpression pattern(
        u"\\{\\{\\s*(#?)\\s*(RMDBDataSet1|RMDBDataSet2|RMDBDataSetSystemInfo)\\s*\\.\\s*([^{}|]*?)\\s*"
        "(?:\\|\\s*([^{}]*?)\\s*)?\\}\\}"_s,
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

DataSet dataSetOf(const QString &name)
{
    if (name.compare(u"RMDBDataSet1"_s, Qt::CaseInsensitive) == 0)
        return Master;
    if (name.compare(u"RMDBDataSet2"_s, Qt::CaseInsensitive) == 0)
        return Detail;
    return Settings;
}

const DataTable *tableOf(const ReportData &data, DataSet set)
{
    switch (set) {
    case Master:
        return &data.master;
    case Detail:
        return data.detailTable();
    case Settings:
        return data.printSettings ? &*data.printSettings : nullptr;
    }
    return nullptr;
}

// Text with every token replaced by what make gives for it.
QString replaceTokens(const QString &text, const std::function<QString(const QRegularExpressionMatch &)> &make)
{
    QString out;
    out.reserve(text.size());
    qsizetype done = 0;
    auto it = tokenPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(done, m.capturedStart() - done);
        out += make(m);
        done = m.capturedEnd();
    }
    out += QStringView(text).mid(done);
    return out;
}

// Repeats each cell that holds "*" tokens once per field of their data set.
QString expandFieldCells(const QString &html, const ReportData &data)
{
    static const QRegularExpression cellPattern(u"<(t[dh])\\b[^>]*>.*?</\\1\\s*>"_s,
                                                QRegularExpression::CaseInsensitiveOption
                                                    | QRegularExpression::DotMatchesEverythingOption);
    QString out;
    qsizetype done = 0;
    auto cells = cellPattern.globalMatch(html);
    while (cells.hasNext()) {
        const QRegularExpressionMatch cell = cells.next();
        const QString cellText = cell.captured(0);
        std::optional<DataSet> set;
        auto tokens = tokenPattern().globalMatch(cellText);
        while (tokens.hasNext() && !set) {
            const QRegularExpressionMatch token = tokens.next();
            if (token.captured(3) == u"*"_s)
                set = dataSetOf(token.captured(2));
        }
        if (!set)
            continue;
        out += QStringView(html).mid(done, cell.capturedStart() - done);
        done = cell.capturedEnd();
        const DataTable *table = tableOf(data, *set);
        if (!table)
            continue;
        for (const QString &field : table->fields()) {
            out += replaceTokens(cellText, [&](const QRegularExpressionMatch &token) {
                if (token.captured(3) != u"*"_s || dataSetOf(token.captured(2)) != *set)
                    return token.captured(0);
                QString named = u"{{"_s + token.captured(1) + token.captured(2) + u'.' + field;
                if (token.capturedLength(4) > 0)
                    named += u'|' + token.captured(4);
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

constexpr char16_t markStart = 0xE000;
constexpr char16_t markEnd = 0xE001;

// A piece of template compiled once and rendered once per row.
class Segment
{
public:
    Segment(const QString &text, const ReportData &data)
        : m_data(data)
    {
        qsizetype done = 0;
        auto it = tokenPattern().globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            Part part;
            part.literal = text.mid(done, m.capturedStart() - done);
            part.set = dataSetOf(m.captured(2));
            part.label = !m.captured(1).isEmpty();
            const DataTable *table = tableOf(data, part.set);
            part.column = table ? table->columnOf(m.captured(3)) : -1;
            part.pattern = m.captured(4);
            m_parts.append(part);
            done = m.capturedEnd();
        }
        m_tail = text.mid(done);
    }

    bool hasDetailValues() const
    {
        for (const Part &part : m_parts) {
            if (part.set == Detail && !part.label)
                return true;
        }
        return false;
    }

    void render(int detailRow, QString &out, QList<NumberMark> *marks) const
    {
        for (const Part &part : m_parts) {
            out += part.literal;
            const DataTable *table = tableOf(m_data, part.set);
            if (!table || part.column < 0)
                continue;
            if (part.label) {
                out += table->labels().at(part.column).toHtmlEscaped();
                continue;
            }
            const int row = part.set == Detail ? detailRow : 0;
            if (row >= table->rowCount())
                continue;
            const QVariant value = table->value(row, part.column);
            double number = 0;
            if (marks && isPlainNumberPattern(part.pattern)
                && (DisplayFormat::isNumeric(value) || !part.pattern.isEmpty())
                && DisplayFormat::toNumber(value, &number)) {
                out += QChar(markStart) + QString::number(marks->size()) + QChar(markEnd);
                marks->append({number, part.pattern});
                continue;
            }
            out += DisplayFormat::text(value, part.pattern).toHtmlEscaped();
        }
        out += m_tail;
    }

private:
    struct Part
    {
        QString literal;
        DataSet set = Master;
        bool label = false;
        int column = -1;
        QString pattern;
    };
    const ReportData &m_data;
    QList<Part> m_parts;
    QString m_tail;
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

QString fill(const QString &templateHtml, const ReportData &data, QList<NumberMark> *marks)
{
    static const QRegularExpression rowPattern(u"<tr\\b[^>]*>.*?</tr\\s*>"_s,
                                               QRegularExpression::CaseInsensitiveOption
                                                   | QRegularExpression::DotMatchesEverythingOption);
    const QString html = expandFieldCells(templateHtml, data);
    const DataTable *detail = data.detailTable();
    const int detailRows = detail ? detail->rowCount() : 0;
    QString out;
    out.reserve(html.size());
    qsizetype done = 0;
    auto rows = rowPattern.globalMatch(html);
    while (rows.hasNext()) {
        const QRegularExpressionMatch row = rows.next();
        const Segment rowSegment(row.captured(0), data);
        if (!rowSegment.hasDetailValues())
            continue;
        Segment(html.mid(done, row.capturedStart() - done), data).render(0, out, marks);
        for (int r = 0; r < detailRows; ++r)
            rowSegment.render(r, out, marks);
        done = row.capturedEnd();
    }
    Segment(html.mid(done), data).render(0, out, marks);
    return out;
}

std::unique_ptr<QTextDocument> document(const QString &filledHtml)
{
    auto doc = std::make_unique<QTextDocument>();
    QFont font(fontFamily());
    font.setPointSizeF(10);
    doc->setDefaultFont(font);
    doc->setHtml(filledHtml);
    return doc;
}

QString print(QTextDocument &document, QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return u"无法打印到 %1"_s.arg(printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName());
    // Laid out in the printer's resolution, so lengths given in pixels scale with it.
    document.documentLayout()->setPaintDevice(&printer);
    const QSizeF page = printer.pageRect(QPrinter::DevicePixel).size();
    QFont footerFont(fontFamily());
    footerFont.setPointSizeF(9);
    const qreal footerHeight = QFontMetricsF(footerFont, &printer).height() * 2;
    document.setPageSize(QSizeF(page.width(), page.height() - footerHeight));
    const qreal bodyHeight = document.pageSize().height();
    const int pages = document.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            printer.newPage();
        painter.save();
        painter.translate(0, -i * bodyHeight);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, i * bodyHeight, page.width(), bodyHeight);
        painter.setClipRect(context.clip);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(footerFont);
        painter.drawText(QRectF(0, bodyHeight, page.width(), footerHeight), Qt::AlignCenter,
                         u"第 %1 页 / 共 %2 页"_s.arg(i + 1).arg(pages));
    }
    painter.end();
    return {};
}

namespace {

class SheetWriter
{
public:
    SheetWriter(XlsxWriter &writer, const QList<NumberMark> &marks)
        : m_writer(writer)
        , m_marks(marks)
    {
    }

    void writeFrame(QTextFrame *frame)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (auto *table = qobject_cast<QTextTable *>(it.currentFrame())) {
                writeTable(table);
            } else if (QTextFrame *child = it.currentFrame()) {
                writeFrame(child);
            } else if (!it.currentBlock().text().trimmed().isEmpty()) {
                writeCell(0, it.currentBlock().text());
                ++m_row;
            }
        }
    }

private:
    void writeTable(QTextTable *table)
    {
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                QStringList lines;
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (!it.currentFrame())
                        lines << it.currentBlock().text();
                }
                writeCell(c, lines.join(u'\n'));
            }
            ++m_row;
        }
    }

    void writeCell(int column, const QString &shown)
    {
        static const QRegularExpression mark(u"\uE000(\\d+)\uE001"_s);
        QString text = shown.trimmed();
        text.replace(QChar::LineSeparator, u'\n');
        const QRegularExpressionMatch whole = mark.match(text);
        if (whole.hasMatch() && whole.capturedLength(0) == text.size()) {
            const NumberMark &n = m_marks.at(whole.captured(1).toInt());
            m_writer.writeNumber(m_row, column, n.value, n.pattern);
            return;
        }
        QString out;
        qsizetype done = 0;
        auto it = mark.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const NumberMark &n = m_marks.at(m.captured(1).toInt());
            out += QStringView(text).mid(done, m.capturedStart() - done);
            out += n.pattern.isEmpty() ? DisplayFormat::text(n.value) : DisplayFormat::number(n.value, n.pattern);
            done = m.capturedEnd();
        }
        out += QStringView(text).mid(done);
        if (!out.isEmpty())
            m_writer.writeText(m_row, column, out);
    }

    XlsxWriter &m_writer;
    const QList<NumberMark> &m_marks;
    int m_row = 0;
};

} // namespace

QString exportToExcel(const QString &templateHtml, const ReportData &data, const QString &fileName)
{
    QList<NumberMark> marks;
    const std::unique_ptr<QTextDocument> doc = document(fill(templateHtml, data, &marks));
    XlsxWriter writer(fileName);
    SheetWriter(writer, marks).writeFrame(doc->rootFrame());
    return writer.save();
}

} // namespace ReportTemplate
