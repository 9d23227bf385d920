// Renders a report through the model template (or the template named as the
// argument): to PDF with 1,000 and 10,000 detail rows, where the larger should
// cost no more than ten times the smaller, and to Excel with 50,000 rows.

#include "ReportTemplate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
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

    // The export first, so that the peak memory is its own.
    {
        const ReportData data = sampleData(50000);
        const double before = peakMegabytes();
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuSeconds();
        const QString error = ReportTemplate::exportToExcel(html, data, dir.filePath(u"bench.xlsx"_s));
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("report to Excel: 50000 detail rows: %.3f s (%.3f s processor), peak memory grew by %.0f MB\n",
                    timer.nsecsElapsed() / 1e9, cpuSeconds() - cpuStart, peakMegabytes() - before);
    }

    std::optional<Times> small;
    for (const auto &[rows, runs] : {std::pair{1000, 5}, std::pair{10000, 1}}) {
        int pages = 0;
        const std::optional<Times> times = printTimes(html, sampleData(rows), dir.filePath(u"bench.pdf"_s), runs, &pages);
        if (!times)
            return 1;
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
