#include "AppContext.h"
#include "AppFixture.h"
#include "DatabaseCopy.h"
#include "Db.h"
#include "ModalDriver.h"
#include "SjkFrm.h"
#include "TestDb.h"
#include "TestFiles.h"
#include "Transaction.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <thread>

#include <csignal>
#include <sys/file.h>

using namespace Qt::StringLiterals;

namespace {

// The program's context on a connection of its own to a database of its own (a restore
// on PostgreSQL needs the database to itself), with its folders in a temporary folder.
// On PostgreSQL the program logs in as the README sets a server up: as the owner of
// the database, no superuser, with citext created by the superuser.
struct Fixture : AppFixture
{
    explicit Fixture(TestDb::Layout layout = TestDb::Layout::Current)
        : AppFixture({.layout = layout, .ownDatabase = true, .owner = TestDb::Owner::Login, .login = Login::Nobody})
    {
        QDir().mkpath(app.paths().BackupPath);
        // Only the program's own connection is left, as with one client running.
        t.close();
    }
    QStringList units() const
    {
        QStringList rows;
        QSqlQuery q = app.db().query(u"select jldw from dwInfo order by AutoID"_s);
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    }
    // Opens the dialog, types the name and presses the button.
    void run(TSjkF::Mode mode, const QString &name)
    {
        TSjkF dialog(app, mode);
        dialog.findChild<QLineEdit *>(u"Edit1"_s)->setText(name);
        dialog.findChild<QPushButton *>(u"btnOk"_s)->click();
    }
    QString backupFile(const QString &name) const { return app.paths().BackupPath + name; }
};

using Icon = Messages::Icon;

const QString workerSwitch = u"--backup-worker"_s;

// Runs this test program as the program that backs up the PostgreSQL database named
// on the command line into the file named after it.
int runWorker(const QStringList &args)
{
    DbConfig config = TestDb::postgresServer();
    config.database = args.at(2);
    try {
        DatabaseCopy::backup(*Db::open(config), args.at(3));
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}

// True while the process runs; one that ended but was not reaped yet counts as ended.
bool running(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The state follows the command name's closing parenthesis.
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() && text.at(close + 2) != 'Z' && text.at(close + 2) != 'X';
}

} // namespace

class TestMaintenanceBackup : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void setUpByCommand_data();
    void setUpByCommand();
    void emptyNameIsRefused();
    void restoreBringsBackTheDataAndReloads();
    void overwriteIsAskedFirst();
    void failedBackupShowsTheError();
    void restoreRefusesWhatIsNotABackup_data();
    void restoreRefusesWhatIsNotABackup();
    void restoreWhileAnotherClientIsConnected();
    void backupIsNeverReadableByOthersAndTouchesNoOtherFile();
    void leftoversOfKilledBackupsGoAtTheNextBackup();
    void killedProgramLeavesNoDumpRunning();
};

void TestMaintenanceBackup::setUpByCommand_data()
{
    QTest::addColumn<TSjkF::Mode>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::newRow("backup") << TSjkF::Mode::Backup << u"数据库备份"_s << u"数据备份"_s
                            << u"备份"_s + QDate::currentDate().toString(u"yyyyMMdd"_s);
    QTest::newRow("restore") << TSjkF::Mode::Restore << u"数据库还原"_s << u"数据还原"_s << QString();
}

void TestMaintenanceBackup::setUpByCommand()
{
    QFETCH(TSjkF::Mode, mode);
    QFETCH(QString, caption);
    QFETCH(QString, button);
    QFETCH(QString, name);
    Fixture f;
    TSjkF dialog(f.app, mode);
    QCOMPARE(dialog.windowTitle(), caption);
    QCOMPARE(dialog.findChild<QPushButton *>(u"btnOk"_s)->text(), button);
    QCOMPARE(dialog.findChild<QGroupBox *>(u"GroupBox1"_s)->title(), button);
    QCOMPARE(dialog.findChild<QLabel *>(u"Label1"_s)->text(), u"备份文件所在目录:"_s);
    QCOMPARE(dialog.findChild<QLineEdit *>(u"Edit1"_s)->text(), name);
    QCOMPARE(dialog.findChild<QPushButton *>(u"btnCancel"_s)->text(), u"关闭"_s);
    const auto *drives = dialog.findChild<QComboBox *>(u"ComboBox1"_s);
    QCOMPARE(drives->currentIndex(), 0);
    QCOMPARE(drives->itemText(0), QDir::toNativeSeparators(f.app.paths().BackupPath));
    // Every other place is a writable volume root.
    for (int i = 1; i < drives->count(); ++i)
        QVERIFY2(QFileInfo(drives->itemData(i).toString()).isWritable(), qPrintable(drives->itemText(i)));
}

