/*
 * Tests ListFiles, which appends to a given list the names of folder entries that match a mask.
 * Entries already in the list are kept, and a missing folder still counts as success.
 */
#include "FileList.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The listing of template files in a folder.
class TestFileList : public QObject
{
    Q_OBJECT
private slots:
    void missingFolderLeavesTheListAlone();
    void maskMatchesWithoutCase();
};

void TestFileList::missingFolderLeavesTheListAlone()
{
    QTemporaryDir dir;
    QStringList list{u"已有"_s};
    QVERIFY(ListFiles(dir.path() + u"/无此目录"_s, u"*.*"_s, list));
    QCOMPARE(list, QStringList{u"已有"_s});
}

void TestFileList::maskMatchesWithoutCase()
{
    QTemporaryDir dir;
    for (const QString &name : {u"入库单.HTML"_s, u"销售单.html"_s, u"说明.txt"_s}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QDir(dir.path()).mkdir(u"旧模板.html"_s);
    QStringList list{u"已有"_s};
    QVERIFY(ListFiles(dir.path(), u"*.html"_s, list));
    // The entry that was there before stays first. The sort below makes the order of the appended
    // names irrelevant.
    QCOMPARE(list.takeFirst(), u"已有"_s);
    list.sort();
    // Folders whose names match are listed too, without any path.
    QCOMPARE(list, (QStringList{u"入库单.HTML"_s, u"旧模板.html"_s, u"销售单.html"_s}));
}

// The tests need no widgets, so they run without a GUI.
QTEST_GUILESS_MAIN(TestFileList)
#include "tst_filelist.moc"
