/*
 * Gives the benchmark programs their shared steps: finding or building the shop database, timing
 * work by its best run, printing result lines, and checking that the program's output matches a
 * floor (an independent plain computation). A run usually opens the shop with openShop or
 * plainConnection, times the program and the floor with bestMs or tableMs, then compares them. The
 * comparison uses Tally checksums (check, compared), row-by-row values (sameRows through
 * compareRows), or spreadsheet cells (scanXlsx, sameCells). roundedDecimal, storedTime,
 * transferLineValue, transferPendingLines and lastMonth give floors the figures and SQL they need
 * to compute apart from the program.
 */
#include "BenchSupport.h"

#include "DisplayFormat.h"
#include "SchemaCreator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamReader>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <zip.h>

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
        // The key is the text before the first '=' and the value is everything after it, so
        // "password=a=b" keeps "a=b"; a part without '=' gives an empty value.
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

// A SQLite file in PLDR_BENCH_SHOP wins over PLDR_BENCH_SHOP_PG when both are set; a value of only
// spaces counts as unset.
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

// own is set before anything else. It is true only when the database is made here, and fill runs
// only in that case, never on a shop the environment names.
std::unique_ptr<Db> openShop(const QString &folder, const std::function<void(Db &)> &fill, bool *own)
{
    const std::optional<DbConfig> shop = shopFromEnvironment();
    if (own)
        *own = !shop;
    if (shop)
        return Db::open(*shop);
    DbConfig config;
    config.file = folder + u"/bench.db"_s;
    // The schema is created in the file first, so the Db opened next finds its tables for fill to
    // write into.
    SchemaCreator::createFile(config, u"bench"_s);
    std::unique_ptr<Db> db = Db::open(config);
    fill(*db);
    return db;
}

QSqlDatabase plainConnection(const DbConfig &config)
{
    const QString name = u"bench-plain"_s;
    // Every call uses the same connection name "bench-plain", so a second call replaces the
    // connection of the first. Failing to open throws DbError with the driver's message.
    QSqlDatabase db = QSqlDatabase::addDatabase(config.engine == Engine::SQLite ? u"QSQLITE"_s : u"QPSQL"_s, name);
    if (config.engine == Engine::SQLite) {
        db.setDatabaseName(config.file);
    } else {
        db.setHostName(config.host);
        db.setPort(config.port);
        db.setUserName(config.user);
        db.setPassword(config.password);
        db.setDatabaseName(config.database);
    }
    if (!db.open())
        throw DbError(db.lastError().text());
    return db;
}

double bestMs(int runs, const std::function<void()> &work)
{
    double best = 1e18;
    double spent = 0;
    // At least runs passes. When runs > 1, passes continue while their total is under 200 ms, up
    // to 30 × runs. For example, runs 3 at 5 ms each stops after 40 passes, and at 1 ms each it
    // stops at the cap of 90. With runs 1 there is exactly one pass; with runs 0 there is none,
    // and 1e18 comes back.
    for (int i = 0; i < runs || (runs > 1 && spent < 200 && i < 30 * runs); ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double ms = timer.nsecsElapsed() / 1e6;
        best = std::min(best, ms);
        spent += ms;
    }
    return best;
}

// The readable line shows "none" for an empty goal, while the RESULT line leaves the field empty;
// check becomes "same", "differs" or "".
void result(const QString &operation, double programMs, double bareMs, const QString &goal, Check check)
{
    const char *checked = check == Check::Same ? "same" : check == Check::Differs ? "differs" : "";
    // The ratio divides by at least 0.001 ms, so a bare time of zero gives a large finite ratio
    // instead of a division by zero.
    std::printf("%-60s %10.1f ms, bare %10.1f ms, ratio %6.2f (goal %s)%s\n", qPrintable(operation), programMs,
                bareMs, programMs / std::max(bareMs, 0.001), goal.isEmpty() ? "none" : qPrintable(goal),
                check == Check::Same      ? ", same result"
                : check == Check::Differs ? ", RESULTS DIFFER"
                                          : ", result not compared");
    // To a ten-thousandth of a millisecond: a ratio of times under a millisecond taken
    // from their tenths would be one of their roundings.
    std::printf("RESULT|%s|%.4f|%.4f|%s|%s\n", qPrintable(operation), programMs, bareMs, qPrintable(goal), checked);
    // Flushed at once, so a script reading the pipe gets each line even if a later step of the
    // program fails.
    std::fflush(stdout);
}

