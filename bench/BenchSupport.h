#pragma once

#include "DataTable.h"
#include "Db.h"
#include "QueryStatement.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <cstddef>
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

// The shop the environment names; without one, a new SQLite database in the folder,
// which fill fills with data of the benchmark's own (own, when given, tells which).
std::unique_ptr<Db> openShop(const QString &folder, const std::function<void(Db &)> &fill, bool *own = nullptr);

// A Qt connection of its own to the shop, without the program's Db around it.
QSqlDatabase plainConnection(const DbConfig &config);

// The least of the runs' times, in milliseconds. Work that may run more than once
// (runs > 1) and is short is run more often, until the runs have taken a fifth of a
// second or there are 30 times as many: a few milliseconds' work is easily disturbed
// by the machine, and the best of three of them tells more of the machine than of it.
double bestMs(int runs, const std::function<void()> &work);

// Whether the program gave what its floor gave.
enum class Check
{
    Unchecked,   // nothing to compare: a floor of another kind, or a fixed time
    Same,
    Differs,
};

// Prints "RESULT|operation|program ms|bare ms|goal|check" for the run script (check:
// "same", "differs" or empty), and a readable line.
void result(const QString &operation, double programMs, double bareMs, const QString &goal = QStringLiteral("<=2x"),
            Check check = Check::Unchecked);

// What an operation gave: its rows and checksums over them, to show that a floor gives
// the same result as the program.
struct Tally
{
    int rows = 0;
    double sum = 0;
    std::size_t texts = 0;   // a digest of the texts added; 0 when none were

    // Adds a value at a position (its column, or its place in a list), so that values
    // moved to another place change the checksums: a number to the sum, anything else
    // as text to the digest. Empty values add nothing.
    void add(const QVariant &value, int position);
};

// Equal row counts and texts, and sums equal but for the rounding of single values and
// the order of adding.
bool sameTally(const Tally &a, const Tally &b);

// The least of the runs' times, in milliseconds; the tally of the last run.
double bestMs(int runs, const std::function<Tally()> &work, Tally *tally);

// Every value of the statement's rows, each at its column: what a write left in the tables.
Tally rowsTally(const Db &db, const QString &sql, const QVariantList &params = {});

// Same or Differs; when they differ, prints what each gave.
Check check(const QString &what, const Tally &program, const Tally &floor);

// Prints the result line of a program against its floor, and, when they differ, what
// each gave.
void compared(const QString &operation, double programMs, const Tally &program, double floorMs, const Tally &floor,
              const QString &goal = QStringLiteral("<=2x"));

// One column a window shows, as the check reads it: the program's value as the grid
// shows it, the floor's as the floor reads it from the database.
struct Shown
{
    enum class Kind
    {
        Text,
        Day,      // a stored time of which the day is shown
        Time,     // a stored time shown with its time, or its day alone at midnight
        Number,   // the same text at the decimals shown: each side's figure as the grid
                  // rounds it for showing
        Serial,   // the row's number from 1, which the floor need not select
    };
    QString field;
    Kind kind = Kind::Text;
    int decimals = 4;

    static Shown text(const QString &field) { return {field, Kind::Text}; }
    static Shown day(const QString &field) { return {field, Kind::Day}; }
    static Shown time(const QString &field) { return {field, Kind::Time}; }
    static Shown number(const QString &field, int decimals = 4) { return {field, Kind::Number, decimals}; }
    static Shown serial(const QString &field) { return {field, Kind::Serial}; }
};

// A floor: its statement and what it computes itself from the rows.
struct Floor
{
    QueryStatement statement;
    // Planned for its values every time on PostgreSQL, as the query windows' statements are.
    bool planned = false;
    // Figures the floor computes from a row beside reading it; timed with the statement.
    std::function<double(const QSqlQuery &)> work = {};
    // The row's values in the order of the columns compared, the serial left out; the
    // statement's first columns when not given. Only the check calls it.
    std::function<QVariantList(const QSqlQuery &)> shown = {};
};

// A number rounded to the decimals given, as the floors round apart from the program:
// on the number's first fifteen significant digits (as many as a double holds), so that
// 2.675, held as 2.67499999..., is a tie; a tie goes away from zero, or to the even
// digit when halfEven.
double roundedDecimal(double value, int decimals, bool halfEven = false);

// A stored time as a floor reads it: PostgreSQL gives a QDateTime, SQLite the text it
// was written as ("yyyy-MM-ddTHH:mm:ss.zzz", a space before the time, or the day alone).
QDateTime storedTime(const QVariant &value);

// The least of the runs' times of making a table, each made and dropped within its
// run, as a window's table is made anew for each search; the table made once more,
// untimed, for the check.
double tableMs(int runs, const std::function<DataTable()> &make, DataTable *table);

// Runs the floor's statement, reads every value of its rows (the least a caller of the
// database does with them) and does the floor's work; the number of rows.
int stepThrough(const Db &db, const Floor &floor);

// Whether the program's table shows, in the columns given and row by row in its order,
// the values of its floor's rows (or of another table with the same fields); when
// not, prints how many rows differ and the first difference. Never timed: it reads the
// floor's statement once more.
Check sameRows(const QString &what, const DataTable &program, const QList<Shown> &columns, const Db &db,
               const Floor &floor);
Check sameRows(const QString &what, const DataTable &program, const QList<Shown> &columns, const DataTable &floor);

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

// Same when both files hold the same cells (numbers equal but for rounding); when they
// differ, prints how many cells and the first that differs.
Check sameCells(const QString &what, const QString &programFile, const QString &floorFile);

// A transfer line's value as the floors compute it, apart from the program, for the
// line l (dbd_c) of the document m (dbd_m), which the statement joins to
// transferPendingLines(): an executed line's is what its execution moved, kept with it;
// a pending line's what executing it would move now.
QString transferLineValue();
// "left join (...) tp on ...": the value of each pending line of the transfers dated in a
// range (two placeholders, bound before the statement's own) as executing it would move
// it now from the first stock row (by id) of its product and bar length in the source
// warehouse, after the pieces the document's earlier lines take from that row. A row
// gives pieces at its value per piece (a profile's: its share of the row's weight at its
// value per kilogram), all it holds when it is emptied, and pieces beyond what it holds
// at their bars' weight (hardware: as pieces) and its unit value; a row without pieces,
// or no row, gives nothing. Apart from the executed lines, so that the database prices
// the statement by the few pending ones.
QString transferPendingLines(const QString &lineAlias);

// The first day of the last month that the purchases fill (the month of the day before the
// newest one); the month the benchmarks read.
QDate lastMonth(const Db &db);

} // namespace Bench
