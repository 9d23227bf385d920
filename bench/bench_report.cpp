// Renders a report through the model template (or the template named as the
// argument): to PDF with 1,000 and 10,000 detail rows, where the larger should
// cost no more than ten times the smaller, and to Excel with 50,000 rows. The bare
// counterparts write the same rows as plain lines of text to a PDF, and into a
// workbook by libxlsxwriter itself, whose cells the report's sheet is checked to hold.
// On the shop the environment names, the detail rows are its newest sales lines, read
// on both sides; otherwise made up.

#include "BenchSupport.h"
#include "Db.h"
#include "ReportTemplate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <xlsxwriter.h>
#include <ctime>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

ReportData sampleData(int rows)
{
    ReportData data;
    data.master = DataTable({u"编号"_s, u"仓库"_s, u"入库时间"_s, u"操作人"_s, u"供应商"_s});
    data.master.appendRow({u"R2024030100001"_s, u"一号仓库"_s, QDate(2024, 3, 1), u"经理"_s, u"华南铝材厂"_s});
    data.detail = DataTable({u"序号"_s, u"pm"_s, u"xh"_s, u"cd"_s, u"sl"_s, u"zl"_s, u"dj"_s, u"je"_s});
    for (int i = 0; i < rows; ++i) {
        data.detail->appendRow({i + 1, u"铝合金型材%1"_s.arg(i % 37), u"XC-%1"_s.arg(1000 + i), 6000, i % 12 + 1,
                                (i % 12 + 1) * 6.0 * 1.234, 18.5 + i % 7, (i % 12 + 1) * 6.0 * 1.234 * (18.5 + i % 7)});
    }
    data.printSettings = DataTable({u"入库单据标题"_s, u"销售单据标题"_s, u"单据广告语"_s, u"公司销售电话"_s, u"公司账户信息"_s});
    data.printSettings->appendRow({u"采购入库单"_s, u"销售单"_s, u"质量第一"_s, u"0755-12345678"_s, u"工商银行 6222 0000"_s});
    return data;
}

// The newest sales lines of the shop with their products, as the model template's detail.
ReportData shopData(const Db &db, int rows)
{
    ReportData data = sampleData(0);
    QSqlQuery q = db.query(u"select p.pm, p.xcdm, c.xccd, c.xssl, c.sjzl, c.dj, c.dj * c.sjzl from xsd_c c "
                           "join cpInfo p on p.AutoID = c.cpId order by c.AutoID desc limit ?"_s,
                           {rows});
    int n = 0;
    while (q.next()) {
        data.detail->appendRow({++n, q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5),
                                q.value(6)});
    }
    // A small shop may have fewer lines: they are repeated up to the count.
    while (n > 0 && data.detail->rowCount() < rows) {
        QVariantList copy = data.detail->row(data.detail->rowCount() % n);
        copy[0] = data.detail->rowCount() + 1;
        data.detail->appendRow(copy);
    }
    return data;
}

// The least a PDF of the rows needs: each row one line of text.
void plainPdf(const DataTable &rows, const QString &file)
{
    QPdfWriter writer(file);
    QPainter painter(&writer);
    const int lineHeight = painter.fontMetrics().height();
    const int pageHeight = painter.viewport().height();
    int y = lineHeight;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rows.columnCount(); ++c)
            cells << rows.value(r, c).toString();
        if (y > pageHeight - lineHeight) {
            writer.newPage();
            y = lineHeight;
        }
        painter.drawText(0, y, cells.join(u"  "_s));
        y += lineHeight;
    }
}

// Processor time, which a busy machine disturbs less than the clock.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

struct Times
{
    double clock = 1e9;
    double cpu = 1e9;
};

// The best times of the runs to fill, lay out and print the report; none on failure.
std::optional<Times> printTimes(const QString &html, const ReportData &data, const QString &pdf, int runs, int *pages)
{
    Times best;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuSeconds();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        const QString error = ReportTemplate::print(html, data, printer, pages);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return std::nullopt;
        }
        best.clock = std::min(best.clock, timer.nsecsElapsed() / 1e9);
        best.cpu = std::min(best.cpu, cpuSeconds() - cpuStart);
    }
    return best;
}

