#pragma once

#include "AppFixture.h"
#include "Db.h"
#include "MasterdataWindows.h"
#include "ModalDriver.h"

#include <QtTest>

#include <QAbstractButton>
#include <QWidget>

using namespace Qt::StringLiterals;

// The program with the master data windows registered, logged in as the manager, who
// holds every right.
struct PartiesFixture : AppFixture
{
    PartiesFixture() { registerMasterdataWindows(app); }

    // Logs in as a new user who holds no right.
    void loginWithoutRights() { loginAs(u"li"_s, {}, u"李四"_s); }

    // Makes every write of the value into the text column fail, as a database error would.
    void refuseText(const QString &table, const QString &column, const QString &value)
    {
        // Test constants only; DDL takes no parameters.
        if (t.engine() == Engine::PostgreSQL) {
            db().exec(u"alter table %1 add constraint refused_%2 check (%2 is null or %2 <> '%3')"_s.arg(table, column, value));
        } else {
            for (const QString &event : {u"insert"_s, u"update"_s})
                db().exec(u"create trigger refused_%1_%2 before %2 on %1 when new.%3 = '%4' "
                          "begin select raise(abort, 'refused value'); end"_s.arg(table, event, column, value));
        }
    }
    // Makes every write to the table fail.
    void refuseWrites(const QString &table)
    {
        if (t.engine() == Engine::PostgreSQL) {
            db().exec(u"create or replace function refuse_write() returns trigger language plpgsql as "
                      "$$ begin raise exception 'refused write'; end $$"_s);
            db().exec(u"create trigger refused before insert or update on %1 for each row execute function refuse_write()"_s.arg(table));
        } else {
            for (const QString &event : {u"insert"_s, u"update"_s})
                db().exec(u"create trigger refused_%1 before %1 on %2 begin select raise(abort, 'refused write'); end"_s
                              .arg(event, table));
        }
    }
};

inline void click(QWidget *window, const QString &button)
{
    auto *b = window->findChild<QAbstractButton *>(button);
    QVERIFY2(b, qPrintable(button));
    b->click();
}
