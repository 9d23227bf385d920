#pragma once

#include "Db.h"

#include <QString>

#include <optional>

// What conn.ini says. Section "Setting" names the database: "provider" ("SQLite" or
// "PostgreSQL"), "address", "user", "pass" and "database". Section "Options" holds
// the program's own settings.
struct ConnSettings
{
    enum class ReadResult { Ok, Missing, Unreadable };

    QString provider;
    QString address;
    QString user;
    QString pass;
    QString database;

    QString loginKey;          // key of the old password cipher
    QString defaultKey;        // replaces an empty cipher key
    QString defaultPassword;   // password of a new user
    QString webAddress;        // shown in the status bar
    QString telephones;        // shown in the status bar

    static ConnSettings read(const QString &iniPath, ReadResult *result = nullptr);

    // The database the settings name, or nothing when they name none that can be
    // reached (no provider, no database name). A SQLite database is the file
    // dataPath + database + ".db".
    std::optional<DbConfig> dbConfig(const QString &dataPath) const;
};
