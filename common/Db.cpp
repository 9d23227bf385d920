#include "Db.h"

#include <QAtomicInt>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringList>
#include <QTimeZone>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QAtomicInt connectionCounter;

// The system's time zone, looked up again only when TZ changes. A local QDateTime asks
// the C library for the zone each time one is made, which reads the zone file's status
// every time and costs more than the rest of a listed row; the same wall time in the
// system zone is the same instant and shows alike. Invalid when the zone is unknown.
// Counts the look-ups of systemZone, so that what was learnt of the old zone is forgotten.
thread_local quint64 zoneLookups = 0;

const QTimeZone &systemZone()
{
    // TZ when the zone was looked up; nothing inside when TZ was not set.
    thread_local std::optional<std::optional<std::string>> lookedUpFor;
    thread_local QTimeZone zone;
    const char *tz = std::getenv("TZ");
    const std::optional<std::string> now = tz ? std::optional<std::string>(tz) : std::nullopt;
    if (!lookedUpFor || *lookedUpFor != now) {
        zone = QTimeZone::systemTimeZone();
        lookedUpFor = now;
        ++zoneLookups;
    }
    return zone;
}

// The zone's offset from UTC on a day when it has one offset all day; nothing on a day
// near a change of offset. Each span between two changes is looked up once: a time
// made in the zone looks its offset up each time, which costs more than the rest of a
// listed row.
std::optional<int> steadyOffset(const QTimeZone &zone, const QDate &date)
{
    // The last span found: from one change of offset (or the first day) to the next.
    struct Span
    {
        quint64 lookup = 0;
        qint64 from = 0;
        qint64 to = 0;
        int offset = 0;
    };
    thread_local Span known;
    // A day either side covers the day's local hours in any zone.
    const qint64 from = QDateTime(date.addDays(-1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 to = QDateTime(date.addDays(2), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    if (known.lookup == zoneLookups && known.from <= from && to < known.to)
        return known.offset;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(from, Qt::UTC);
    const int offset = zone.offsetFromUtc(at);
    qint64 spanFrom = std::numeric_limits<qint64>::min();
    qint64 spanTo = std::numeric_limits<qint64>::max();
    if (zone.hasTransitions()) {
        const QDateTime next = zone.nextTransition(at).atUtc;
        if (next.isValid())
            spanTo = next.toMSecsSinceEpoch();
        // A change exactly at the start of the window counts as inside it.
        const QDateTime previous = zone.previousTransition(at.addMSecs(1)).atUtc;
        if (previous.isValid())
            spanFrom = previous.toMSecsSinceEpoch();
    } else if (zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(to, Qt::UTC)) != offset) {
        return std::nullopt;
    } else {
        spanFrom = from;
        spanTo = to + 1;
    }
    known = {zoneLookups, spanFrom, spanTo, offset};
    if (to >= spanTo)
        return std::nullopt;
    return offset;
}

// A stored wall time as the program shows it, in the system zone: the same instant,
// shown alike, whether it carries the zone or the zone's offset of that day.
QDateTime wallTime(const QDate &date, const QTime &time)
{
    const QTimeZone &zone = systemZone();
    if (!zone.isValid())
        return QDateTime(date, time);
    if (const std::optional<int> offset = steadyOffset(zone, date))
        return QDateTime(date, time, Qt::OffsetFromUTC, *offset);
    return QDateTime(date, time, zone);
}

// "yyyy-MM-dd?HH:mm:ss", with "." and one to three digits of the second after it, in the
// system zone; nothing for any other text. separator: 'T' in the text values are bound
// as, ' ' in PostgreSQL's.
std::optional<QDateTime> storedWallTime(const QString &text, char16_t separator)
{
    const qsizetype size = text.size();
    if (size < 19 || size == 20 || size > 23 || text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != separator
        || text.at(13) != u':' || text.at(16) != u':' || (size > 19 && text.at(19) != u'.'))
        return std::nullopt;
    const int year = storedDigits(text, 0, 4);
    const int month = storedDigits(text, 5, 2);
    const int day = storedDigits(text, 8, 2);
    const int hour = storedDigits(text, 11, 2);
    const int minute = storedDigits(text, 14, 2);
    const int second = storedDigits(text, 17, 2);
    int ms = 0;
    if (size > 19) {
        // A fraction of a second: ".5" is 500 ms.
        ms = storedDigits(text, 20, int(size - 20));
        for (qsizetype digits = size - 20; ms >= 0 && digits < 3; ++digits)
            ms *= 10;
    }
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || ms < 0
        || !QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second, ms))
        return std::nullopt;
    return wallTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

// The server's own reason follows these, so that the user can tell a restart from a
// refused login; the next command reconnects, so the user is told to go on.
const QString lostConnectionText = u"数据库连接已断开,下一次操作时将重新连接。"_s;
const QString reconnectFailedText = u"连接数据库失败"_s;

QString withReason(const QString &heading, const QString &reason)
{
    const QString trimmed = reason.trimmed();
    return trimmed.isEmpty() ? heading : heading + u"\n\n"_s + trimmed;
}

// How long a SQLite statement waits for another workstation's write to end. Writes
// are short, but several workstations may queue behind one another.
constexpr int sqliteBusyTimeoutMs = 30000;

QString busyText(const QString &databaseText)
{
    return u"其他工作站正在写入数据库，等待超时，请稍后再试。\n\n"_s + databaseText;
}

// A deadlock, a lock wait that ran out or a write that met another workstation's:
// the server rolled the work back. Nothing was written, and doing it again succeeds.
QString lockConflictText(const PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!state)
        return {};
    const QByteArray code(state);
    if (code == "40P01" || code == "40001" || code == "55P03")
        return u"其他工作站正在修改同样的数据,本次操作没有保存,请再试一次。"_s;
    return {};
}