// Invalid and null values add nothing, so a null and a missing value tally alike.
void Tally::add(const QVariant &value, int position)
{
    if (!value.isValid() || value.isNull())
        return;
    QString text;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        // Numbers, bools included, are weighted by position + 1. A 3 in column 0 adds 3 and in
        // column 1 adds 6, so swapping two columns changes the sum.
        sum += value.toDouble() * (position + 1);
        return;
    case QMetaType::QDateTime:
        text = value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
        break;
    case QMetaType::QDate:
        text = value.toDate().toString(u"yyyy-MM-dd"_s);
        break;
    default:
        text = value.toString();
        break;
    }
    // The hash uses the fixed seed 0 so that digests match between processes. The multiplier 2p+1
    // is odd, so it never drops a hash to zero and keeps distinct positions apart. Additions wrap
    // around in size_t, and an empty text adds nothing.
    if (!text.isEmpty())
        texts += qHash(text, 0) * (2 * std::size_t(position) + 1);
}

bool sameTally(const Tally &a, const Tally &b)
{
    // Row counts and digests must match exactly. Sums may differ by 1e-6 of the larger magnitude
    // (at least 1) plus 0.01: sums of 1,000,000 and 1,000,000.9 pass, because the allowance is
    // 1.01.
    return a.rows == b.rows && a.texts == b.texts
           && std::abs(a.sum - b.sum) <= 1e-6 * std::max({1.0, std::abs(a.sum), std::abs(b.sum)}) + 0.01;
}

double bestMs(int runs, const std::function<Tally()> &work, Tally *tally)
{
    return bestMs(runs, [&] { *tally = work(); });
}

double tableMs(int runs, const std::function<DataTable()> &make, DataTable *table)
{
    // The timed lambda drops each table it makes, so building and freeing both count. A last,
    // untimed build fills *table for the check.
    const double ms = bestMs(runs, [&] { make(); });
    *table = make();
    return ms;
}

namespace {

// planned chooses the Db call that plans the statement for its bound values; otherwise the plain
// query runs.
QSqlQuery run(const Db &db, const Floor &floor)
{
    return floor.planned ? db.queryPlannedForValues(floor.statement.sql, floor.statement.params)
                         : db.query(floor.statement.sql, floor.statement.params);
}

} // namespace

// Returns the number of rows; the work's results are summed only so that the loop keeps calling
// it.
int stepThrough(const Db &db, const Floor &floor)
{
    QSqlQuery q = run(db, floor);
    const int columns = q.record().count();
    int rows = 0;
    // Kept, so that the work is done.
    volatile double worked = 0;
    while (q.next()) {
        // The value is thrown away, but asking for it still makes the driver fetch and convert
        // every field of the row.
        for (int c = 0; c < columns; ++c)
            q.value(c);
        if (floor.work)
            worked = worked + floor.work(q);
        ++rows;
    }
    return rows;
}

// Each value is added at its column index, so the same figures in other columns give another
// tally.
Tally rowsTally(const Db &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = db.query(sql, params);
    const int columns = q.record().count();
    Tally tally;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            tally.add(q.value(c), c);
        ++tally.rows;
    }
    return tally;
}

// Prints only on a difference, and says "and other texts" just when the digests differ.
Check check(const QString &what, const Tally &program, const Tally &floor)
{
    if (sameTally(program, floor))
        return Check::Same;
    std::printf("%s: the program gave %d rows (sum %.4f), the floor %d rows (sum %.4f)%s\n", qPrintable(what),
                program.rows, program.sum, floor.rows, floor.sum,
                program.texts == floor.texts ? "" : ", and other texts");
    return Check::Differs;
}

