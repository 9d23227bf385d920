/*
 * Creates and removes the per-test database, reading the PostgreSQL run's settings from the
 * environment. The constructor opens the test's connection and then lays down the schema and any
 * older-layout fixtures. On SQLite that is a file in the temporary folder; on PostgreSQL it is a
 * random schema or database. The destructor drops what the constructor made. Workstation arguments
 * and conn.ini point other processes at the same database.
 */
#include "TestDb.h"

#include "SchemaCreator.h"
#include "UserPasswords.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QtTest>

using namespace Qt::StringLiterals;

bool TestDb::postgresRun()
{
    return qEnvironmentVariable("PLDR_TEST_ENGINE") == u"postgresql"_s;
}

bool TestDb::postgresAvailable()
{
    return !qEnvironmentVariable("PLDR_TEST_PG").trimmed().isEmpty();
}

DbConfig TestDb::postgresServer()
{
    DbConfig config;
    config.engine = Engine::PostgreSQL;
    config.host = u"127.0.0.1"_s;
    config.user = u"postgres"_s;
    config.database = u"postgres"_s;
    // The variable is split on spaces, so no value can hold one. A value keeps everything after
    // the first '=', so "password=a=b" gives "a=b". Unknown keys are ignored, and a port that is
    // not a number becomes 0.
    const QStringList parts = qEnvironmentVariable("PLDR_TEST_PG").split(u' ', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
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

QStringList TestDb::workstationArguments() const
{
    if (engine() == Engine::PostgreSQL)
        return {u"postgresql"_s, m_config.schema};
    return {u"sqlite"_s, m_config.file};
}

DbConfig TestDb::workstationConfig(const QStringList &arguments)
{
    DbConfig config;
    // Any first argument but "postgresql", or none, means SQLite. A missing second argument gives
    // an empty schema or file.
    if (arguments.value(0) == u"postgresql"_s) {
        config = postgresServer();
        config.schema = arguments.value(1);
    } else {
        config.file = arguments.value(1);
    }
    return config;
}

QString TestDb::managerPassword()
{
    return u"经理密码1"_s;
}

TestDb::TestDb(Layout layout, bool ownDatabase, Owner owner)
{
    // The suffix is 64 random bits as 16 zero-padded hex digits, so every name has the same
    // length.
    const QString suffix = u"%1"_s.arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'));
    if (postgresRun()) {
        m_config = postgresServer();
        if (ownDatabase) {
            m_ownDatabase = u"pldr_t_"_s + suffix;
            const QString login = owner == Owner::Login ? qEnvironmentVariable("PLDR_TEST_PG_OWNER") : QString();
            // The name is made here from hex digits, the login comes from the test
            // setup; CREATE DATABASE takes no parameter.
            Db::open(m_config)->exec(u"CREATE DATABASE "_s + m_ownDatabase
                                     + (login.isEmpty() ? QString() : u" OWNER \""_s + login + u'"'));
            m_config.database = m_ownDatabase;
            // The extension is created while still connected as the superuser. After that the test
            // connects as the login, with no password.
            if (!login.isEmpty()) {
                Db::open(m_config)->exec(u"CREATE EXTENSION IF NOT EXISTS citext"_s);
                m_config.user = login;
                m_config.password.clear();
            }
        } else {
            m_schema = u"t_"_s + suffix;
            m_config.schema = m_schema;
        }
        m_db = Db::open(m_config);
        // The schema is created on the test's own connection, whose config already names it.
        if (!m_schema.isEmpty())
            m_db->exec(u"CREATE SCHEMA "_s + m_schema);
    } else {
        QDir(m_dir.path()).mkpath(u"data"_s);
        m_config.engine = Engine::SQLite;
        m_config.file = m_dir.filePath(u"data/pldr_test.db"_s);
        m_db = Db::open(m_config);
    }
    // Empty returns here with the database open but holding no tables.
    if (layout == Layout::Empty)
        return;
    // One stored form of the password serves every database of the test process.
    static const QString storedPassword = UserPasswords::store(managerPassword());
    SchemaCreator::createWithStoredPassword(*m_db, storedPassword);
    // Older runs its fixture scripts on top of the current schema, in order, with the PostgreSQL
    // script after the common one. A missing script aborts the test process.
    if (layout == Layout::Older) {
        QStringList fixtures{u"older_layout.sql"_s};
        if (postgresRun())
            fixtures << u"older_layout_postgresql.sql"_s;
        for (const QString &fixture : fixtures) {
            QFile older(QStringLiteral(PLDR_FIXTURES_DIR "/") + fixture);
            if (!older.open(QIODevice::ReadOnly))
                qFatal("%s is missing", qPrintable(fixture));
            m_db->execScript(QString::fromUtf8(older.readAll()));
        }
    }
}

TestDb::~TestDb()
{
    // Errors are swallowed, as a destructor must not throw.
    if (!m_schema.isEmpty() && m_db) {
        try {
            m_db->exec(u"DROP SCHEMA "_s + m_schema + u" CASCADE"_s);
        } catch (const DbError &) {
        }
    }
    // The connection closes before the drop. The drop runs on a fresh connection to the server's
    // own database, and WITH (FORCE) ends other sessions still on it.
    m_db.reset();
    if (!m_ownDatabase.isEmpty()) {
        try {
            Db::open(postgresServer())->exec(u"DROP DATABASE "_s + m_ownDatabase + u" WITH (FORCE)"_s);
        } catch (const DbError &) {
        }
    }
}

void TestDb::writeConnIni() const
{
    if (m_config.engine == Engine::SQLite) {
        ::writeConnIni(folder(), u"SQLite"_s, QString(), QString(), QString(), u"pldr_test"_s);
        return;
    }
    ::writeConnIni(folder(), u"PostgreSQL"_s, u"%1,%2"_s.arg(m_config.host).arg(m_config.port), m_config.user,
                   m_config.password, m_config.database);
}

void writeConnIni(const QString &programFolder, const QString &provider, const QString &address,
                  const QString &user, const QString &pass, const QString &database)
{
    QFile file(programFolder + u"/conn.ini"_s);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write conn.ini");
    // All five values are filled in one pass, so a '%' in a password is written unchanged.
    const QString text = u"[Setting]\nprovider=%1\naddress=%2\nuser=%3\npass=%4\ndatabase=%5\n\n"
                         "[Options]\nLoginKey=qe\nDefaultKey=vastor\nDefaultPassword=647\n"_s
                             .arg(provider, address, user, pass, database);
    file.write(text.toUtf8());
}
