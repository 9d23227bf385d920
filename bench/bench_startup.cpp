// Start-up to the login window: the time from starting a process until the program,
// made as the program's main() makes it, shows its login window with the user names
// filled in (offscreen). The bare counterpart is a process that opens the same
// database and reads the same user names, with no window at all. Each is a fresh
// process, so the cost of loading the libraries counts on both sides.

#include "AppContext.h"
#include "BenchSupport.h"
#include "Db.h"
#include "DocumentWindows.h"
#include "LoginFrm.h"
#include "MainFrm.h"
#include "MasterdataWindows.h"
#include "Messages.h"
#include "PldrApplication.h"
#include "ProessMessageFrm.h"
#include "Progress.h"
#include "QueryWindows.h"
#include "SchemaCreator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

void printShown()
{
    std::printf("SHOWN %lld\n", QDateTime::currentMSecsSinceEpoch());
    std::fflush(stdout);
}

// The program as main() makes it, until its login window is on the screen.
int loginChild(int argc, char *argv[])
{
    const QString configFolder = QString::fromLocal8Bit(argv[2]);
    const QString userFolder = QString::fromLocal8Bit(argv[3]);
    PldrApplication app(argc, argv);
    WidgetMessages messages(u"bench"_s);
    app.setMessages(&messages);
    NullProgress noProgress;
    AppContext context(messages, noProgress);
    TMainF mainF(context);
    registerMasterdataWindows(context);
    registerDocumentWindows(context);
    registerQueryWindows(context);
    TProessMessageFrm progress(&mainF);
    context.setProgress(progress);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto *login = qobject_cast<TLoginF *>(w)) {
                printShown();
                login->reject();
                return;
            }
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                std::fprintf(stderr, "start-up showed: %s\n", qPrintable(box->text()));
                box->reject();
            }
        }
    });
    poll.start(0);
    mainF.FormCreate(AppPaths::forFolders(QStringLiteral(PLDR_PROGRAM_DIR), configFolder, userFolder));
    return 0;
}

// The least the database needs for the login window's content.
int bareChild(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const std::optional<DbConfig> config = Bench::shopFromEnvironment();
    try {
        std::unique_ptr<Db> db = Db::open(*config);
        QSqlQuery q = db->query(u"select uname from userInfo order by AutoID"_s);
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    printShown();
    return 0;
}

// Best of the runs, from process start to the child's mark.
double bestStart(const QStringList &args, const QProcessEnvironment &env, int runs)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        child.start(QCoreApplication::applicationFilePath(), args);
        child.waitForFinished(120000);
        const QByteArray out = child.readAllStandardOutput();
        const qsizetype at = out.indexOf("SHOWN ");
        if (at < 0) {
            std::fprintf(stderr, "%s did not reach its mark\n", qPrintable(args.first()));
            return -1;
        }
        best = std::min(best, double(out.mid(at + 6).trimmed().toLongLong() - start));
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--login") == 0)
        return loginChild(argc, argv);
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

    // The user's folders of the run: conn.ini naming the shop, and the data folder.
    const QString configFolder = dir.filePath(u"config"_s);
    const QString userFolder = dir.filePath(u"user"_s);
    QDir().mkpath(configFolder);
    QDir().mkpath(userFolder + u"/data"_s);
    QFile ini(configFolder + u"/conn.ini"_s);
    if (!ini.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ini.fileName()));
        return 1;
    }
    if (shop->engine == Engine::SQLite) {
        QFile::link(QFileInfo(shop->file).absoluteFilePath(), userFolder + u"/data/shop.db"_s);
        ini.write("[Setting]\nprovider=SQLite\naddress=\nuser=\npass=\ndatabase=shop\n");
    } else {
        ini.write(u"[Setting]\nprovider=PostgreSQL\naddress=%1,%2\nuser=%3\npass=%4\ndatabase=%5\n"_s
                      .arg(shop->host)
                      .arg(shop->port)
                      .arg(shop->user, shop->password, shop->database)
                      .toUtf8());
    }
    ini.close();

    const double login = bestStart({u"--login"_s, configFolder, userFolder}, env, 5);
    const double bare = bestStart({u"--bare"_s}, env, 5);
    if (login < 0 || bare < 0)
        return 0;
    Bench::result(u"start-up to the login window"_s, login, bare);
    return 0;
}