void compared(const QString &operation, double programMs, const Tally &program, double floorMs, const Tally &floor,
              const QString &goal)
{
    result(operation, programMs, floorMs, goal, check(operation, program, floor));
}

// Example: 2.675 with 2 decimals gives shift 14 and digits 267500000000000, so dropped is 12. The
// remainder is exactly half a unit, so the tie rounds 267 up to 268, giving 2.68. With 2.665, the
// even digit 266 stays under halfEven, giving 2.66, and becomes 267 without it.
double roundedDecimal(double value, int decimals, bool halfEven)
{
    // NaN and infinities come back unchanged; both zeros give +0.0.
    if (!std::isfinite(value) || value == 0)
        return value == 0 ? 0.0 : value;
    const double size = std::fabs(value);
    // size is about digits × 10^-shift, digits a whole number of fifteen figures.
    const auto digitsAt = [&](int shift) {
        return std::llround(shift >= 0 ? size * std::pow(10.0, shift) : size / std::pow(10.0, -shift));
    };
    constexpr long long fifteen = 100000000000000LL;   // 10^14, the least of fifteen figures
    // log10 can land one off near a power of ten. Because of that, digits is checked to lie in
    // [10^14, 10^15), and shift is moved once the other way when it does not.
    int shift = 14 - int(std::floor(std::log10(size)));
    long long digits = digitsAt(shift);
    if (digits >= 10 * fifteen)
        digits = digitsAt(--shift);
    else if (digits < fifteen)
        digits = digitsAt(++shift);
    // dropped is the number of figures beyond the wanted decimals. When it is 0 or less, the value
    // has no more decimals than wanted, and kept keeps all fifteen figures at scale shift.
    const int dropped = shift - decimals;
    long long kept = digits;
    // A unit of 10^19 would overflow long long. Since digits is under 10^15, any dropped above 15
    // rounds to 0 anyway, so dropping more than 18 figures just gives 0.
    if (dropped > 18) {
        kept = 0;
    } else if (dropped > 0) {
        long long unit = 1;
        for (int i = 0; i < dropped; ++i)
            unit *= 10;
        kept = digits / unit;
        const long long rest = digits % unit;
        // rest * 2 stays at most 2 × 10^18, within long long. A tie goes up unless halfEven and
        // kept is already even.
        if (rest * 2 > unit || (rest * 2 == unit && (!halfEven || kept % 2 == 1)))
            ++kept;
    }
    const int scale = dropped > 0 ? decimals : shift;
    const double rounded = scale >= 0 ? double(kept) / std::pow(10.0, scale) : double(kept) * std::pow(10.0, -scale);
    return value < 0 ? -rounded : rounded;
}

// A QDateTime is returned as is, and a QDate gets midnight. Text is read at fixed positions: year
// 0–3, month 5–6, day 8–9, hour 11, minute 14, second 17, milliseconds 20–22. The separators are
// never checked, so 'T' and a space both work.
QDateTime storedTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    const QString text = value.toString();
    // Returns -1 for a missing or non-digit character, which makes the QDate or QTime built from
    // it invalid.
    const auto digits = [&](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            if (i >= text.size() || !text.at(i).isDigit())
                return -1;
            n = n * 10 + text.at(i).digitValue();
        }
        return n;
    };
    const QDate day(digits(0, 4), digits(5, 2), digits(8, 2));
    if (text.size() < 19)
        return QDateTime(day, QTime(0, 0));
    // Text shorter than 19 characters is taken as a day at midnight. Milliseconds are read only
    // when at least 23 characters are present.
    const int ms = text.size() >= 23 ? digits(20, 3) : 0;
    return QDateTime(day, QTime(digits(11, 2), digits(14, 2), digits(17, 2), ms));
}

