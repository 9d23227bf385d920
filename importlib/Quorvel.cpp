#include "Quorvel.h"

#include "ConnectionString.h"
#include "Db.h"
#include "ImportCaiLiaoFrm.h"
#include "Messages.h"

#include <QApplication>
#include <QFileInfo>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Qt aborts the process when it cannot reach the display it was asked for, so this
// is judged beforehand from what would pick the platform. A display that is named but
// cannot be reached is not caught.
bool displayAvailable()
{
    const QString platform =
        qEnvironmentVariable("QT_QPA_PLATFORM").section(u';', 0, 0).section(u':', 0, 0).trimmed();
    const bool x11 = !qEnvironmentVariable("DISPLAY").isEmpty();
    const bool wayland = !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
    if (platform.isEmpty())
        return x11 || wayland;
    if (platform == u"xcb"_s)
        return x11;
    if (platform.startsWith(u"wayland"_s))
        return wayland;
    return true;   // offscreen, minimal, eglfs, linuxfb, vnc …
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
    if (!displayAvailable())
        return QUORVEL_NO_DISPLAY;
    static int argc = 1;
    static char name[] = "Quorvel";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    return QUORVEL_CLOSED;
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