QString errorText(const QSqlError &error)
{
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.text().trimmed() : db;
}

// SQLITE_BUSY: the wait for another connection's lock ran out. Qt's own COMMIT
// drops the code and keeps SQLite's text.
QString sqliteErrorText(const QSqlError &error)
{
    const QString db = error.databaseText().trimmed();
    if ((error.nativeErrorCode().toInt() & 0xff) == SQLITE_BUSY || db.startsWith(u"database is locked"_s))
        return busyText(db);
    return errorText(error);
}

sqlite3 *sqliteHandle(const QString &connectionName)
{
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0 || !handle.constData())
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

QString quotedIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

PGconn *pgConnection(const QString &connectionName)
{
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || !handle.constData())
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

struct PgResultDeleter
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using PgResultPtr = std::unique_ptr<PGresult, PgResultDeleter>;

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// What a stretch of a statement's text is.
enum class Piece { Code, Quoted, Placeholder };

// Walks the statement and hands each stretch to visit: code a character at a time, a
// string, quoted name, comment or dollar-quoted text whole (a "?" there is no
// placeholder), and each placeholder.
template <class Visit>
void scanStatement(const QString &sql, Visit &&visit)
{
    const qsizetype size = sql.size();
    const auto at = [&](qsizetype i) { return i < size ? sql.at(i) : QChar(); };
    qsizetype i = 0;
    while (i < size) {
        const QChar c = sql.at(i);
        qsizetype end = i + 1;
        Piece piece = Piece::Quoted;
        if (c == u'\'') {
            // E'…' strings take backslash escapes.
            const bool escapes = i > 0 && (sql.at(i - 1) == u'E' || sql.at(i - 1) == u'e')
                                 && (i < 2 || !isIdentifierChar(sql.at(i - 2)));
            while (end < size) {
                if (escapes && sql.at(end) == u'\\') {
                    end += 2;
                } else if (sql.at(end) == u'\'') {
                    ++end;
                    if (at(end) != u'\'')
                        break;
                    ++end;
                } else {
                    ++end;
                }
            }
        } else if (c == u'"') {
            const qsizetype close = sql.indexOf(u'"', end);
            end = close < 0 ? size : close + 1;
        } else if (c == u'-' && at(i + 1) == u'-') {
            const qsizetype newline = sql.indexOf(u'\n', end);
            end = newline < 0 ? size : newline;
        } else if (c == u'/' && at(i + 1) == u'*') {
            // PostgreSQL nests block comments.
            int depth = 1;
            end = i + 2;
            while (end < size && depth > 0) {
                if (sql.at(end) == u'/' && at(end + 1) == u'*') {
                    ++depth;
                    end += 2;
                } else if (sql.at(end) == u'*' && at(end + 1) == u'/') {
                    --depth;
                    end += 2;
                } else {
                    ++end;
                }
            }
        } else if (c == u'$' && (i == 0 || !isIdentifierChar(sql.at(i - 1)))) {
            qsizetype tagEnd = i + 1;
            while (tagEnd < size && (sql.at(tagEnd).isLetter() || sql.at(tagEnd) == u'_'
                                     || (tagEnd > i + 1 && sql.at(tagEnd).isDigit())))
                ++tagEnd;
            if (at(tagEnd) == u'$') {
                const QString tag = sql.mid(i, tagEnd - i + 1);
                const qsizetype close = sql.indexOf(tag, tagEnd + 1);
                end = close < 0 ? size : close + tag.size();
            } else {
                piece = Piece::Code;
            }
        } else {
            piece = c == u'?' ? Piece::Placeholder : Piece::Code;
        }
        end = qMin(end, size);
        visit(piece, QStringView(sql).sliced(i, end - i));
        i = end;
    }
}

// The statement with its "?" placeholders numbered $1, $2 … for the server; a "?"
// inside a string, a quoted name, a comment or dollar-quoted text is left alone.
QString numberedPlaceholders(const QString &sql, qsizetype &count)
{
    QString out;
    out.reserve(sql.size() + 8);
    count = 0;
    scanStatement(sql, [&](Piece piece, QStringView text) {
        if (piece == Piece::Placeholder)
            out += u'$' + QString::number(++count);
        else
            out += text;
    });
    return out;
}