namespace {

// One value as the check compares it: a number, or the text shown.
struct Compared
{
    // When false, the two sides are compared by text alone; text is then empty for a null.
    bool isNumber = false;
    double number = 0;
    QString text;   // shown text; empty for a null number
};

// The pattern that shows a number with exactly the decimals given.
QString fixedPattern(int decimals)
{
    // Two decimals give "0.00"; zero or fewer give "0", a whole number.
    return decimals > 0 ? u"0."_s + QString(decimals, u'0') : u"0"_s;
}

Compared programValue(const QVariant &value, const Shown &column)
{
    Compared c;
    if (column.kind == Shown::Kind::Number || column.kind == Shown::Kind::Serial) {
        // A flag (a return, drawn red) as the number the database keeps for it.
        if (value.typeId() == QMetaType::Bool) {
            c.isNumber = true;
            c.number = value.toBool() ? 1 : 0;
            return c;
        }
        // A value that DisplayFormat::toNumber rejects keeps its own text, unless it is null, so
        // that a mismatch message can show what was there.
        c.isNumber = DisplayFormat::toNumber(value, &c.number);
        if (!c.isNumber && !value.isNull())
            c.text = value.toString();
        return c;
    }
    // As the grid shows it.
    c.text = DisplayFormat::text(value);
    return c;
}

Compared floorValue(const QVariant &value, const Shown &column)
{
    Compared c;
    // A null from the database is not a number and has empty text. It matches only a program value
    // that is also not a number and shows as empty.
    if (value.isNull()) {
        c.isNumber = false;
        return c;
    }
    switch (column.kind) {
    case Shown::Kind::Number:
    case Shown::Kind::Serial:
        c.isNumber = true;
        c.number = value.toDouble();
        break;
    case Shown::Kind::Day:
        c.text = storedTime(value).date().toString(u"yyyy-MM-dd"_s);
        break;
    case Shown::Kind::Time: {
        const QDateTime t = storedTime(value);
        // A time of exactly midnight shows as its day alone, like a Time column does.
        c.text = t.toString(t.time() == QTime(0, 0) ? u"yyyy-MM-dd"_s : u"yyyy-MM-dd HH:mm:ss"_s);
        break;
    }
    case Shown::Kind::Text:
        c.text = value.toString();
        break;
    }
    return c;
}

bool sameValue(const Compared &program, const Compared &floor, const Shown &column)
{
    if (program.isNumber != floor.isNumber)
        return false;
    if (!program.isNumber)
        return program.text == floor.text;
    // Numbers count as equal when both format to the same text at the column's decimals.
    // Differences below the last shown digit therefore pass unless they cross a rounding boundary.
    return DisplayFormat::number(program.number, fixedPattern(column.decimals))
           == DisplayFormat::number(floor.number, fixedPattern(column.decimals));
}

QString shownForMessage(const Compared &value, const Shown &column)
{
    // Text is quoted so that an empty value stays visible in the message.
    return value.isNumber ? DisplayFormat::number(value.number, fixedPattern(column.decimals))
                          : u"\"%1\""_s.arg(value.text);
}

// Compares the program's rows with the floor's, given one by one (false after the last).
Check compareRows(const QString &what, const DataTable &program, const QList<Shown> &columns,
                  const std::function<bool(QVariantList *)> &nextFloorRow)
{
    // Any requested field missing from the program's table gives Differs at once, before a single
    // floor row is read.
    QList<int> at;
    for (const Shown &column : columns) {
        at << program.columnOf(column.field);
        if (at.last() < 0) {
            std::printf("%s: the program's table has no field %s\n", qPrintable(what), qPrintable(column.field));
            return Check::Differs;
        }
    }
    int floorRows = 0;
    int differing = 0;
    QString first;
    QVariantList values;
    while (nextFloorRow(&values)) {
        const int r = floorRows++;
        // Floor rows beyond the program's are counted but not compared, so the row-count test
        // below still catches them.
        if (r >= program.rowCount())
            continue;
        // v indexes the floor values, which leave out Serial columns, so it advances only for the
        // others. A Serial is expected to equal the row number from 1.
        int v = 0;
        for (int i = 0; i < columns.size(); ++i) {
            const Shown &column = columns.at(i);
            Compared floor;
            if (column.kind == Shown::Kind::Serial) {
                floor.isNumber = true;
                floor.number = r + 1;
            } else {
                floor = floorValue(values.value(v++), column);
            }
            const Compared shown = programValue(program.value(r, at.at(i)), column);
            if (!sameValue(shown, floor, column)) {
                // Only the first difference is described. The break counts each row at most once,
                // so differing is a count of rows, not of cells.
                if (differing++ == 0)
                    first = u"row %1, %2: the program shows %3, the floor %4"_s.arg(r + 1).arg(
                        column.field, shownForMessage(shown, column), shownForMessage(floor, column));
                break;
            }
        }
    }
    // Same needs no differing row and equal row counts. Extra program rows make floorRows smaller
    // and fail here.
    if (differing == 0 && floorRows == program.rowCount())
        return Check::Same;
    std::printf("%s: the program gave %d rows, the floor %d; %d of the rows both gave differ\n", qPrintable(what),
                program.rowCount(), floorRows, differing);
    if (!first.isEmpty())
        std::printf("   first: %s\n", qPrintable(first));
    return Check::Differs;
}

} // namespace

