#include "SchemaCreator.h"

#include "Db.h"
#include "RightsTree.h"
#include "Transaction.h"
#include "UserPasswords.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace SchemaCreator {

QString script(const Db &db)
{
    QFile file(db.engine() == Engine::SQLite ? u":/schema/sqlite.sql"_s : u":/schema/postgresql.sql"_s);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(u"找不到数据库创建脚本"_s);
    return QString::fromUtf8(file.readAll());
}

void create(Db &db, const QString &managerPassword)
{
    const QString manager = u"经理"_s;
    const QString hash = UserPasswords::store(managerPassword);
    Transaction tx(db);
    db.execScript(script(db));
    const int id = db.insert(u"INSERT INTO userInfo (uname, upass, utruename, ctime) VALUES (?, ?, ?, ?)"_s,
                             {manager, hash, manager, QDate::currentDate()});
    for (const QString &right : allRightNames())
        db.exec(u"INSERT INTO role (userid, rolename, flag) VALUES (?, ?, ?)"_s, {id, right, true});
    tx.commit();
}

} // namespace SchemaCreator