// The column each placeholder writes, as far as the statement's text says: the
// columns of "insert into t (a, b) values (?, ?)" and of "set a = ?, b = round(b + ?, 4)";
// empty for any other placeholder.
QStringList placeholderColumns(const QString &sql)
{
    // Words, single marks and placeholders ("?"), without what is quoted.
    QStringList tokens;
    bool inWord = false;
    scanStatement(sql, [&](Piece piece, QStringView text) {
        const bool wordChar = piece == Piece::Code && isIdentifierChar(text.front());
        if (wordChar && inWord)
            tokens.last() += text;
        else if (wordChar || piece == Piece::Placeholder || (piece == Piece::Code && !text.front().isSpace()))
            tokens << text.toString();
        inWord = wordChar;
    });
    const auto is = [&](qsizetype i, QStringView word) {
        return i >= 0 && i < tokens.size() && tokens.at(i).compare(word, Qt::CaseInsensitive) == 0;
    };
    QStringList columns;
    QStringList listed;      // an insert's column list
    qsizetype item = 0;      // the place in a values list
    QString target;          // the column a "set" assigns
    enum class Part { Other, InsertColumns, Values, Set } part = Part::Other;
    int depth = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString &t = tokens.at(i);
        if (t == u"("_s) {
            ++depth;
            if (part == Part::Values && depth == 1)
                item = 0;
            continue;
        }
        if (t == u")"_s) {
            depth = std::max(0, depth - 1);
            continue;
        }
        if (t == u"?"_s) {
            columns << (part == Part::Values ? listed.value(item) : part == Part::Set ? target : QString());
            continue;
        }
        if (is(i, u"into") && part == Part::Other && is(i + 2, u"(")) {
            part = Part::InsertColumns;
            listed.clear();
            i += 2;
            depth = 1;
        } else if (part == Part::InsertColumns) {
            if (depth == 1 && t != u","_s)
                listed << t;
            else if (depth == 0)
                part = is(i, u"values") ? Part::Values : Part::Other;
        } else if (part == Part::Values) {
            if (depth == 1 && t == u","_s)
                ++item;
            else if (depth == 0 && t != u","_s)
                part = Part::Other;
        } else if (depth == 0 && is(i, u"set")) {
            part = Part::Set;
            target.clear();
        } else if (part == Part::Set && depth == 0) {
            if (t == u","_s)
                target.clear();
            else if (is(i + 1, u"=") && (is(i - 1, u"set") || is(i - 1, u",")))
                target = t;
            else if (is(i, u"where") || is(i, u"from") || is(i, u"returning"))
                part = Part::Other;
        }
    }
    return columns;
}

// A number neither engine can hold as what it is: SQLite stores NaN as NULL, PostgreSQL
// a NaN or infinite balance that every sum then carries. Refused whoever sent it,
// naming the column, or the placeholder's place where the statement does not say.
void refuseNonFinite(const QString &sql, const QVariantList &params)
{
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QVariant &value = params.at(i);
        if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
            continue;
        const double number = value.toDouble();
        if (std::isfinite(number))
            continue;
        const QString column = placeholderColumns(sql).value(i);
        const QString where = column.isEmpty() ? u"第%1个参数"_s.arg(i + 1) : u"列 %1 "_s.arg(column);
        const QString shown = std::isnan(number) ? u"NaN"_s : number > 0 ? u"inf"_s : u"-inf"_s;
        throw DbError(u"SQL 参数无效:%1的值是 %2,不是有限的数字,没有执行"_s.arg(where, shown));
    }
}

} // namespace

QVariant numberParam(const QVariant &value, const QString &column, bool whole)
{
    if (!value.isValid() || value.isNull())
        return {};
    double number = 0;
    bool ok = true;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        number = value.toDouble();
        break;
    default: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        // "NaN" and "inf" read as what they say, and are then refused as non-finite.
        number = QLocale::c().toDouble(text, &ok);
        if (!ok)
            throw DbError(u"SQL 参数无效:列 %1 的值[%2]不是数字,没有执行"_s.arg(column, value.toString()));
    }
    }
    if (whole && std::isfinite(number) && number != std::trunc(number))
        throw DbError(u"SQL 参数无效:列 %1 的值[%2]不是整数,没有执行"_s.arg(column, value.toString()));
    return number;
}

