#pragma once

#include "ConnSettings.h"

#include <QString>

// What conn edits: the "Setting" keys it writes, with the address split the way the
// dialog shows it.
struct ConnFields
{
    static constexpr int designPort = 8829;    // the spin edit's value when nothing was read
    static constexpr int defaultPort = 1777;   // an address without a port

    QString provider;        // "SQLite" or "PostgreSQL"
    QString server;          // the address up to its instance
    bool instance = false;   // the named instance on a port of its own
    int port = designPort;
    QString user;
    QString pass;

    // server, or server\qzmtqa,port: the instance name written is always the same.
    QString address() const;
    // Splits an address read from conn.ini. The port is read from at most five
    // characters after the first ","; when they are no number, the port keeps its
    // value, the rest is still taken, and the returned text says why.
    QString setAddress(const QString &address);

    // The settings a connection test uses: the values shown, the catalogue mtqa_2k.
    ConnSettings testSettings() const;

    enum class Loaded { Ok, Missing, Unreadable };
    // The user's conn.ini, key by key, else the delivered one beside the program.
    // *portProblem is set when the address holds a port that is no number.
    static ConnFields load(const QString &userIni, const QString &deliveredIni, Loaded *loaded,
                           QString *portProblem);
    // Writes provider, address, user and pass into the user's conn.ini, which starts as a
    // copy of the delivered file when the user has none; the file is left readable by
    // its owner only, as it holds a password. Returns an empty text, or why not.
    QString save(const QString &userIni, const QString &deliveredIni) const;
};

// Connects with the settings and closes again, writing nothing: a SQLite file must
// exist already and is opened read-only. Returns an empty text, or the reason.
QString testConnection(const ConnSettings &settings, const QString &dataPath);
