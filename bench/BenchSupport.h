#pragma once

#include "DataTable.h"
#include "Db.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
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

// A Qt connection of its own to the shop, without the program's Db around it.
QSqlDatabase plainConnection(const DbConfig &config);

// The least of the runs' times, in milliseconds.
double bestMs(int runs, const std::function<void()> &work);

// Prints "RESULT|operation|program ms|bare ms|goal" for the run script, and a readable line.
void result(const QString &operation, double programMs, double bareMs, const QString &goal = QStringLiteral("<=2x"));

// What a list gave: its rows and a checksum over them, to show that a floor gives the
// same rows as the program.
struct Tally
{
    int rows = 0;
    double sum = 0;
};

// Equal row counts, and sums equal but for the rounding of single values and the order of adding.
bool sameTally(const Tally &a, const Tally &b);

// A Qt connection of its own to the shop, without the program's Db around it.
QSqlDatabase plainConnection(const DbConfig &config);

// The least of the runs' times, in milliseconds; the tally of the last run.
double bestMs(int runs, const std::function<Tally()> &work, Tally *tally);

// Runs the statement and steps through its rows, reading every value, the least a
// caller of the database does with them; the checksum adds what sum gives for each row.
Tally stepThrough(const Db &db, const QString &sql, const QVariantList &params,
                  const std::function<double(const QSqlQuery &)> &sum);

// A table's rows and the sum of its fields named.
Tally tableTally(const DataTable &table, const QStringList &fields);

// Prints the result line of a program against its floor, and, when they differ, what
// each gave.
void compared(const QString &operation, double programMs, const Tally &program, double floorMs, const Tally &floor,
              const QString &goal = QStringLiteral("<=2x"));

// One cell of a sheet as the plain scan keeps it.
struct ScannedCell
{
    int row = 0;      // from 1
    int column = 0;   // from 1
    bool isText = false;
    QString text;
    double number = 0;
};

// The least the libraries need to read the first sheet of an .xlsx file: libzip takes
// the shared strings and the sheet out of the archive, an XML stream reader walks them,
// and the cells of the columns given (all when none) are kept. The tally counts the
// rows that hold a kept cell and sums the numbers; nothing when the file is unreadable.
std::optional<Tally> scanXlsx(const QString &file, const QList<int> &columns = {},
                              QList<ScannedCell> *cells = nullptr);

// The first day of the last month that the purchases fill (the month of the day before the
// newest one); the month the benchmarks read.
QDate lastMonth(const Db &db);

} // namespace Bench
