#pragma once

#include "Db.h"

#include <QTemporaryDir>

#include <memory>

// A fresh database for one test: a SQLite file in a temporary folder, or a schema of
// its own on the PostgreSQL test server (PLDR_TEST_ENGINE=postgresql, with the server
// in PLDR_TEST_PG as "host=... port=... user=... dbname=...").
class TestDb
{
public:
    enum class Layout { Empty, Current, Older };

    // Current holds the built-in user "经理" with the password managerPassword(); Older
    // holds it in the old cipher form under the login key "qe".
    // A SQLite database is the file folder() + "/data/pldr_test.db". On PostgreSQL the
    // test gets a schema of its own, or with ownDatabase a whole database, which a
    // program started from conn.ini can reach.
    // Who owns a database of its own on PostgreSQL. Login: the login named by
    // PLDR_TEST_PG_OWNER, not a superuser, which the test then connects as, with citext
    // created by the superuser, as the README sets up a server (the superuser when the
    // variable is not set).
    enum class Owner { Superuser, Login };
    explicit TestDb(Layout layout = Layout::Current, bool ownDatabase = false, Owner owner = Owner::Superuser);
    ~TestDb();

    Db &db() { return *m_db; }
    Engine engine() const { return m_db->engine(); }
    const DbConfig &config() const { return m_config; }
    static QString managerPassword();

    // True when this run is the PostgreSQL run; such a run without a server is skipped.
    static bool postgresRun();
    static bool postgresAvailable();
    // The server of the PostgreSQL run (database, user and password filled in).
    static DbConfig postgresServer();
    // How a second process of the test, another workstation, is told on its command
    // line which database to open (two arguments), and the database they name.
    QStringList workstationArguments() const;
    static DbConfig workstationConfig(const QStringList &arguments);
    // A temporary folder for files the test writes.
    QString folder() const { return m_dir.path(); }
    // Writes folder() + "/conn.ini" naming this database (ownDatabase on PostgreSQL),
    // with the cipher keys and default password of the delivered file.
    void writeConnIni() const;
    // Closes this test's own connection, as a program's would be closed.
    void close() { m_db.reset(); }

private:
    QTemporaryDir m_dir;
    DbConfig m_config;
    std::unique_ptr<Db> m_db;
    QString m_schema;
    QString m_ownDatabase;
};

// Writes programFolder + "/conn.ini" with the given "Setting" keys and the
// "Options" of the delivered file.
void writeConnIni(const QString &programFolder, const QString &provider, const QString &address,
                  const QString &user, const QString &pass, const QString &database);

// Skips the test when the PostgreSQL run has no server to run on.
#define PLDR_REQUIRE_ENGINE()                                                                  \
    do {                                                                                       \
        if (TestDb::postgresRun() && !TestDb::postgresAvailable())                             \
            QSKIP("PLDR_TEST_PG is not set");                                                  \
    } while (false)