Check sameRows(const QString &what, const DataTable &program, const QList<Shown> &columns, const Db &db,
               const Floor &floor)
{
    QSqlQuery q = run(db, floor);
    // read is the number of non-Serial columns. Without floor.shown, those many leading columns of
    // the query are taken. Values missing from the list read as invalid, which floorValue treats
    // as null.
    const int read = int(columns.size() - std::count_if(columns.cbegin(), columns.cend(), [](const Shown &c) {
                             return c.kind == Shown::Kind::Serial;
                         }));
    return compareRows(what, program, columns, [&](QVariantList *values) {
        if (!q.next())
            return false;
        if (floor.shown) {
            *values = floor.shown(q);
        } else {
            values->clear();
            for (int c = 0; c < read; ++c)
                *values << q.value(c);
        }
        return true;
    });
}

Check sameRows(const QString &what, const DataTable &program, const QList<Shown> &columns, const DataTable &floor)
{
    int r = 0;
    return compareRows(what, program, columns, [&](QVariantList *values) {
        if (r >= floor.rowCount())
            return false;
        values->clear();
        // Floor values are looked up by field name rather than position, Serial columns left out,
        // which matches the order compareRows consumes.
        for (const Shown &column : columns) {
            if (column.kind != Shown::Kind::Serial)
                *values << floor.value(r, column.field);
        }
        ++r;
        return true;
    });
}

namespace {

// Returns an empty array when the entry is missing, cannot be opened, or fails to read, so these
// cases look like an empty entry.
QByteArray readEntry(zip_t *archive, const char *name)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name, 0, &stat) != 0)
        return {};
    zip_file_t *file = zip_fopen_index(archive, stat.index, 0);
    if (!file)
        return {};
    // The array is sized from the stored size unfilled, then cut to the bytes actually read.
    QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    data.resize(read < 0 ? 0 : qsizetype(read));
    return data;
}

// "AB12" as row 12, column 28.
void parseReference(QStringView reference, int *row, int *column)
{
    *row = 0;
    *column = 0;
    // Letters count in base 26 with A as 1 and digits in base 10. Each is gathered on its own, and
    // other characters, lowercase letters among them, are ignored.
    for (QChar c : reference) {
        if (c >= u'A' && c <= u'Z')
            *column = *column * 26 + (c.unicode() - u'A' + 1);
        else if (c >= u'0' && c <= u'9')
            *row = *row * 10 + (c.unicode() - u'0');
    }
}

} // namespace

