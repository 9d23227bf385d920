/*
 * Checks DatabaseCopy::places, which turns a backup folder and a list of mounted volumes into the
 * folders where a backup may be written. Each data row pairs one volume with whether it should be
 * offered. The test builds the expected list itself and compares the whole list, so its order
 * counts.
 */
#include "DatabaseCopy.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using DatabaseCopy::Volume;

// Which mounted volumes a backup is offered on.
class TestBackupPlaces : public QObject
{
    Q_OBJECT
private slots:
    void onlyWritableLocalVolumes_data();
    void onlyWritableLocalVolumes();
};

void TestBackupPlaces::onlyWritableLocalVolumes_data()
{
    QTest::addColumn<Volume>("volume");
    QTest::addColumn<bool>("offered");
    // Only ready, writable local file systems are expected to be offered. Network shares (nfs4,
    // cifs) and tmpfs are refused even with the default flags.
    QTest::newRow("fixed disk") << Volume{u"/"_s, u"/dev/sda1"_s, u"ext4"_s} << true;
    QTest::newRow("removable stick") << Volume{u"/media/u/STICK"_s, u"/dev/sdb1"_s, u"vfat"_s} << true;
    QTest::newRow("read-only") << Volume{u"/cdrom"_s, u"/dev/sr0"_s, u"iso9660"_s, true, true} << false;
    QTest::newRow("not ready") << Volume{u"/media/x"_s, u"/dev/sdc1"_s, u"ext4"_s, false} << false;
    QTest::newRow("not writable by the user") << Volume{u"/boot"_s, u"/dev/sda2"_s, u"ext4"_s, true, false, false} << false;
    QTest::newRow("nfs share") << Volume{u"/net/a"_s, u"/dev/nfs"_s, u"nfs4"_s} << false;
    QTest::newRow("smb share") << Volume{u"/net/b"_s, u"//srv/share"_s, u"cifs"_s} << false;
    QTest::newRow("memory") << Volume{u"/tmp"_s, u"tmpfs"_s, u"tmpfs"_s} << false;
}

void TestBackupPlaces::onlyWritableLocalVolumes()
{
    QFETCH(Volume, volume);
    QFETCH(bool, offered);
    const QString backups = u"/home/u/.local/share/pldr/数据库备份/"_s;
    // The same volume twice is offered once, always after the backup folder.
    const QStringList places = DatabaseCopy::places(backups, {volume, volume});
    // Offered roots come back with one trailing slash. "/" stays "/", and "/media/u/STICK" becomes
    // "/media/u/STICK/".
    QString root = volume.root;
    if (!root.endsWith(u'/'))
        root += u'/';
    const QStringList expected = offered ? QStringList{backups, root} : QStringList{backups};
    QCOMPARE(places, expected);
}

QTEST_GUILESS_MAIN(TestBackupPlaces)
#include "tst_backupplaces.moc"
