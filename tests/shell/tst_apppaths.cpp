/*
 * Checks AppPaths, which splits paths between the program folder and per-user folders. One test
 * points HOME at a temporary folder and turns on QStandardPaths test mode before forUser builds
 * the paths. The other builds paths over temporary folders with forFolders and runs
 * prepareUserFolders twice. It checks that delivered report templates are copied only where the
 * user has no file yet, and that the user folders grant no othersAndGroup bits.
 */
#include "AppPaths.h"
#include "TestFiles.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Where the program finds what was delivered and what the user made.
class TestAppPaths : public QObject
{
    Q_OBJECT
private slots:
    void userFoldersAreOutsideTheProgramFolder();
    void deliveredTemplatesOnlyFillGaps();
};

void TestAppPaths::userFoldersAreOutsideTheProgramFolder()
{
    QTemporaryDir home;
    const QByteArray realHome = qgetenv("HOME");
    // HOME only has to hold the temporary folder while forUser runs; it is put back before the
    // first QCOMPARE, so a failing check cannot return early and leave it changed.
    qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    const AppPaths p = AppPaths::forUser(u"/opt/pldr/bin"_s);
    qputenv("HOME", realHome);

    // The program folder is given without a trailing slash, so this shows forUser appends one.
    QCOMPARE(p.AppPath, u"/opt/pldr/bin/"_s);
    QCOMPARE(p.defaultConnIni(), u"/opt/pldr/bin/conn.ini"_s);
    QCOMPARE(p.deliveredReportPath(), u"/opt/pldr/bin/report/"_s);
    // Test mode puts ~/.config and ~/.local/share under ~/.qttest.
    QCOMPARE(p.userConnIni(), home.path() + u"/.qttest/config/pldr/conn.ini"_s);
    QCOMPARE(p.UserPath, home.path() + u"/.qttest/share/pldr/"_s);
    // The size check rejects a folder that equals UserPath itself, not just one that lies below
    // it.
    for (const QString &folder : {p.DataPath, p.ReportPath, p.TempPath, p.ExportPath, p.BackupPath})
        QVERIFY2(folder.startsWith(p.UserPath) && folder.size() > p.UserPath.size(), qPrintable(folder));
    QCOMPARE(p.DataPath, p.UserPath + u"data/"_s);
}

void TestAppPaths::deliveredTemplatesOnlyFillGaps()
{
    QTemporaryDir program;
    QTemporaryDir user;
    const AppPaths p = AppPaths::forFolders(program.path(), program.filePath(u"config"_s), user.filePath(u"pldr"_s));
    writeFile(p.deliveredReportPath() + u"系统模板Grid.html"_s, "model");
    writeFile(p.deliveredReportPath() + u"入库单/a.html"_s, "delivered a");
    writeFile(p.deliveredReportPath() + u"入库单/b.html"_s, "delivered b");
    // Making the delivered b.html read-only is what lets the check further down show that the
    // user's copy becomes writable.
    QVERIFY(QFile::setPermissions(p.deliveredReportPath() + u"入库单/b.html"_s, QFileDevice::ReadOwner));
    // This delivered folder is empty, yet it must still appear in the user's report tree.
    QDir().mkpath(p.deliveredReportPath() + u"销售单"_s);
    writeFile(p.ReportPath + u"入库单/a.html"_s, "edited by the user");

    // An empty string from prepareUserFolders is the success result.
    QCOMPARE(p.prepareUserFolders(), QString());
    QCOMPARE(readFile(p.ReportPath + u"入库单/a.html"_s), QByteArray("edited by the user"));
    QCOMPARE(readFile(p.ReportPath + u"入库单/b.html"_s), QByteArray("delivered b"));
    QCOMPARE(readFile(p.ReportPath + u"系统模板Grid.html"_s), QByteArray("model"));
    QVERIFY(QFileInfo(p.ReportPath + u"销售单"_s).isDir());
    // A read-only delivered template becomes one the user can edit.
    QVERIFY(QFileInfo(p.ReportPath + u"入库单/b.html"_s).permissions() & QFileDevice::WriteOwner);
    for (const QString &folder : {p.DataPath, p.ExportPath, p.BackupPath}) {
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
        QCOMPARE(QFileInfo(folder).permissions() & othersAndGroup, QFileDevice::Permissions());
    }

    // A later delivery changes nothing the user already has.
    writeFile(p.ReportPath + u"入库单/b.html"_s, "edited too");
    // The delivered a.html changes after the first run, so the second run must keep the user's
    // edited copy.
    writeFile(p.deliveredReportPath() + u"入库单/a.html"_s, "delivered a, version 2");
    QCOMPARE(p.prepareUserFolders(), QString());
    QCOMPARE(readFile(p.ReportPath + u"入库单/a.html"_s), QByteArray("edited by the user"));
    QCOMPARE(readFile(p.ReportPath + u"入库单/b.html"_s), QByteArray("edited too"));
    // Neither forFolders nor prepareUserFolders creates the config folder it was given.
    QVERIFY(!QFileInfo::exists(program.filePath(u"config"_s)));
}

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
