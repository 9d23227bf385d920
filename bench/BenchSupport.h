#pragma once

#include "Db.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What every benchmark program shares: the generated shop named by the environment
// (PLDR_BENCH_SHOP, a SQLite file, or PLDR_BENCH_SHOP_PG, a libpq connection string),
// the timing and the one result line the run script collects.
namespace Bench {

// "host=... port=... user=... dbname=..." as a PostgreSQL configuration.
DbConfig postgresConfig(const QString &conninfo);

// The shop the environment names; nothing when the program is to make its own data.
std::optional<DbConfig> shopFromEnvironment();

// The least of the runs' times, in milliseconds.
double bestMs(int runs, const std::function<void()> &work);

// Prints "RESULT|operation|program ms|bare ms|goal" for the run script, and a readable line.
void result(const QString &operation, double programMs, double bareMs, const QString &goal = QStringLiteral("<=2x"));

// The first day of the last month that the purchases fill (the month of the day before the
// newest one); the month the benchmarks read.
QDate lastMonth(const Db &db);

} // namespace Bench