// Whether the report's sheet holds the cells of the plain one, from the detail's titles
// on; the template's own lines above and below them are the report's alone.
Bench::Check sameDetail(const QString &reportFile, const QString &bareFile)
{
    QList<Bench::ScannedCell> report, bare;
    if (!Bench::scanXlsx(reportFile, {}, &report) || !Bench::scanXlsx(bareFile, {}, &bare) || bare.isEmpty()) {
        std::printf("report to Excel: a sheet could not be read back\n");
        return Bench::Check::Differs;
    }
    const auto start = std::find_if(report.cbegin(), report.cend(), [&](const Bench::ScannedCell &c) {
        return c.column == bare.first().column && c.isText && c.text == bare.first().text;
    });
    if (start == report.cend()) {
        std::printf("report to Excel: the report holds no detail titles\n");
        return Bench::Check::Differs;
    }
    const qsizetype offset = start - report.cbegin();
    qsizetype differing = 0;
    for (qsizetype i = 0; i < bare.size(); ++i) {
        const Bench::ScannedCell *r = offset + i < report.size() ? &report.at(offset + i) : nullptr;
        const Bench::ScannedCell &b = bare.at(i);
        if (!r || r->column != b.column || r->row - start->row != b.row - 1 || r->isText != b.isText
            || r->text != b.text || std::abs(r->number - b.number) > 1e-9 * std::max(1.0, std::abs(b.number)))
            ++differing;
    }
    if (differing == 0)
        return Bench::Check::Same;
    std::printf("report to Excel: %lld of the plain sheet's %lld cells differ in the report\n", qlonglong(differing),
                qlonglong(bare.size()));
    return Bench::Check::Differs;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The model template as delivered; another template may be named.
    const QString templateFile = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                          : QStringLiteral(PLDR_REPORT_DIR) + u'/' + ReportTemplate::modelFileName();
    QFile file(templateFile);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(templateFile));
        return 1;
    }
    const QString html = QString::fromUtf8(file.readAll());
    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    try {
        if (const std::optional<DbConfig> shop = Bench::shopFromEnvironment())
            db = Db::open(*shop);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    const auto dataOf = [&](int rows) { return db ? shopData(*db, rows) : sampleData(rows); };

    // The export first, so that the peak memory is its own.
    {
        const ReportData data = dataOf(50000);
        const double before = peakMegabytes();
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuSeconds();
        const QString error = ReportTemplate::exportToExcel(html, data, dir.filePath(u"bench.xlsx"_s));
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const double exportMs = timer.nsecsElapsed() / 1e6;
        std::printf("report to Excel: 50000 detail rows: %.3f s (%.3f s processor), peak memory grew by %.0f MB\n",
                    exportMs / 1000, cpuSeconds() - cpuStart, peakMegabytes() - before);
        const QByteArray bareFile = QFile::encodeName(dir.filePath(u"bare.xlsx"_s));
        const double bare = Bench::bestMs(1, [&] {
            lxw_workbook_options options{};
            options.constant_memory = LXW_TRUE;
            lxw_workbook *workbook = workbook_new_opt(bareFile.constData(), &options);
            lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
            const DataTable &detail = *data.detail;
            for (int c = 0; c < detail.columnCount(); ++c)
                worksheet_write_string(sheet, 0, lxw_col_t(c), detail.fields().at(c).toUtf8().constData(), nullptr);
            for (int r = 0; r < detail.rowCount(); ++r) {
                for (int c = 0; c < detail.columnCount(); ++c) {
                    const QVariant v = detail.value(r, c);
                    if (v.typeId() == QMetaType::QString)
                        worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), v.toString().toUtf8().constData(),
                                               nullptr);
                    else
                        worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr);
                }
            }
            workbook_close(workbook);
        });
        Bench::result(u"report to Excel, 50,000 detail rows"_s, exportMs, bare, u"<=2x"_s,
                      sameDetail(dir.filePath(u"bench.xlsx"_s), dir.filePath(u"bare.xlsx"_s)));
    }

    std::optional<Times> small;
    // The best of several runs on both sides: one run of the larger would count every
    // disturbance of a busy machine against it.
    for (const auto &[rows, runs] : {std::pair{1000, 5}, std::pair{10000, 3}}) {
        int pages = 0;
        QElapsedTimer fetch;
        fetch.start();
        const ReportData data = dataOf(rows);
        const double fetchMs = fetch.nsecsElapsed() / 1e6;
        const std::optional<Times> times = printTimes(html, data, dir.filePath(u"bench.pdf"_s), runs, &pages);
        if (!times)
            return 1;
        const double bare = Bench::bestMs(runs, [&] { plainPdf(*data.detail, dir.filePath(u"bare.pdf"_s)); });
        // A plain table drawn row by row, for scale; the goals are the two below.
        Bench::result(u"report to PDF, %1 detail rows, against a plain table"_s.arg(rows), fetchMs + times->clock * 1000,
                      fetchMs + bare, QString());
        if (!small)
            Bench::result(u"report to PDF, 1000 detail rows, against half a second"_s, times->clock * 1000, 500, u"<=1x"_s);
        if (small) {
            Bench::result(u"report to PDF, 10,000 rows against ten times 1,000"_s, times->clock * 1000,
                          small->clock * 10000, u"<=1x"_s);
        }
        std::printf("report to PDF: %d detail rows, %d pages, best of %d runs: %.3f s (%.3f s processor)", rows, pages,
                    runs, times->clock, times->cpu);
        if (small)
            std::printf(", %.1f times the 1000 rows (%.1f in processor time; at most 10 wanted)",
                        times->clock / small->clock, times->cpu / small->cpu);
        std::printf("\n");
        if (!small)
            small = times;
    }
    return 0;
}
