#pragma once

#include "Dialect.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>

// A failed database operation. text() carries the database's own message, which is
// what the user is shown.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Where the database is: a SQLite file, or a PostgreSQL server.
struct DbConfig
{
    Engine engine = Engine::SQLite;
    QString file;                // SQLite
    QString host;                // PostgreSQL
    int port = 5432;
    QString user;
    QString password;
    QString database;
    QString schema;              // PostgreSQL: searched before public; empty for the default
    bool readOnly = false;       // SQLite: an existing file only, never created or written
};

// A date or time read from the database: SQLite returns text, PostgreSQL a QDateTime.
QDateTime dbDateTime(const QVariant &value);
QDate dbDate(const QVariant &value);
// The number written in count digits at from in a stored text, or -1: a stored time's
// parts read straight from SQLite's text, where a local QDateTime per row costs more.
int storedDigits(const QString &text, int from, int count);

// A number as it is bound, from a value handed over as any QVariant (a store's field
// that a window or a file filled): null or empty text stays null, a number or a
// numeric text becomes a double, so that Db refuses a non-finite one as it refuses
// any other. A text that is no number, and with whole a number with a fraction, throw
// DbError naming the column: bound as text, PostgreSQL would read "NaN" into a number
// column and SQLite would keep the text in it.
QVariant numberParam(const QVariant &value, const QString &column, bool whole = false);

// A table or column name chosen in the code, for a statement's text where a
// placeholder cannot stand. Throws DbError unless it is a plain name (ASCII letters,
// digits and "_", not starting with a digit), so that no value can get there.
QString sqlName(const QString &name);
QStringList sqlNames(const QStringList &names);

// The one database connection of a program. Every value goes in as a bound
// parameter ("?" placeholders); every failure is thrown as DbError. Statements with
// values are kept prepared for this connection (SQLite: from their first run;
// PostgreSQL: from their second), so that a statement run once per row is parsed once.
class Db
{
public:
    static std::unique_ptr<Db> open(const DbConfig &config);
    ~Db();
    Q_DISABLE_COPY_MOVE(Db)

    Engine engine() const { return m_dialect.engine(); }
    const Dialect &dialect() const { return m_dialect; }
    // Where this connection goes, to open another one like it.
    const DbConfig &config() const { return m_config; }

    // Runs the statement; the result is positioned before its first row.
    QSqlQuery query(const QString &sql, const QVariantList &params = {}) const;
    // As query(), but PostgreSQL plans the statement for these values every time instead
    // of keeping its plan: the dates of a query window may take a day or several years,
    // and a plan kept from months read a year many times slower.
    QSqlQuery queryPlannedForValues(const QString &sql, const QVariantList &params = {}) const;
    // Runs a statement without a result; returns the number of rows it changed.
    int exec(const QString &sql, const QVariantList &params = {}) const;
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const;
    // Runs an INSERT and returns the AutoID the database gave the new row.
    int insert(const QString &sql, const QVariantList &params = {}) const;
    // Runs the statements of a script, separated by ";" at the end of a line.
    void execScript(const QString &script) const;

    // SQLite: journals through the write-ahead log from now on, so that workstations
    // reading do not hold up one writing. Outside a transaction only.
    void useWriteAheadLog() const;
    // SQLite: makes this database a page-for-page copy of source, through SQLite's
    // online backup. It is one write transaction: other connections keep working and
    // read the new content from their next statement on. Outside a transaction only.
    void replaceWith(const Db &source) const;

    // Gathers the planner's statistics of the tables (fixed names only), after a write
    // that changed many of their rows; best inside that write's transaction.
    void analyze(const QStringList &tables) const;
    // The same for one table, where PostgreSQL gathers only these columns' statistics:
    // the ones its plans depend on. On a wide table of case-blind texts the whole
    // ANALYZE costs as much as writing thousands of rows. SQLite analyzes the table's indexes.
    void analyze(const QString &table, const QStringList &columns) const;

    bool hasTable(const QString &table) const;
    bool hasColumn(const QString &table, const QString &column) const;
    bool hasIndex(const QString &index) const;
    int tableCount() const;

    bool inTransaction() const { return m_txDepth > 0; }

private:
    friend class Transaction;
    struct Statements;
    Db(const QString &connectionName, const DbConfig &config);
    void setUpSession() const;
    void begin();
    void commit();
    void rollback();
    QVariant toBound(const QVariant &value) const;
    QSqlQuery sqliteQuery(const QString &sql, const QVariantList &params) const;
    QSqlQuery postgresQuery(const QString &sql, const QVariantList &params, bool keepPlan) const;
    void reopenIfLost() const;
    [[noreturn]] void fail(const QString &text) const;

    QString m_connectionName;
    std::unique_ptr<Statements> m_statements;
    DbConfig m_config;
    Dialect m_dialect;
    QString m_schema;
    int m_txDepth = 0;
    bool m_rollbackOnly = false;
    // Set when the server connection broke; the next command outside a transaction reopens it.
    mutable bool m_lost = false;
    mutable QString m_lostText;
};
