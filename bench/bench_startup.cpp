// Start-up to the login window: the time from starting the program (build/bin/pldr,
// offscreen, its user folders pointing at a conn.ini that names the shop) until its
// login window has painted with the user names filled in. A probe that Qt loads into
// the program says when (see probe/StartupProbe.cpp); the program itself has no hook.
// The bare counterpart is a process that opens the same database, reads the same user
// names and paints them in a plain window of its own; the names each gives are
// compared. Each is a fresh process, so the cost of loading the libraries and the
// platform counts on both sides.

#include "BenchSupport.h"
#include "Db.h"
#include "SchemaCreator.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Prints the mark and the names once the window it watches has painted, then quits.
class PaintMark : public QObject
{
public:
    explicit PaintMark(QStringList names)
        : m_names(std::move(names))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            // After the paint has finished.
            QTimer::singleShot(0, this, [this] {
                std::printf("SHOWN %lld\n", QDateTime::currentMSecsSinceEpoch());
                for (const QString &name : std::as_const(m_names))
                    std::printf("%s\n", name.toUtf8().constData());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QStringList m_names;
    bool m_done = false;
};

// The least a windowed program needs for the login window's content: the same
// libraries and platform, the database opened, the user names read and listed in a
// window of its own, painted once.
int bareChild(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const std::optional<DbConfig> config = Bench::shopFromEnvironment();
    QStringList names;
    try {
        std::unique_ptr<Db> db = Db::open(*config);
        QSqlQuery q = db->query(u"select uname from userInfo order by AutoID"_s);
        while (q.next())
            names << q.value(0).toString();
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    QDialog window;
    auto *list = new QComboBox(&window);
    list->addItems(names);
    PaintMark mark(names);
    window.installEventFilter(&mark);
    window.show();
    return app.exec();
}

struct Start
{
    double ms = -1;      // best of the runs; -1 when a run missed its mark
    QStringList names;   // what the last run listed
};

// Best of the runs, from process start to the mark the child prints.
Start bestStart(const QString &program, const QStringList &args, const QProcessEnvironment &env, int runs)
{
    Start best{1e18, {}};
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        child.start(program, args);
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished();
        }
        const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const qsizetype at = lines.indexOf(QRegularExpression(u"^SHOWN \\d+$"_s));
        if (at < 0) {
            std::fprintf(stderr, "%s did not reach its mark\n", qPrintable(program));
            return {};
        }
        best.ms = std::min(best.ms, double(lines.at(at).mid(6).toLongLong() - start));
        best.names = lines.mid(at + 1);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--bare") == 0)
        return bareChild(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (env.value(u"QT_QPA_PLATFORM"_s).isEmpty())
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    std::optional<DbConfig> shop = Bench::shopFromEnvironment();
    try {
        if (!shop) {
            // The login window reads only the users: an empty database serves.
            DbConfig config;
            config.file = dir.filePath(u"startup.db"_s);
            SchemaCreator::createFile(config, u"bench"_s);
            env.insert(u"PLDR_BENCH_SHOP"_s, config.file);
            shop = config;
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }

    // The user's folders of the run, where the program looks for them: conn.ini naming
    // the shop in the configuration folder, the shop in the data folder.
    const QString configFolder = dir.filePath(u"config"_s);
    const QString dataFolder = dir.filePath(u"share"_s);
    QDir().mkpath(configFolder + u"/pldr"_s);
    QDir().mkpath(dataFolder + u"/pldr/data"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, configFolder);
    env.insert(u"XDG_DATA_HOME"_s, dataFolder);
    QFile ini(configFolder + u"/pldr/conn.ini"_s);
    if (!ini.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ini.fileName()));
        return 1;
    }
    if (shop->engine == Engine::SQLite) {
        QFile::link(QFileInfo(shop->file).absoluteFilePath(), dataFolder + u"/pldr/data/shop.db"_s);
        ini.write("[Setting]\nprovider=SQLite\naddress=\nuser=\npass=\ndatabase=shop\n");
    } else {
        ini.write(u"[Setting]\nprovider=PostgreSQL\naddress=%1,%2\nuser=%3\npass=%4\ndatabase=%5\n"_s
                      .arg(shop->host)
                      .arg(shop->port)
                      .arg(shop->user, shop->password, shop->database)
                      .toUtf8());
    }
    ini.close();

    QProcessEnvironment programEnv = env;
    programEnv.insert(u"QT_PLUGIN_PATH"_s, QStringLiteral(PLDR_STARTUP_PROBE_DIR));
    programEnv.insert(u"QT_QPA_GENERIC_PLUGINS"_s, u"pldrstartupprobe"_s);
    const Start login = bestStart(QStringLiteral(PLDR_PROGRAM_FILE), {}, programEnv, 5);
    const Start bare = bestStart(QCoreApplication::applicationFilePath(), {u"--bare"_s}, env, 5);
    if (login.ms < 0 || bare.ms < 0)
        return 0;
    const Bench::Check names = login.names == bare.names ? Bench::Check::Same : Bench::Check::Differs;
    if (names == Bench::Check::Differs) {
        std::printf("the login window listed %s, the database holds %s\n", qPrintable(login.names.join(u", "_s)),
                    qPrintable(bare.names.join(u", "_s)));
    }
    Bench::result(u"start-up to the login window"_s, login.ms, bare.ms, u"<=2x"_s, names);
    return 0;
}