namespace {

// Values sent apart from the statement text, in the server's text form; the types
// are those the same values written as literals would have had.
struct PgParams
{
    std::vector<QByteArray> data;
    std::vector<Oid> types;
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;
};

constexpr Oid int4Oid = 23;
constexpr Oid int8Oid = 20;
constexpr Oid numericOid = 1700;
constexpr Oid byteaOid = 17;
constexpr Oid boolOid = 16;
constexpr Oid float4Oid = 700;
constexpr Oid float8Oid = 701;
constexpr Oid int2Oid = 21;
constexpr Oid oidOid = 26;
constexpr Oid dateOid = 1082;
constexpr Oid timeOid = 1083;
constexpr Oid timeTzOid = 1266;
constexpr Oid timestampOid = 1114;
constexpr Oid timestampTzOid = 1184;

QMetaType metaTypeOf(Oid type)
{
    switch (type) {
    case boolOid:
        return QMetaType(QMetaType::Bool);
    case int8Oid:
        return QMetaType(QMetaType::LongLong);
    case int2Oid:
    case int4Oid:
    case oidOid:
        return QMetaType(QMetaType::Int);
    case numericOid:
    case float4Oid:
    case float8Oid:
        return QMetaType(QMetaType::Double);
    case dateOid:
        return QMetaType(QMetaType::QDate);
    case timeOid:
    case timeTzOid:
        return QMetaType(QMetaType::QTime);
    case timestampOid:
    case timestampTzOid:
        return QMetaType(QMetaType::QDateTime);
    case byteaOid:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// A whole result held in memory and read through QSqlQuery, with the value types
// Qt's own driver gives.
class PgResult final : public QSqlResult
{
public:
    PgResult(const QSqlDriver *driver, PgResultPtr result)
        : QSqlResult(driver)
        , m_result(std::move(result))
    {
        setForwardOnly(true);
        setSelect(PQresultStatus(m_result.get()) == PGRES_TUPLES_OK);
        setActive(true);
        m_rows = isSelect() ? PQntuples(m_result.get()) : 0;
    }

    QByteArray commandStatus() const { return PQcmdStatus(m_result.get()); }

protected:
    QVariant data(int field) override;
    bool isNull(int field) override
    {
        return !valid(field) || PQgetisnull(m_result.get(), at(), field);
    }
    bool reset(const QString &) override { return false; }
    bool fetch(int row) override
    {
        if (row < 0 || row >= m_rows)
            return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(m_rows - 1); }
    int size() override { return -1; }
    int numRowsAffected() override { return QByteArray(PQcmdTuples(m_result.get())).toInt(); }
    QSqlRecord record() const override
    {
        QSqlRecord record;
        if (!isSelect())
            return record;
        for (int i = 0; i < PQnfields(m_result.get()); ++i) {
            QSqlField field(QString::fromUtf8(PQfname(m_result.get(), i)), metaTypeOf(PQftype(m_result.get(), i)));
            record.append(field);
        }
        return record;
    }

private:
    bool valid(int field) const
    {
        return at() >= 0 && at() < m_rows && field >= 0 && field < PQnfields(m_result.get());
    }

    PgResultPtr m_result;
    int m_rows = 0;
};

QVariant PgResult::data(int field)
{
    if (!valid(field))
        return {};
    const QMetaType type = metaTypeOf(PQftype(m_result.get(), field));
    if (PQgetisnull(m_result.get(), at(), field))
        return QVariant(type, nullptr);
    const char *value = PQgetvalue(m_result.get(), at(), field);
    const QByteArray text = QByteArray::fromRawData(value, qstrlen(value));
    switch (type.id()) {
    case QMetaType::Bool:
        return text.startsWith('t');
    case QMetaType::LongLong:
        if (text.startsWith('-'))
            return text.toLongLong();
        return text.toULongLong();
    case QMetaType::Int:
        return text.toInt();
    case QMetaType::Double: {
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (ok)
            return number;
        if (text.compare("NaN", Qt::CaseInsensitive) == 0)
            return qQNaN();
        if (text.compare("Infinity", Qt::CaseInsensitive) == 0)
            return qInf();
        if (text.compare("-Infinity", Qt::CaseInsensitive) == 0)
            return -qInf();
        return {};
    }
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    case QMetaType::QDateTime: {
        QString stamp = QString::fromLatin1(text);
        // A timestamp without a zone, the form every date column has.
        if (const std::optional<QDateTime> wall = storedWallTime(stamp, u' '))
            return *wall;
        if (stamp.size() > 10 && stamp.at(10) == u' ')
            stamp[10] = u'T';
        // "+08" is not an ISO offset; "+08:00" is.
        if (stamp.size() > 19 && (stamp.at(stamp.size() - 3) == u'+' || stamp.at(stamp.size() - 3) == u'-'))
            stamp += u":00"_s;
        const QDateTime at = QDateTime::fromString(stamp, Qt::ISODate);
        return at.timeSpec() == Qt::LocalTime ? at : at.toLocalTime();
    }
    case QMetaType::QByteArray: {
        size_t length = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(value), &length);
        const QByteArray result(reinterpret_cast<const char *>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return result;
    }
    default:
        return QString::fromUtf8(text);
    }
}

PgParams pgParams(const QVariantList &bound)
{
    PgParams p;
    for (const QVariant &value : bound) {
        Oid type = 0;   // unknown: the server takes the type the context asks for, as for a quoted literal
        int format = 0;
        QByteArray data;
        bool null = !value.isValid() || value.isNull();
        if (!null) {
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
                type = int4Oid;
                data = QByteArray::number(value.toInt());
                break;
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
                type = int8Oid;
                data = QByteArray::number(value.toLongLong());
                break;
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                type = numericOid;
                data = QByteArray::number(value.toULongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                // Finite: refuseNonFinite() turned away the others.
                type = numericOid;
                data = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest).toLatin1();
                break;
            case QMetaType::QByteArray:
                type = byteaOid;
                format = 1;
                data = value.toByteArray();
                break;
            default: {
                const QString text = value.toString();
                // libpq ends a text value at its first NUL and would store the rest silently cut off.
                if (text.contains(QChar(0)))
                    throw DbError(u"文本中含有空字符,无法保存"_s);
                data = text.toUtf8();
                break;
            }
            }
        }
        p.data.push_back(data);
        p.types.push_back(type);
        p.lengths.push_back(int(data.size()));
        p.formats.push_back(format);
        p.values.push_back(nullptr);
        if (!null)
            p.values.back() = "";   // marks a value; pointed at its data below
    }
    for (size_t i = 0; i < p.data.size(); ++i) {
        if (p.values[i])
            p.values[i] = p.data[i].constData();
    }
    return p;
}

// A prepared SQLite statement, lent to one caller at a time.
struct SqliteStatement
{
    explicit SqliteStatement(const QSqlDatabase &db)
        : query(db)
    {
        query.setForwardOnly(true);
    }
    QSqlQuery query;
    qsizetype placeholders = 0;
    quint64 lastUse = 0;
    bool lent = false;
};

// What a caller reads a lent statement's rows through. When the caller lets go of it,
// the statement is reset (no read lock is kept) and can be lent again.
class LentResult final : public QSqlResult
{
public:
    LentResult(const QSqlDriver *driver, std::shared_ptr<SqliteStatement> statement)
        : QSqlResult(driver)
        , m_statement(std::move(statement))
    {
        setForwardOnly(true);
        setSelect(m_statement->query.isSelect());
        setActive(true);
    }
    ~LentResult() override
    {
        m_statement->query.finish();
        m_statement->lent = false;
    }
    QVariant handle() const override { return m_statement->query.result()->handle(); }

protected:
    QVariant data(int field) override { return m_statement->query.value(field); }
    bool isNull(int field) override { return m_statement->query.isNull(field); }
    bool reset(const QString &) override { return false; }
    bool fetch(int row) override { return row == at() + 1 && fetchNext(); }
    bool fetchNext() override
    {
        if (!m_statement->query.next())
            return false;
        setAt(at() + 1);
        return true;
    }
    bool fetchFirst() override { return at() == QSql::BeforeFirstRow && fetchNext(); }
    bool fetchLast() override { return false; }
    int size() override { return -1; }
    int numRowsAffected() override { return m_statement->query.numRowsAffected(); }
    QSqlRecord record() const override { return m_statement->query.record(); }
    QVariant lastInsertId() const override { return m_statement->query.lastInsertId(); }
    void detachFromResultSet() override { m_statement->query.finish(); }

private:
    std::shared_ptr<SqliteStatement> m_statement;
};

bool changesSchema(const QString &sql)
{
    const QStringView text = QStringView(sql).trimmed();
    for (const QStringView word : {u"create", u"alter", u"drop"}) {
        if (text.startsWith(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

// The prepared statements of one connection, the most recently used kept.
struct Db::Statements
{
    static constexpr int capacity = 100;

    struct Pg
    {
        QByteArray text;   // the placeholders numbered for the server
        qsizetype count = 0;
        int runs = 0;
        quint64 lastUse = 0;
        // The statement's name on the server, per list of value types.
        QList<std::pair<std::vector<Oid>, QByteArray>> prepared;
    };

    quint64 clock = 0;
    QHash<QString, std::shared_ptr<SqliteStatement>> sqlite;
    // The server keeps a prepared statement for the session it was made in only.
    PGconn *pgSession = nullptr;
    QHash<QString, Pg> pg;
    // Names no longer used, deallocated on the server outside a transaction.
    QList<QByteArray> pgUnused;
    int pgNames = 0;

    void keepSqlite(const QString &sql, const std::shared_ptr<SqliteStatement> &statement)
    {
        if (sqlite.size() >= capacity) {
            auto oldest = sqlite.end();
            for (auto it = sqlite.begin(); it != sqlite.end(); ++it) {
                if (!(*it)->lent && (oldest == sqlite.end() || (*it)->lastUse < (*oldest)->lastUse))
                    oldest = it;
            }
            if (oldest == sqlite.end())
                return;
            sqlite.erase(oldest);
        }
        sqlite.insert(sql, statement);
    }

    Pg &pgEntry(const QString &sql)
    {
        auto it = pg.find(sql);
        if (it == pg.end()) {
            if (pg.size() >= capacity) {
                auto oldest = pg.begin();
                for (auto o = pg.begin(); o != pg.end(); ++o) {
                    if (o->lastUse < oldest->lastUse)
                        oldest = o;
                }
                forget(*oldest);
                pg.erase(oldest);
            }
            Pg entry;
            entry.text = numberedPlaceholders(sql, entry.count).toUtf8();
            it = pg.insert(sql, entry);
        }
        it->lastUse = ++clock;
        return *it;
    }

    void forget(const Pg &entry)
    {
        for (const auto &prepared : entry.prepared)
            pgUnused << prepared.second;
    }

    // After a change of the tables a kept statement may no longer fit them.
    void forgetAll()
    {
        sqlite.clear();
        for (const Pg &entry : std::as_const(pg))
            forget(entry);
        pg.clear();
    }

    void followSession(PGconn *session)
    {
        if (session == pgSession)
            return;
        pg.clear();
        pgUnused.clear();
        pgSession = session;
    }
};

QDateTime dbDateTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return wallTime(value.toDate(), QTime(0, 0));
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    // The form values are bound in ("yyyy-MM-ddTHH:mm:ss.zzz") is read without the
    // general parser, which costs more than the rest of a listed row.
    if (text.size() == 19 || text.size() == 23)
        if (const std::optional<QDateTime> wall = storedWallTime(text, u'T'))
            return *wall;
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
    return dt;
}

QDate dbDate(const QVariant &value)
{
    return dbDateTime(value).date();
}

QString sqlName(const QString &name)
{
    const auto plain = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    };
    const bool ok = !name.isEmpty() && !(name.front() >= u'0' && name.front() <= u'9')
                    && std::all_of(name.cbegin(), name.cend(), [&](QChar c) { return plain(c.unicode()); });
    if (!ok)
        throw DbError(u"不是表名或列名: %1"_s.arg(name));
    return name;
}

QStringList sqlNames(const QStringList &names)
{
    for (const QString &name : names)
        sqlName(name);
    return names;
}

int storedDigits(const QString &text, int from, int count)
{
    if (from < 0 || from + count > text.size())
        return -1;
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

static QString shownText(const QString &text)
{
    // An error box is never left empty.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? u"数据库操作失败"_s : trimmed;
}

DbError::DbError(const QString &text)
    : std::runtime_error(shownText(text).toStdString())
    , m_text(shownText(text))
{
}

Db::Db(const QString &connectionName, const DbConfig &config)
    : m_connectionName(connectionName)
    , m_statements(std::make_unique<Statements>())
    , m_config(config)
    , m_dialect(config.engine)
    , m_schema(config.schema)
{
}

std::unique_ptr<Db> Db::open(const DbConfig &config)
{
    // Qt's connection names are shared by the process, and libQuorvel.so carries its own
    // copy of this counter into its host: the counter's address keeps the names apart.
    const QString name = u"pldr_db_%1_%2"_s.arg(quintptr(&connectionCounter), 0, 16)
                             .arg(connectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db;
        if (config.engine == Engine::SQLite) {
            db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            db.setDatabaseName(config.file);
            const QString timeout = u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(sqliteBusyTimeoutMs);
            db.setConnectOptions(config.readOnly ? timeout + u";QSQLITE_OPEN_READONLY"_s : timeout);
        } else {
            db = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
            db.setHostName(config.host);
            db.setPort(config.port);
            db.setUserName(config.user);
            db.setPassword(config.password);
            db.setDatabaseName(config.database);
            db.setConnectOptions(u"connect_timeout=10"_s);
        }
        db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!db.isValid() || !db.open()) {
            const QString text = db.isValid() ? errorText(db.lastError())
                                              : u"数据库驱动不可用"_s;
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(text);
        }
    }
    std::unique_ptr<Db> result(new Db(name, config));
    result->setUpSession();
    return result;
}

void Db::setUpSession() const
{
    if (engine() == Engine::SQLite) {
        // A file that is not a database fails here, before anything is written to it.
        // An empty file gets its journal mode with its tables (SchemaCreator).
        if (!m_config.readOnly && scalar(u"PRAGMA page_count"_s).toLongLong() > 0)
            useWriteAheadLog();
        // The default 2 MB holds little of a year's documents: a query or an execution
        // would read its pages again from the file, a system call each.
        exec(u"PRAGMA cache_size = -65536"_s);
        return;
    }
    // Notices ("extension exists, skipping" …) would only clutter the output.
    exec(u"SET client_min_messages TO warning"_s);
    // A statement priced high (a value worked out per line in a subquery) would be
    // compiled first, taking seconds for what runs in a tenth of one. Servers before
    // version 11 have no compiler to turn off.
    if (scalar(u"select count(*) from pg_settings where name = 'jit'"_s).toInt() > 0)
        exec(u"SET jit TO off"_s);
    if (!m_schema.isEmpty())
        exec(u"SET search_path TO "_s + quotedIdentifier(m_schema) + u", public"_s);
}

Db::~Db()
{
    m_statements.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) {
            if (m_txDepth > 0 && !m_lost)
                db.rollback();
            if (engine() == Engine::SQLite && !m_config.readOnly) {
                // The statistics of the tables this connection searched keep the next
                // one's plans good; not worth waiting for another workstation's write.
                QSqlQuery q(db);
                q.exec(u"PRAGMA busy_timeout = 0"_s);
                q.exec(u"PRAGMA analysis_limit = 1000"_s);
                q.exec(u"PRAGMA optimize"_s);
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QVariant Db::toBound(const QVariant &value) const
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QDate:
        if (!value.toDate().isValid())
            return {};
        return QDateTime(value.toDate(), QTime(0, 0)).toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    case QMetaType::QDateTime:
        if (!value.toDateTime().isValid())
            return {};
        // Bound as local wall time: the date columns carry no time zone, and one text
        // form keeps SQLite's comparisons of stored dates in date order.
        return value.toDateTime().toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    case QMetaType::QTime:
        if (!value.toTime().isValid())
            return {};
        return value.toTime().toString(u"HH:mm:ss.zzz"_s);
    default:
        return value;
    }
}

void Db::fail(const QString &text) const
{
    QString message = text.trimmed();
    if (engine() == Engine::PostgreSQL) {
        PGconn *conn = pgConnection(m_connectionName);
        if (!conn || PQstatus(conn) == CONNECTION_BAD) {
            message = withReason(lostConnectionText, message);
            m_lost = true;
            m_lostText = message;
        }
    }
    throw DbError(message);
}

void Db::reopenIfLost() const
{
    if (!m_lost)
        return;
    // The transaction went with the connection: it fails as a whole.
    if (m_txDepth > 0)
        throw DbError(m_lostText);
    m_statements->sqlite.clear();
    m_statements->followSession(nullptr);
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    db.close();
    if (!db.open())
        throw DbError(withReason(reconnectFailedText, errorText(db.lastError())));
    m_lost = false;
    m_lostText.clear();
    setUpSession();
}

QSqlQuery Db::postgresQuery(const QString &sql, const QVariantList &params, bool keepPlan) const
{
    PGconn *conn = pgConnection(m_connectionName);
    if (!conn)
        fail(QString());
    Statements &statements = *m_statements;
    statements.followSession(conn);
    if (m_txDepth == 0) {
        // Deallocating inside a transaction would fail with it.
        for (const QByteArray &name : std::as_const(statements.pgUnused))
            PQclear(PQexec(conn, QByteArray("DEALLOCATE " + name).constData()));
        statements.pgUnused.clear();
    }
    PgResultPtr result;
    if (params.isEmpty()) {
        // Plain text runs as is, so a script may hold several statements.
        result.reset(PQexec(conn, sql.toUtf8().constData()));
    } else {
        Statements::Pg &entry = statements.pgEntry(sql);
        if (entry.count != params.size())
            throw DbError(u"SQL 参数个数不符"_s);
        QVariantList bound;
        bound.reserve(params.size());
        for (const QVariant &value : params)
            bound << toBound(value);
        const PgParams p = pgParams(bound);
        const int n = int(p.values.size());
        QByteArray name;
        for (const auto &prepared : std::as_const(entry.prepared)) {
            if (keepPlan && prepared.first == p.types)
                name = prepared.second;
        }
        // A statement run once is not worth a round trip of its own to prepare it.
        if (keepPlan && name.isEmpty() && ++entry.runs > 1) {
            name = "pldr_" + QByteArray::number(++statements.pgNames);
            result.reset(PQprepare(conn, name.constData(), entry.text.constData(), n, p.types.data()));
            if (result && PQresultStatus(result.get()) == PGRES_COMMAND_OK)
                entry.prepared.append({p.types, name});
            else
                name.clear();
        }
        // One round trip: the values travel apart from the text and never join it.
        if (!name.isEmpty()) {
            result.reset(PQexecPrepared(conn, name.constData(), n, p.values.data(), p.lengths.data(),
                                        p.formats.data(), 0));
        } else if (!result) {
            result.reset(PQexecParams(conn, entry.text.constData(), n, p.types.data(), p.values.data(),
                                      p.lengths.data(), p.formats.data(), 0));
        }
    }
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY) {
        if (const QString conflict = lockConflictText(result.get()); !conflict.isEmpty())
            fail(conflict);
        QString text = result ? QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed() : QString();
        if (text.isEmpty())
            text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        fail(text);
    }
    return QSqlQuery(new PgResult(QSqlDatabase::database(m_connectionName, false).driver(), std::move(result)));
}

QSqlQuery Db::query(const QString &sql, const QVariantList &params) const
{
    refuseNonFinite(sql, params);
    reopenIfLost();
    if (params.isEmpty() && changesSchema(sql))
        m_statements->forgetAll();
    if (engine() == Engine::PostgreSQL)
        return postgresQuery(sql, params, true);
    return sqliteQuery(sql, params);
}

QSqlQuery Db::queryPlannedForValues(const QString &sql, const QVariantList &params) const
{
    if (engine() != Engine::PostgreSQL || params.isEmpty())
        return query(sql, params);
    refuseNonFinite(sql, params);
    reopenIfLost();
    return postgresQuery(sql, params, false);
}

QSqlQuery Db::sqliteQuery(const QString &sql, const QVariantList &params) const
{
    if (params.isEmpty()) {
        QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
        q.setForwardOnly(true);
        if (!q.exec(sql))
            fail(sqliteErrorText(q.lastError()));
        return q;
    }
    Statements &statements = *m_statements;
    std::shared_ptr<SqliteStatement> statement;
    const auto kept = statements.sqlite.constFind(sql);
    if (kept != statements.sqlite.cend() && !(*kept)->lent) {
        statement = *kept;
    } else {
        // The kept one is still being read: a statement of its own for this caller.
        statement = std::make_shared<SqliteStatement>(QSqlDatabase::database(m_connectionName, false));
        if (!statement->query.prepare(sql))
            fail(sqliteErrorText(statement->query.lastError()));
        numberedPlaceholders(sql, statement->placeholders);
        if (kept == statements.sqlite.cend())
            statements.keepSqlite(sql, statement);
    }
    // A value left bound from the last run must never stand in for a missing one.
    if (params.size() != statement->placeholders)
        throw DbError(u"SQL 参数个数不符"_s);
    statement->lastUse = ++statements.clock;
    QSqlQuery &q = statement->query;
    for (const QVariant &value : params)
        q.addBindValue(toBound(value));
    if (!q.exec()) {
        const QString text = sqliteErrorText(q.lastError());
        q.finish();
        if (statements.sqlite.value(sql) == statement)
            statements.sqlite.remove(sql);
        fail(text);
    }
    statement->lent = true;
    return QSqlQuery(new LentResult(q.driver(), std::move(statement)));
}
int Db::exec(const QString &sql, const QVariantList &params) const
{
    return query(sql, params).numRowsAffected();
}

QVariant Db::scalar(const QString &sql, const QVariantList &params) const
{
    QSqlQuery q = query(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

int Db::insert(const QString &sql, const QVariantList &params) const
{
    QSqlQuery q = query(sql + u" RETURNING AutoID"_s, params);
    if (!q.next())
        throw DbError(u"新记录没有返回编号"_s);
    return q.value(0).toInt();
}

void Db::execScript(const QString &script) const
{
    QString statement;
    const QStringList lines = script.split(u'\n');
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u"--"_s))
            continue;
        statement += line + u'\n';
        if (trimmed.endsWith(u';')) {
            exec(statement.trimmed().chopped(1));
            statement.clear();
        }
    }
    if (!statement.trimmed().isEmpty())
        exec(statement.trimmed());
}

void Db::useWriteAheadLog() const
{
    if (engine() != Engine::SQLite)
        return;
    // With the write-ahead log, readers never hold up a writer and a writer never
    // holds up readers; only writers queue. The mode is kept in the file itself.
    exec(u"PRAGMA journal_mode = WAL"_s);
}

void Db::replaceWith(const Db &source) const
{
    sqlite3 *target = sqliteHandle(m_connectionName);
    sqlite3 *from = sqliteHandle(source.m_connectionName);
    if (!target || !from)
        throw DbError(u"只能在两个SQLite数据库之间复制"_s);
    sqlite3_backup *copy = sqlite3_backup_init(target, "main", from, "main");
    if (!copy)
        fail(QString::fromUtf8(sqlite3_errmsg(target)));
    const int stepped = sqlite3_backup_step(copy, -1);
    const int finished = sqlite3_backup_finish(copy);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
        const int code = stepped != SQLITE_DONE ? stepped : finished;
        const QString text = QString::fromUtf8(sqlite3_errcode(target) != SQLITE_OK ? sqlite3_errmsg(target)
                                                                                  : sqlite3_errstr(code));
        fail((code & 0xff) == SQLITE_BUSY ? busyText(text) : text);
    }
}

void Db::analyze(const QStringList &tables) const
{
    // A sample is enough for the planner and keeps a large table quick.
    if (engine() == Engine::SQLite)
        exec(u"PRAGMA analysis_limit = 1000"_s);
    for (const QString &table : tables)
        exec(u"ANALYZE "_s + table);
}

void Db::analyze(const QString &table, const QStringList &columns) const
{
    if (engine() == Engine::SQLite) {
        analyze(QStringList{table});
        return;
    }
    exec(u"ANALYZE %1 (%2)"_s.arg(sqlName(table), sqlNames(columns).join(u", "_s)));
}

bool Db::hasTable(const QString &table) const
{
    return scalar(m_dialect.tableProbeSql(), {table}).toInt() > 0;
}

bool Db::hasColumn(const QString &table, const QString &column) const
{
    return scalar(m_dialect.columnProbeSql(), {table, column}).toInt() > 0;
}

bool Db::hasIndex(const QString &index) const
{
    return scalar(m_dialect.indexProbeSql(), {index}).toInt() > 0;
}

int Db::tableCount() const
{
    return scalar(m_dialect.tableCountSql()).toInt();
}

void Db::begin()
{
    if (m_txDepth > 0) {
        if (m_lost)
            throw DbError(m_lostText);
        ++m_txDepth;
        return;
    }
    reopenIfLost();
    m_rollbackOnly = false;
    if (engine() == Engine::PostgreSQL) {
        exec(u"BEGIN"_s);
    } else {
        // Every transaction here writes: taking the write lock at the start makes a second
        // workstation wait (up to the busy timeout) instead of failing when it upgrades.
        exec(u"BEGIN IMMEDIATE"_s);
    }
    m_txDepth = 1;
}

void Db::commit()
{
    if (m_txDepth <= 0)
        return;
    if (--m_txDepth > 0)
        return;
    if (m_lost)
        throw DbError(m_lostText);
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (m_rollbackOnly) {
        if (engine() == Engine::PostgreSQL)
            exec(u"ROLLBACK"_s);
        else
            db.rollback();
        throw DbError(u"事务已回滚"_s);
    }
    if (engine() == Engine::PostgreSQL) {
        // A transaction that met an error answers COMMIT with ROLLBACK, which is no error.
        const QSqlQuery q = query(u"COMMIT"_s);
        const auto *result = dynamic_cast<const PgResult *>(q.result());
        if (result && result->commandStatus() == "ROLLBACK")
            throw DbError(u"事务已回滚"_s);
        return;
    }
    if (!db.commit()) {
        const QString text = sqliteErrorText(db.lastError());
        db.rollback();
        fail(text);
    }
}

void Db::rollback()
{
    if (m_txDepth <= 0)
        return;
    if (--m_txDepth > 0) {
        m_rollbackOnly = true;
        return;
    }
    // A lost connection took the transaction with it.
    if (m_lost)
        return;
    if (engine() == Engine::PostgreSQL) {
        exec(u"ROLLBACK"_s);
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.rollback())
        fail(sqliteErrorText(db.lastError()));
}
