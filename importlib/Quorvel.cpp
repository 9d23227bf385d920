#include "Quorvel.h"

#include "ConnectionString.h"
#include "Db.h"
#include "ImportCaiLiaoFrm.h"
#include "Messages.h"
#include "QtTranslations.h"

#include <QApplication>
#include <QFileInfo>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// The platforms Qt would try, in its own order: QT_QPA_PLATFORM, else Wayland when
// the session is one and the X display.
QByteArray requestedPlatforms()
{
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.trimmed().isEmpty())
        return chosen;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
        return "wayland;xcb";
    return "xcb";
}

// A platform that always starts, tried after the requested ones: Qt aborts the process
// when none of its platforms starts (a plugin that is not there, a display that cannot
// be reached), and ending up on this one means that no requested one did. Empty when
// the request names both, so that one of them starts anyway.
QByteArray fallbackPlatform(const QByteArray &requested)
{
    QByteArrayList names;
    for (const QByteArray &entry : requested.split(';'))
        names << entry.split(':').constFirst().trimmed().toLower();
    for (const QByteArray candidate : {"minimal", "offscreen"}) {
        if (!names.contains(candidate))
            return candidate;
    }
    return {};
}

// The host's application when it has one; else one made here and kept for later calls.
int ensureApplication()
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (!qobject_cast<QApplication *>(app))
            return QUORVEL_NO_DISPLAY;
        if (QThread::currentThread() != app->thread())
            return QUORVEL_WRONG_THREAD;
        return QUORVEL_CLOSED;
    }
    const QByteArray requested = requestedPlatforms();
    const QByteArray fallback = fallbackPlatform(requested);
    // Qt keeps argc and argv, and takes the options it read out of them.
    static int argc;
    static char name[] = "Quorvel";
    static char option[] = "-platform";
    static QByteArray platforms;
    static char *argv[4];
    platforms = fallback.isEmpty() ? requested : requested + ';' + fallback;
    argc = 3;
    argv[0] = name;
    argv[1] = option;
    argv[2] = platforms.data();
    argv[3] = nullptr;
    auto *app = new QApplication(argc, argv);
    if (!fallback.isEmpty() && QGuiApplication::platformName().toUtf8() == fallback) {
        // A later call may find the display there.
        delete app;
        return QUORVEL_NO_DISPLAY;
    }
    // Only an application made here: a host's own texts are the host's business.
    installQtTranslations(*app);
    return QUORVEL_CLOSED;
}

// Any file opens as SQLite and any database as PostgreSQL; only a database of the
// program holds the tables the window reads and writes.
bool isProgramDatabase(const Db &db)
{
    for (const QString &table : {u"ckInfo"_s, u"cpInfo"_s, u"kcInfo"_s}) {
        if (!db.hasTable(table))
            return false;
    }
    return true;
}

int startFrm(const QString &ckid, const QString &connStr)
{
    bool numeric = false;
    ckid.toInt(&numeric);
    const std::optional<ConnectionString> connection = ConnectionString::parse(connStr);
    if (!numeric || !connection)
        return QUORVEL_BAD_ARGUMENTS;
    if (const int status = ensureApplication(); status != QUORVEL_CLOSED)
        return status;

    const std::optional<DbConfig> config = connection->dbConfig();
    // A database file that is not there is an error, not a new empty database.
    if (!config || (config->engine == Engine::SQLite && !QFileInfo(config->file).isFile()))
        return QUORVEL_NO_CONNECTION;
    std::unique_ptr<Db> db;
    try {
        db = Db::open(*config);
        if (!isProgramDatabase(*db))
            return QUORVEL_NO_CONNECTION;
    } catch (const DbError &) {
        return QUORVEL_NO_CONNECTION;
    }

    WidgetMessages messages;
    TImportCaiLiaoF window(*db, messages, ckid.trimmed());
    centreWindow(&window, nullptr);
    window.exec();
    return QUORVEL_CLOSED;
}

} // namespace

// No exception may leave through the C boundary: what the window does not handle
// itself ends here as a status.
extern "C" __attribute__((visibility("default"))) int StartFrm(const char *ckid, const char *connStr)
{
    try {
        return startFrm(QString::fromUtf8(ckid ? ckid : ""), QString::fromUtf8(connStr ? connStr : ""));
    } catch (...) {
        return QUORVEL_FAILED;
    }
}