void TestMaintenanceBackup::emptyNameIsRefused()
{
    Fixture f;
    f.run(TSjkF::Mode::Backup, QString());
    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(f.messages.entries[0].text, u"请填写文件路径!"_s);
    QCOMPARE(f.messages.entries[0].caption, u"提示"_s);
    QCOMPARE(f.messages.entries[0].icon, Icon::Warning);
    QCOMPARE(QDir(f.app.paths().BackupPath).entryList(QDir::Files), QStringList());
}

// Restores a backup of the older layout: the data comes back, the start-up upgrade
// runs on it and the cached lists and rule are read from it again.
void TestMaintenanceBackup::restoreBringsBackTheDataAndReloads()
{
    Fixture f(TestDb::Layout::Older);
    f.app.db().exec(u"insert into dwInfo (jldw) values (?)"_s, {u"支"_s});
    f.app.db().exec(u"delete from JfSetInfo"_s);
    f.app.db().exec(u"insert into JfSetInfo (Heavy, fentormb) values (?, ?)"_s, {100.0, 2.5});
    f.run(TSjkF::Mode::Backup, u"备份一"_s);
    QCOMPARE(f.messages.texts(), QStringList{u"备份数据库成功！"_s});
    QCOMPARE(f.messages.entries[0].icon, Icon::Information);
    QCOMPARE(f.progress.texts, QStringList{u"备份数据，请稍候..."_s});
    QVERIFY(!f.progress.shown);
    QVERIFY(!f.app.db().hasColumn(u"cpInfo"_s, u"lsdj"_s));

    f.app.db().exec(u"insert into dwInfo (jldw) values (?)"_s, {u"米"_s});
    f.app.db().exec(u"update JfSetInfo set Heavy = ?"_s, {7.0});
    f.app.pickLists().units = {u"旧"_s};
    f.messages.clear();
    // Declining either question changes nothing.
    for (const QList<bool> &answers : {QList<bool>{false}, QList<bool>{true, false}}) {
        f.messages.answers = answers;
        f.run(TSjkF::Mode::Restore, u"备份一"_s);
        QCOMPARE(f.units(), (QStringList{u"支"_s, u"米"_s}));
    }
    f.messages.clear();
    f.messages.answers = {true, true};
    f.run(TSjkF::Mode::Restore, u"备份一"_s);
    QCOMPARE(f.messages.texts(), (QStringList{u"您确认要数据还原吗？"_s,
                                              u"还原后当前数据文件将被重写！确认要还原吗？请确保没有其他客户端连接到数据库"_s,
                                              u"数据库还原成功"_s}));
    QCOMPARE(f.messages.entries[2].icon, Icon::Warning);
    QCOMPARE(f.messages.entries[1].caption, u"提示"_s);
    QVERIFY(!f.progress.shown);
    QCOMPARE(f.units(), QStringList{u"支"_s});
    QCOMPARE(f.app.pickLists().units, QStringList{u"支"_s});
    QCOMPARE(f.app.pointsRule().kgPerPoint, std::optional<double>(100.0));
    QVERIFY(f.app.db().hasColumn(u"cpInfo"_s, u"lsdj"_s));
}

void TestMaintenanceBackup::overwriteIsAskedFirst()
{
    Fixture f;
    const QString file = f.backupFile(u"备份二"_s);
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    f.run(TSjkF::Mode::Backup, u"备份二"_s);
    QCOMPARE(f.messages.texts(), QStringList{u"注意：被覆盖的文件将不能恢复，您真的确认备份吗？"_s});
    QCOMPARE(f.messages.entries[0].caption, u"提示！"_s);
    QCOMPARE(f.messages.entries[0].icon, Icon::Question);
    QVERIFY(f.progress.texts.isEmpty());
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    old.close();

    f.messages.clear();
    f.messages.answers = {true};
    f.run(TSjkF::Mode::Backup, u"备份二"_s);
    QCOMPARE(f.messages.texts().last(), u"备份数据库成功！"_s);
    QVERIFY(QFileInfo(file).size() > 3);
    QCOMPARE(QDir(f.app.paths().BackupPath).entryList(QDir::Files), QStringList{u"备份二"_s});
}

void TestMaintenanceBackup::failedBackupShowsTheError()
{
    Fixture f;
    f.run(TSjkF::Mode::Backup, u"没有的目录/备份"_s);
    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(f.messages.entries[0].icon, Icon::Critical);
    QVERIFY(!f.messages.entries[0].text.isEmpty());
    QVERIFY(!f.progress.shown);
    QVERIFY(!QFile::exists(f.backupFile(u"没有的目录"_s)));
}

void TestMaintenanceBackup::restoreRefusesWhatIsNotABackup_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("otherDatabase");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("text") << QByteArray("BACKUP DATABASE x TO DISK='y'") << false;
    QTest::newRow("another database") << QByteArray() << true;
}

