#include "BenchSupport.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace Bench {

DbConfig postgresConfig(const QString &conninfo)
{
    DbConfig config;
    config.engine = Engine::PostgreSQL;
    config.host = u"127.0.0.1"_s;
    config.user = u"postgres"_s;
    config.database = u"postgres"_s;
    for (const QString &part : conninfo.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0);
        const QString value = part.section(u'=', 1);
        if (key == u"host"_s)
            config.host = value;
        else if (key == u"port"_s)
            config.port = value.toInt();
        else if (key == u"user"_s)
            config.user = value;
        else if (key == u"password"_s)
            config.password = value;
        else if (key == u"dbname"_s)
            config.database = value;
    }
    return config;
}

std::optional<DbConfig> shopFromEnvironment()
{
    const QString file = qEnvironmentVariable("PLDR_BENCH_SHOP").trimmed();
    if (!file.isEmpty()) {
        DbConfig config;
        config.file = file;
        return config;
    }
    const QString conninfo = qEnvironmentVariable("PLDR_BENCH_SHOP_PG").trimmed();
    if (!conninfo.isEmpty())
        return postgresConfig(conninfo);
    return std::nullopt;
}

double bestMs(int runs, const std::function<void()> &work)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void result(const QString &operation, double programMs, double bareMs, const QString &goal)
{
    std::printf("%-60s %10.1f ms, bare %10.1f ms, ratio %6.2f (goal %s)\n", qPrintable(operation), programMs, bareMs,
                programMs / std::max(bareMs, 0.001), qPrintable(goal));
    std::printf("RESULT|%s|%.1f|%.1f|%s\n", qPrintable(operation), programMs, bareMs, qPrintable(goal));
    std::fflush(stdout);
}

QDate lastMonth(const Db &db)
{
    // The newest documents may reach a few hours into a month they have barely begun.
    const QDate last = dbDate(db.scalar(u"select max(rksj) from rkd_m"_s)).addDays(-1);
    const QDate day = last.isValid() ? last : QDate::currentDate();
    return QDate(day.year(), day.month(), 1);
}

} // namespace Bench
