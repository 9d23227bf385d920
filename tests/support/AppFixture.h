#pragma once

#include "AppContext.h"
#include "Db.h"
#include "RecordingMessages.h"
#include "RecordingProgress.h"
#include "TestDb.h"

#include <QStringList>
#include <QTemporaryDir>

// The program's context on a fresh test database, on a connection of its own (so the
// test's t.db() is a second workstation), with the message and progress recorders and
// the program's folders in a temporary folder. The manager, who holds every right, is
// logged in unless the options say otherwise. A test derives from it and adds only
// what is special to it.
struct AppFixture
{
    enum class Login { Manager, Nobody };
    struct Options
    {
        TestDb::Layout layout = TestDb::Layout::Current;
        // On PostgreSQL a database of its own instead of a schema, owned by owner.
        bool ownDatabase = false;
        TestDb::Owner owner = TestDb::Owner::Superuser;
        Login login = Login::Manager;
    };

    AppFixture();
    explicit AppFixture(const Options &options);
    Q_DISABLE_COPY_MOVE(AppFixture)

    // Declared first, so the program's connection closes before the database goes.
    TestDb t;
    QTemporaryDir folder;
    RecordingMessages messages;
    RecordingProgress progress;
    AppContext app{messages, progress};

    Db &db() { return t.db(); }

    int userId(const QString &name);
    int managerId();
    void loginAsManager();
    // A user who holds exactly these rights; the true name is the login name unless given.
    int addUser(const QString &name, const QStringList &rights = {}, const QString &trueName = {});
    // Adds that user and logs in as them, under the true name, as the login window does.
    int loginAs(const QString &name, const QStringList &rights = {}, const QString &trueName = {});

    int addWarehouse(const QString &name);
    int addSupplier(const QString &name, double owed = 0);
    // The initials (zjm) stay empty unless given.
    int addCustomer(const QString &name, double balance = 0, double points = 0, const QString &initials = {});
    // kind: 1 profiles, 2 hardware.
    int addMaker(const QString &name, int kind);
    int addSeries(const QString &name, int maker, int kind);
};
