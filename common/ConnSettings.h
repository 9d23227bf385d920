#pragma once

#include "Db.h"

#include <QString>
#include <QStringList>

#include <optional>

// What conn.ini says. Section "Setting" names the database: "provider" ("SQLite" or
// "PostgreSQL"), "address", "user", "pass" and "database". Section "Options" holds
// the program's own settings.
//
// The user's conn.ini comes first; a key it lacks is taken from the delivered file
// beside the program, so that an update can bring new keys without touching the
// user's file.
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

    QStringList missingKeys;   // keys that neither file holds

    // Missing: neither file exists. Unreadable: a file that exists cannot be read.
    static ConnSettings read(const QString &userIniPath, const QString &defaultIniPath,
                             ReadResult *result = nullptr);

    // The database the settings name, or nothing when they name none that can be
    // reached; *problem then says why. A SQLite database is the file
    // dataPath + database + ".db", so its name must stay a plain name.
    std::optional<DbConfig> dbConfig(const QString &dataPath, QString *problem = nullptr) const;

    // The cipher key that reading an old-form password needs and neither file holds:
    // "LoginKey", or "DefaultKey" when the login key is empty; empty when none is missing.
    QString missingCipherKey() const;

    // "conn.ini中缺少[Section]中的key设置!"
    static QString missingKeyText(const QString &key);
};
