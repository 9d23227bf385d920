/*
 * Builds an application context for tests. The constructor builds t from the options, opens the
 * app's database from t's configuration, points the program paths at folder and, when asked, logs
 * in as the manager. Each helper inserts one kind of record through t's database and returns the
 * new id, so tests can chain records, for example passing addMaker's id to addSeries.
 */
#include "AppFixture.h"

#include "Transaction.h"

using namespace Qt::StringLiterals;

AppFixture::AppFixture()
    : AppFixture(Options{})
{
}

AppFixture::AppFixture(const Options &options)
    : t(options.layout, options.ownDatabase, options.owner)
{
    app.setDb(Db::open(t.config()));
    app.setPaths(AppPaths::forProgramFolder(folder.path()));
    if (options.login == Login::Manager)
        loginAsManager();
}

int AppFixture::userId(const QString &name)
{
    return t.db().scalar(u"select AutoID from userInfo where uname = ?"_s, {name}).toInt();
}

int AppFixture::managerId()
{
    return userId(u"经理"_s);
}

void AppFixture::loginAsManager()
{
    app.setLogin(managerId(), u"经理"_s);
}

int AppFixture::addUser(const QString &name, const QStringList &rights, const QString &trueName)
{
    // The user row and all of its role rows are committed together, only after every insert has
    // run.
    Transaction tx(t.db());
    const int id = t.db().insert(u"insert into userInfo (uname, utruename) values (?, ?)"_s,
                                 {name, trueName.isEmpty() ? name : trueName});
    for (const QString &right : rights)
        t.db().exec(u"insert into role (userid, rolename, flag) values (?, ?, 1)"_s, {id, right});
    tx.commit();
    return id;
}

int AppFixture::loginAs(const QString &name, const QStringList &rights, const QString &trueName)
{
    const int id = addUser(name, rights, trueName);
    app.setLogin(id, trueName.isEmpty() ? name : trueName);
    return id;
}

int AppFixture::addWarehouse(const QString &name)
{
    return t.db().insert(u"insert into ckInfo (ckmc) values (?)"_s, {name});
}

int AppFixture::addSupplier(const QString &name, double owed)
{
    return t.db().insert(u"insert into gysInfo (gysmc, zhje) values (?, ?)"_s, {name, owed});
}

int AppFixture::addCustomer(const QString &name, double balance, double points, const QString &initials)
{
    return t.db().insert(u"insert into KeHuInfo (dwmc, zjm, zhje, jf) values (?, ?, ?, ?)"_s,
                         {name, initials.isEmpty() ? QVariant() : QVariant(initials), balance, points});
}

int AppFixture::addMaker(const QString &name, int kind)
{
    return t.db().insert(u"insert into cjInfo (cjmc, lx) values (?, ?)"_s, {name, kind});
}

int AppFixture::addSeries(const QString &name, int maker, int kind)
{
    return t.db().insert(u"insert into xlInfo (xlmc, cjInfoId, xl) values (?, ?, ?)"_s, {name, maker, kind});
}
