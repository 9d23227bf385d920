#include "Db.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QAtomicInt connectionCounter;

QString errorText(const QSqlError &error)
{
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.text().trimmed() : db;
}

QString quotedIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

} // namespace

QDateTime dbDateTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
    return dt;
}

QDate dbDate(const QVariant &value)
{
    return dbDateTime(value).date();
}

DbError::DbError(const QString &text)
    : std::runtime_error(text.toStdString())
    , m_text(text)
{
}

Db::Db(const QString &connectionName, Engine engine)
    : m_connectionName(connectionName)
    , m_dialect(engine)
{
}

std::unique_ptr<Db> Db::open(const DbConfig &config)
{
    const QString name = u"pldr_db_%1"_s.arg(connectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db;
        if (config.engine == Engine::SQLite) {
            db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            db.setDatabaseName(config.file);
            db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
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
    std::unique_ptr<Db> result(new Db(name, config.engine));
    if (config.engine == Engine::PostgreSQL) {
        // Notices ("extension exists, skipping" …) would only clutter the output.
        result->exec(u"SET client_min_messages TO warning"_s);
        if (!config.schema.isEmpty())
            result->exec(u"SET search_path TO "_s + quotedIdentifier(config.schema) + u", public"_s);
    }
    return result;
}

Db::~Db()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) {
            if (m_txDepth > 0)
                db.rollback();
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
        return QDateTime(value.toDate(), QTime(0, 0)).toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    case QMetaType::QDateTime:
        // Bound as local wall time: the date columns carry no time zone, and one text
        // form keeps SQLite's comparisons of stored dates in date order.
        return value.toDateTime().toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    default:
        return value;
    }
}

QString Db::withLiterals(const QString &sql, const QVariantList &params) const
{
    const QSqlDriver *driver = QSqlDatabase::database(m_connectionName, false).driver();
    QString text;
    text.reserve(sql.size() + 16 * params.size());
    qsizetype next = 0;
    QChar quote;   // the quote character of the literal or identifier being read
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            if (next >= params.size())
                throw DbError(u"SQL 参数个数不符"_s);
            const QVariant value = toBound(params.at(next++));
            QSqlField field(QString(), value.metaType());
            field.setValue(value);
            text += driver->formatValue(field);
            continue;
        }
        text += c;
    }
    if (next != params.size())
        throw DbError(u"SQL 参数个数不符"_s);
    return text;
}

QSqlQuery Db::query(const QString &sql, const QVariantList &params) const
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    q.setForwardOnly(true);
    if (!params.isEmpty() && engine() == Engine::PostgreSQL) {
        // Qt's PostgreSQL driver sends bound values as literals escaped by libpq, after a
        // PREPARE of its own that costs two more round trips per statement. The same
        // escaping is done here in one statement.
        if (!q.exec(withLiterals(sql, params)))
            throw DbError(errorText(q.lastError()));
        return q;
    }
    if (params.isEmpty()) {
        // PostgreSQL cannot prepare every statement (DDL, SET), so plain text runs as is.
        if (!q.exec(sql))
            throw DbError(errorText(q.lastError()));
        return q;
    }
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()));
    for (const QVariant &value : params)
        q.addBindValue(toBound(value));
    if (!q.exec())
        throw DbError(errorText(q.lastError()));
    return q;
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

bool Db::hasTable(const QString &table) const
{
    return scalar(m_dialect.tableProbeSql(), {table}).toInt() > 0;
}

bool Db::hasColumn(const QString &table, const QString &column) const
{
    return scalar(m_dialect.columnProbeSql(), {table, column}).toInt() > 0;
}

int Db::tableCount() const
{
    return scalar(m_dialect.tableCountSql()).toInt();
}

void Db::begin()
{
    if (m_txDepth++ > 0)
        return;
    m_rollbackOnly = false;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.transaction()) {
        m_txDepth = 0;
        throw DbError(errorText(db.lastError()));
    }
}

void Db::commit()
{
    if (m_txDepth <= 0)
        return;
    if (--m_txDepth > 0)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (m_rollbackOnly) {
        db.rollback();
        throw DbError(u"事务已回滚"_s);
    }
    if (!db.commit()) {
        const QString text = errorText(db.lastError());
        db.rollback();
        throw DbError(text);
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
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.rollback())
        throw DbError(errorText(db.lastError()));
}
