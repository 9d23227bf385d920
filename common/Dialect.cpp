/*
 * Builds the pieces of SQL that differ between SQLite and PostgreSQL. A Dialect holds only the
 * engine given at construction, and each const method picks one of two fixed texts by it; the
 * static LIKE and array helpers give the same output on both engines. The probe statements take
 * table, column or index names as bound parameters and return one row with column C. On PostgreSQL
 * they look only in current_schema() and compare against lower(?). likeClause expects a pattern
 * from likeContains or likeStartsWith, whose backslash escapes match its ESCAPE character.
 */
#include "Dialect.h"

#include <QStringList>

using namespace Qt::StringLiterals;

DayRange DayRange::of(const QDate &from, const QDate &to)
{
    // The end is the day after `to` at 00:00, so the half-open range covers all of `to`; of(d, d)
    // spans exactly one day, from d 00:00 to the next day's 00:00.
    return {QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))};
}

Dialect::Dialect(Engine engine)
    : m_engine(engine)
{
}

QString Dialect::textType() const
{
    return m_engine == Engine::SQLite ? u"varchar COLLATE NOCASE"_s : u"citext"_s;
}

QString Dialect::dateTimeType() const
{
    return m_engine == Engine::SQLite ? u"datetime"_s : u"timestamp"_s;
}

QString Dialect::columnProbeSql() const
{
    if (m_engine == Engine::SQLite)
        return u"select count(*) as C from pragma_table_info(?) where name = ? collate nocase"_s;
    // Unquoted names are folded to lower case by PostgreSQL.
    return u"select count(*) as C from information_schema.columns "
           "where table_schema = current_schema() and table_name = lower(?) and column_name = lower(?)"_s;
}

QString Dialect::tableProbeSql() const
{
    if (m_engine == Engine::SQLite)
        return u"select count(*) as C from sqlite_master where type = 'table' and name = ? collate nocase"_s;
    return u"select count(*) as C from information_schema.tables "
           "where table_schema = current_schema() and table_name = lower(?)"_s;
}

QString Dialect::indexProbeSql() const
{
    if (m_engine == Engine::SQLite)
        return u"select count(*) as C from sqlite_master where type = 'index' and name = ? collate nocase"_s;
    return u"select count(*) as C from pg_indexes where schemaname = current_schema() and indexname = lower(?)"_s;
}

QString Dialect::tableCountSql() const
{
    if (m_engine == Engine::SQLite)
        return u"select count(*) as C from sqlite_master where type = 'table' and name not like 'sqlite%'"_s;
    return u"select count(*) as C from information_schema.tables "
           "where table_schema = current_schema() and table_type = 'BASE TABLE'"_s;
}

QString Dialect::columnWidthProbeSql() const
{
    // An empty text tells the caller that no width probe is needed, and so no widenTextColumnSql
    // either.
    if (m_engine == Engine::SQLite)
        return {};
    return u"select character_maximum_length as C from information_schema.columns "
           "where table_schema = current_schema() and table_name = lower(?) and column_name = lower(?)"_s;
}

QString Dialect::widenTextColumnSql(const QString &table, const QString &column) const
{
    // Table and column are put into the statement as text, not bound, so they must be fixed names
    // chosen by code.
    return u"ALTER TABLE %1 ALTER COLUMN %2 TYPE %3"_s.arg(table, column, textType());
}

QString Dialect::likeClause(const QString &column)
{
    return column + u" LIKE ? ESCAPE '\\'"_s;
}

// Puts a backslash before each backslash, percent sign and underscore, so "50%_a" becomes
// "50\%\_a" and matches literally under ESCAPE '\'.
static QString escapeLike(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

QString Dialect::likeContains(const QString &text)
{
    // "ab" gives "%ab%", which matches the text anywhere in the column.
    return u'%' + escapeLike(text) + u'%';
}

QString Dialect::likeStartsWith(const QString &text)
{
    return escapeLike(text) + u'%';
}

QString Dialect::arrayLiteral(const QList<int> &values)
{
    QStringList parts;
    parts.reserve(values.size());
    for (int value : values)
        parts << QString::number(value);
    // {1, 2, 3} gives "{1,2,3}", and an empty list gives "{}".
    return u'{' + parts.join(u',') + u'}';
}

QString Dialect::arrayLiteral(const QList<double> &values)
{
    QStringList parts;
    parts.reserve(values.size());
    // 17 significant digits keep every bit of the double: 0.1 gives "0.10000000000000001".
    for (double value : values)
        parts << QString::number(value, 'g', 17);
    return u'{' + parts.join(u',') + u'}';
}