void TestMaintenanceBackup::restoreRefusesWhatIsNotABackup()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, otherDatabase);
    Fixture f;
    f.app.db().exec(u"insert into dwInfo (jldw) values (?)"_s, {u"支"_s});
    const QString file = f.backupFile(u"备份三"_s);
    if (!content.isEmpty()) {
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(content);
    }
    if (otherDatabase) {
        // A backup of a database without the program's tables.
        TestDb other(TestDb::Layout::Empty, true);
        other.db().exec(u"create table dwInfo (jldw varchar(20))"_s);
        AppContext otherApp(f.messages, f.progress);
        otherApp.setPaths(f.app.paths());
        otherApp.setDb(Db::open(other.config()));
        TSjkF dialog(otherApp, TSjkF::Mode::Backup);
        dialog.findChild<QLineEdit *>(u"Edit1"_s)->setText(u"备份三"_s);
        dialog.findChild<QPushButton *>(u"btnOk"_s)->click();
        QCOMPARE(f.messages.texts(), QStringList{u"备份数据库成功！"_s});
        f.messages.clear();
    }
    f.messages.answers = {true, true};
    f.run(TSjkF::Mode::Restore, u"备份三"_s);
    QCOMPARE(f.messages.entries.size(), 3);
    QCOMPARE(f.messages.entries[2].icon, Icon::Critical);
    QVERIFY(!f.messages.texts().contains(u"数据库还原成功"_s));
    QVERIFY(!f.progress.shown);
    QCOMPARE(f.units(), QStringList{u"支"_s});
}

// Another workstation has the database open during a restore. A SQLite database is
// restored in place: the other workstation reads the restored data at its next
// statement and goes on writing. A PostgreSQL restore is refused.
void TestMaintenanceBackup::restoreWhileAnotherClientIsConnected()
{
    Fixture f;
    f.app.db().exec(u"insert into dwInfo (jldw) values (?)"_s, {u"支"_s});
    f.run(TSjkF::Mode::Backup, u"备份四"_s);
    f.app.db().exec(u"insert into dwInfo (jldw) values (?)"_s, {u"米"_s});
    const std::unique_ptr<Db> other = Db::open(f.app.db().config());
    QCOMPARE(other->scalar(u"select count(*) from dwInfo"_s).toInt(), 2);
    f.messages.clear();
    f.messages.answers = {true, true};
    f.run(TSjkF::Mode::Restore, u"备份四"_s);
    QCOMPARE(f.messages.entries.size(), 3);
    if (f.app.db().engine() == Engine::PostgreSQL) {
        QCOMPARE(f.messages.entries[2].icon, Icon::Critical);
        QVERIFY2(f.messages.entries[2].text.contains(u"其他客户端"_s), qPrintable(f.messages.entries[2].text));
        QCOMPARE(f.units(), (QStringList{u"支"_s, u"米"_s}));
        return;
    }
    QCOMPARE(f.messages.entries[2].text, u"数据库还原成功"_s);
    QCOMPARE(f.units(), QStringList{u"支"_s});
    try {
        QCOMPARE(other->scalar(u"select count(*) from dwInfo"_s).toInt(), 1);
        Transaction tx(*other);
        other->exec(u"insert into dwInfo (jldw) values (?)"_s, {u"根"_s});
        tx.commit();
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.text()));
    }
    QCOMPARE(f.units(), (QStringList{u"支"_s, u"根"_s}));
}

// While the backup is written, every file in the folder is its owner's alone, and a
// file of the user's beside the backup is left as it is.
void TestMaintenanceBackup::backupIsNeverReadableByOthersAndTouchesNoOtherFile()
{
    Fixture f;
    // Enough data for the writing to take a while.
    f.app.db().exec(u"insert into Cost (CostType, remark) with recursive n(i) as "
                    "(select 1 union all select i + 1 from n where i < 200000) "
                    "select 'type', 'a remark long enough to make the backup take its time ' || i from n"_s);
    const QString mine = f.backupFile(u"备份五.part"_s);
    writeFile(mine, "mine");
    QVERIFY(QFile::setPermissions(mine, QFile::ReadOwner | QFile::WriteOwner));

    std::atomic<bool> done = false;
    QStringList seen;
    QStringList readable;
    std::thread watcher([&] {
        while (!done) {
            for (const QFileInfo &file : QDir(f.app.paths().BackupPath).entryInfoList(QDir::Files | QDir::Hidden)) {
                if (!seen.contains(file.fileName()))
                    seen << file.fileName();
                if ((file.permissions() & othersAndGroup) && !readable.contains(file.fileName()))
                    readable << file.fileName();
            }
        }
    });
    f.run(TSjkF::Mode::Backup, u"备份五"_s);
    done = true;
    watcher.join();
    QCOMPARE(f.messages.texts(), QStringList{u"备份数据库成功！"_s});
    QCOMPARE(readable, QStringList());
    QCOMPARE(readFile(mine), QByteArray("mine"));
    // The backup was seen while it was written, under a name of its own.
    seen.removeAll(u"备份五"_s);
    seen.removeAll(u"备份五.part"_s);
    QVERIFY2(!seen.isEmpty(), "the backup was never seen being written");
    QCOMPARE(QDir(f.app.paths().BackupPath).entryList(QDir::Files | QDir::Hidden),
             (QStringList{u"备份五"_s, u"备份五.part"_s}));
}

