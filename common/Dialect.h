#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

enum class Engine { SQLite, PostgreSQL };

// A range of whole days [from 00:00, to + 1 day 00:00), bound as two values.
struct DayRange
{
    QDateTime begin;
    QDateTime end;
    static DayRange of(const QDate &from, const QDate &to);
};

// What SQLite and PostgreSQL write differently. Windows and rules do not test the
// engine themselves; they ask this helper for the piece of SQL that differs.
//
// Text columns compare without regard to case through their type (NOCASE on
// SQLite, citext on PostgreSQL), so "=", LIKE, GROUP BY and ORDER BY on names need
// no rewriting; new text columns take textType().
class Dialect
{
public:
    explicit Dialect(Engine engine);

    Engine engine() const { return m_engine; }

    QString textType() const;
    QString dateTimeType() const;

    // One row with one integer: how many columns named by the second parameter the
    // table named by the first has (0 when the table does not exist either).
    QString columnProbeSql() const;
    // One row with one integer: 1 when the table named by the parameter exists.
    QString tableProbeSql() const;
    // One row with one integer: 1 when the index named by the parameter exists.
    QString indexProbeSql() const;
    // One row with one integer: how many tables the database holds.
    QString tableCountSql() const;
    // One row with one integer: the declared maximum length of the text column (table
    // and column as parameters), NULL when it has none. Empty on an engine that
    // enforces no declared length (SQLite), where no column is ever too narrow.
    QString columnWidthProbeSql() const;
    // Makes a text column as wide as textType(); only where columnWidthProbeSql() is not empty.
    QString widenTextColumnSql(const QString &table, const QString &column) const;

    // "column LIKE ? ESCAPE '\'"; bind a pattern made by likeContains or likeStartsWith.
    static QString likeClause(const QString &column);
    static QString likeContains(const QString &text);
    static QString likeStartsWith(const QString &text);

    // A PostgreSQL array literal, bound as one value and cast in the statement
    // ("?::int4[]", "?::float8[]"); every double reads back as the same double.
    static QString arrayLiteral(const QList<int> &values);
    static QString arrayLiteral(const QList<double> &values);

private:
    Engine m_engine;
};
