#pragma once

#include "AppPaths.h"
#include "Db.h"
#include "MainFrm.h"
#include "ShopGenerator.h"

class Progress;

// The demonstration: the program on a small generated shop of its own, kept in a folder
// under the user's data folder, so that a new user can try every window without
// touching the shop's real database. The shop is made on first use and then reused.
class Demonstration
{
public:
    // The shop a demonstration starts on, and a tiny one for the tests.
    static ShopSize shopSize();
    static ShopSize tinyShopSize();

    // The demonstration's own folders: its database, templates, exports and backups
    // live under the user's data folder, in "演示/".
    static AppPaths paths(const AppPaths &user);
    // Its SQLite database, whatever the user's conn.ini names.
    static DbConfig database(const AppPaths &demoPaths);
    // The manager's password, for a login by hand.
    static QString managerPassword();

    // The first day of a shop whose documents run up to lastDay.
    static QDate firstDay(const ShopSize &size, QDate lastDay);

    // Makes the shop unless it is there, saying so through progress. Its documents run
    // up to lastDay, so that the lists, which open on the current month, show them; the
    // last week's stay unexecuted, as in a working shop. A shop is made under a name of
    // its own and renamed when complete, so a run stopped half-way is made again next
    // time. Throws DbError.
    static void ensureShop(const AppPaths &demoPaths, const ShopSize &size, Progress &progress,
                           QDate lastDay = QDate::currentDate());

    // Makes the shop when needed and starts the main window on it; a failure is
    // shown and means Quit.
    static TMainF::StartUp start(TMainF &mainF, const AppPaths &user, const ShopSize &size = shopSize(),
                                 QDate lastDay = QDate::currentDate());
};