std::optional<Tally> scanXlsx(const QString &file, const QList<int> &columns, QList<ScannedCell> *cells)
{
    int error = 0;
    // The archive is opened read-only. zip_discard then closes it without writing anything back.
    zip_t *archive = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return std::nullopt;
    const QByteArray strings = readEntry(archive, "xl/sharedStrings.xml");
    // The sheet a writer puts first; a scan of our own files needs no look at the workbook.
    const QByteArray sheet = readEntry(archive, "xl/worksheets/sheet1.xml");
    zip_discard(archive);
    if (sheet.isEmpty())
        return std::nullopt;

    QStringList shared;
    // Each si element becomes one shared string, rich-text runs joined, in the order that "s"
    // cells refer to by index. A missing strings entry leaves the list empty.
    QXmlStreamReader x(strings);
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si")
            shared << x.readElementText(QXmlStreamReader::IncludeChildElements);
    }

    QList<ScannedCell> kept;
    Tally tally;
    int lastRow = 0;
    // The same reader is reused for the sheet after clear().
    x.clear();
    x.addData(sheet);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement || x.name() != u"c")
            continue;
        ScannedCell cell;
        const QXmlStreamAttributes attributes = x.attributes();
        parseReference(attributes.value(QLatin1StringView("r")), &cell.row, &cell.column);
        // A cell outside the wanted columns is skipped with its children, so it adds neither to
        // the sum nor to the row count.
        if (!columns.isEmpty() && !columns.contains(cell.column)) {
            x.skipCurrentElement();
            continue;
        }
        const QStringView type = attributes.value(QLatin1StringView("t"));
        QString value;
        bool any = false;
        // Reads the cell's children up to its end tag. v holds the value and is holds an inline
        // string; anything else, such as a formula, is skipped.
        while (x.readNextStartElement()) {
            if (x.name() == u"v") {
                value = x.readElementText();
                any = true;
            } else if (x.name() == u"is") {
                value = x.readElementText(QXmlStreamReader::IncludeChildElements);
                any = true;
            } else {
                x.skipCurrentElement();
            }
        }
        // A cell without a value, such as a styled empty cell, is not kept and counts no row.
        if (!any)
            continue;
        // An "s" index outside the shared list gives empty text. Cells of any other type are read
        // as numbers, and text that is not a number becomes 0.
        if (type == u"s") {
            cell.isText = true;
            cell.text = shared.value(value.toInt());
        } else if (type == u"inlineStr" || type == u"str" || type == u"e") {
            cell.isText = true;
            cell.text = value;
        } else {
            cell.number = value.toDouble();
            tally.sum += cell.number;
        }
        // A row is counted each time the row number changes in document order.
        if (cell.row != lastRow) {
            ++tally.rows;
            lastRow = cell.row;
        }
        kept << cell;
    }
    if (cells)
        *cells = std::move(kept);
    return tally;
}

Check sameCells(const QString &what, const QString &programFile, const QString &floorFile)
{
    QList<ScannedCell> program, floor;
    if (!scanXlsx(programFile, {}, &program) || !scanXlsx(floorFile, {}, &floor)) {
        std::printf("%s: a sheet could not be read back\n", qPrintable(what));
        return Check::Differs;
    }
    const auto same = [](const ScannedCell &a, const ScannedCell &b) {
        return a.row == b.row && a.column == b.column && a.isText == b.isText && a.text == b.text
               && std::abs(a.number - b.number) <= 1e-9 * std::max({1.0, std::abs(a.number), std::abs(b.number)});
    };
    // Cells are matched by their place in each list, and every cell one file has beyond the other
    // counts as differing. For example, 10 cells against 12 with one mismatch gives 3.
    qsizetype differing = std::abs(program.size() - floor.size());
    qsizetype first = -1;
    for (qsizetype i = 0; i < std::min(program.size(), floor.size()); ++i) {
        if (!same(program.at(i), floor.at(i))) {
            ++differing;
            if (first < 0)
                first = i;
        }
    }
    if (differing == 0)
        return Check::Same;
    std::printf("%s: %lld of %lld cells differ from the floor's %lld\n", qPrintable(what), qlonglong(differing),
                qlonglong(program.size()), qlonglong(floor.size()));
    if (first >= 0) {
        const auto shown = [](const ScannedCell &c) {
            return c.isText ? u"\"%1\""_s.arg(c.text) : QString::number(c.number, 'g', 15);
        };
        const ScannedCell &a = program.at(first);
        const ScannedCell &b = floor.at(first);
        std::printf("   first: the program's row %d column %d %s, the floor's row %d column %d %s\n", a.row, a.column,
                    qPrintable(shown(a)), b.row, b.column, qPrintable(shown(b)));
    }
    return Check::Differs;
}