// A program killed while it wrote a backup left its temporary file; the next backup
// into the folder removes such files, and only such files.
void TestMaintenanceBackup::leftoversOfKilledBackupsGoAtTheNextBackup()
{
    Fixture f;
    // A SQLite backup killed while it wrote left its journal too, alone once a backup
    // before this one removed the file it belonged to.
    const QStringList leftovers = {u"备份六.pldr-tmp-a1B2c3"_s, u"备份六.pldr-tmp-a1B2c3-journal"_s,
                                   u"备份一.pldr-tmp-ZZ0099"_s, u"备份一.pldr-tmp-Jj0001-journal"_s};
    const QStringList kept = {u"备份六.part"_s, u"备份六.a1B2c3"_s, u"备份六.pldr-tmp-a1B"_s,
                              u"备份六.pldr-tmp-a1B2c3.bak"_s, u"备份六.pldr-tmp-a1B2c3-journal.bak"_s,
                              u"旧/备份六.pldr-tmp-a1B2c3"_s, u"备份七.pldr-tmp-Busy99"_s,
                              u"备份七.pldr-tmp-Busy99-journal"_s};
    for (const QString &name : leftovers + kept)
        writeFile(f.backupFile(name), "x");
    // Another backup is still writing this one.
    QFile busy(f.backupFile(u"备份七.pldr-tmp-Busy99"_s));
    QVERIFY(busy.open(QIODevice::ReadOnly));
    QCOMPARE(flock(busy.handle(), LOCK_EX), 0);

    f.run(TSjkF::Mode::Backup, u"备份六"_s);
    QCOMPARE(f.messages.texts(), QStringList{u"备份数据库成功！"_s});
    for (const QString &name : leftovers)
        QVERIFY2(!QFile::exists(f.backupFile(name)), qPrintable(name));
    for (const QString &name : kept)
        QCOMPARE(readFile(f.backupFile(name)), QByteArray("x"));
}

// The program is killed while pg_dump writes the backup: pg_dump ends with it. The
// pg_dump found first on the path is a stand-in that tells its process id and waits.
void TestMaintenanceBackup::killedProgramLeavesNoDumpRunning()
{
    Fixture f;
    if (f.app.db().engine() != Engine::PostgreSQL)
        QSKIP("SQLite writes its backup itself, without another program");
    QTemporaryDir bin;
    const QString pidFile = bin.filePath(u"pid"_s);
    writeFile(bin.filePath(u"pg_dump"_s), "#!/bin/sh\necho $$ > \"$STAND_IN_PID\"\nexec sleep 120\n");
    QVERIFY(QFile::setPermissions(bin.filePath(u"pg_dump"_s), QFile::ReadOwner | QFile::ExeOwner));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PATH"_s, bin.path() + u':' + env.value(u"PATH"_s));
    env.insert(u"STAND_IN_PID"_s, pidFile);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationFilePath(),
                  {workerSwitch, f.app.db().config().database, f.backupFile(u"备份八"_s)});
    QTRY_VERIFY_WITH_TIMEOUT(!readFile(pidFile).trimmed().isEmpty(), 30000);
    const qint64 dump = readFile(pidFile).trimmed().toLongLong();
    const auto stopDump = qScopeGuard([dump] {
        if (running(dump))
            ::kill(pid_t(dump), SIGKILL);
    });
    QVERIFY(running(dump));

    ::kill(pid_t(program.processId()), SIGKILL);
    QVERIFY(program.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!running(dump), 5000);

    // What the killed program was writing goes at the next backup.
    const QStringList left = QDir(f.app.paths().BackupPath).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left.size(), 1);
    QVERIFY2(left.first().startsWith(u"备份八."_s), qPrintable(left.first()));
    f.run(TSjkF::Mode::Backup, u"备份八"_s);
    QCOMPARE(f.messages.texts(), QStringList{u"备份数据库成功！"_s});
    QCOMPARE(QDir(f.app.paths().BackupPath).entryList(QDir::Files | QDir::Hidden), QStringList{u"备份八"_s});
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (app.arguments().value(1) == workerSwitch)
        return runWorker(app.arguments());
    TestMaintenanceBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "dbt_maintenance_backup.moc"