QString transferLineValue()
{
    // The statement must name the document m, the line l and the join tp. A document in the status
    // tested here takes the line's stored amount dbje; any other takes tp.v; nulls count as 0.
    return u"(case when m.zxzt = '已执行' then coalesce(l.dbje, 0) else coalesce(tp.v, 0) end)"_s;
}

// For each pending line, r describes the first stock row of its product and bar length in the
// source warehouse: h is its pieces, w its weight, v its value, pw the weight per piece and n the
// line's pieces. b is the pieces that earlier lines of the same document take. The line's value is
// moved(b + n) − moved(b). Without a stock row, the value is 0.
QString transferPendingLines(const QString &lineAlias)
{
    // What the first k pieces taken from the row r are worth.
    const auto beyond = [](const QString &pieces) {
        return uR"((case when r.profile = 1 then (case when r.w <> 0 then r.v / r.w * (%1) * r.pw else 0 end)
 when r.h <> 0 then r.v / r.h * (%1) else 0 end))"_s.arg(pieces);
    };
    // Example, a hardware row with h 10 and v 100, where b is 8 and n is 4. moved(12) = 100 +
    // 100/10 × 2 = 120 and moved(8) = 100 × 8/10 = 80, so the line is worth 40.
    const auto moved = [&](const QString &k) {
        return uR"((case when r.h > 0 and %1 >= r.h then r.v + %2 when r.h > 0 then r.v * %1 / r.h
 when r.h = 0 then 0 else %3 end))"_s.arg(k, beyond(k + u" - r.h"_s), beyond(k));
    };
    // %1 is the worth of the first b + n pieces, %2 that of the first b, and %3 the alias whose
    // AutoID is joined to tp.id.
    return uR"( left join (
 select pl.AutoID as id, coalesce((select %1 - %2 from (
  select coalesce(s.sl, 0) as h, coalesce(s.zzl, 0) as w, coalesce(s.je, 0) as v, coalesce(s.dgzl, 0) as pw,
         coalesce(pl.sl, 0) as n, case when p.xl = 2 then 0 else 1 end as profile,
         (select coalesce(sum(e.sl), 0) from dbd_c e where e.dbdId = pl.dbdId and e.cpId = pl.cpId
          and coalesce(e.xccd, 0) = coalesce(pl.xccd, 0) and e.AutoID < pl.AutoID) as b
  from kcInfo s join cpInfo p on p.AutoID = s.cpId
  where s.AutoID = (select min(t.AutoID) from kcInfo t where t.cpId = pl.cpId and t.ckId = pm.dcckId
                    and coalesce(t.xccd, 0) = coalesce(pl.xccd, 0))) r), 0) as v
 from dbd_m pm join dbd_c pl on pl.dbdId = pm.AutoID
 where pm.zxzt <> '已执行' and pm.dbrq >= ? and pm.dbrq < ?) tp on tp.id = %3.AutoID )"_s
        .arg(moved(u"(r.b + r.n)"_s), moved(u"r.b"_s), lineAlias);
}

QDate lastMonth(const Db &db)
{
    // The newest documents may reach a few hours into a month they have barely begun.
    const QDate last = dbDate(db.scalar(u"select max(rksj) from rkd_m"_s)).addDays(-1);
    // When no valid day comes back, the current month is used instead.
    const QDate day = last.isValid() ? last : QDate::currentDate();
    return QDate(day.year(), day.month(), 1);
}

} // namespace Bench
