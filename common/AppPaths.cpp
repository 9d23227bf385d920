/*
 * Works out the program's folders from a program folder, a configuration folder and a data folder,
 * and derives the data, report, temp, export and backup folders from the data folder.
 * prepareUserFolders runs on paths already set. It creates the user's folders for the owner alone,
 * then copies the delivered report templates into the user's report folder without overwriting any
 * that are there.
 */
#include "AppPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Adds the trailing "/" that every path built from it relies on: "a/b" becomes "a/b/", and "a/b/"
// is kept.
QString folderPath(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Creates a missing folder for the owner alone; an existing one is left as it is.
bool makeOwnerFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return true;
    // cleanPath drops the trailing "/", so absolutePath gives the parent: "u/data/" yields "u".
    // The parent is made with default permissions; only the last folder gets owner-only ones.
    const QString parent = QFileInfo(QDir::cleanPath(path)).absolutePath();
    if (!QDir().mkpath(parent))
        return false;
    // A failed mkdir still counts as success when the folder exists by now.
    return QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
           || QFileInfo(path).isDir();
}

} // namespace

AppPaths AppPaths::forUser(const QString &programFolder)
{
    // Not the application's own location: conn and the import library read the same files.
    return forFolders(programFolder,
                      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/pldr/"_s,
                      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/pldr/"_s);
}

AppPaths AppPaths::forFolders(const QString &programFolder, const QString &configFolder, const QString &userFolder)
{
    AppPaths p;
    p.AppPath = folderPath(programFolder);
    p.ConfigPath = folderPath(configFolder);
    p.UserPath = folderPath(userFolder);
    p.DataPath = p.UserPath + u"data/"_s;
    p.ReportPath = p.UserPath + u"report/"_s;
    p.TempPath = p.UserPath + u"temp/"_s;
    p.ExportPath = p.UserPath + u"导出/"_s;
    p.BackupPath = p.UserPath + u"数据库备份/"_s;
    return p;
}

AppPaths AppPaths::forProgramFolder(const QString &folder)
{
    return forFolders(folder, folder, folder);
}

QString AppPaths::prepareUserFolders() const
{
    for (const QString &folder : {UserPath, DataPath, ReportPath, ExportPath, BackupPath}) {
        if (!makeOwnerFolder(folder))
            return u"无法创建文件夹%1"_s.arg(QDir::toNativeSeparators(folder));
    }
    const QDir delivered(deliveredReportPath());
    // There is nothing to copy when the delivered and the user's report folders are one folder.
    // That is the case with forProgramFolder, where both are folder + "report/".
    if (!delivered.exists() || delivered.canonicalPath() == QDir(ReportPath).canonicalPath())
        return {};
    QStringList failed;
    QDirIterator it(delivered.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo source(it.next());
        // Gives the same relative path under ReportPath: "sales/a.txt" in the delivered folder
        // becomes ReportPath + "sales/a.txt".
        const QString target = ReportPath + delivered.relativeFilePath(source.filePath());
        if (source.isDir()) {
            if (!QDir().mkpath(target))
                failed << target;
        } else if (!QFileInfo::exists(target)) {
            // Makes sure the target's folder exists whatever order the iterator returns entries
            // in.
            QDir().mkpath(QFileInfo(target).absolutePath());
            // copy() never replaces a file that is already there.
            if (!QFile::copy(source.filePath(), target))
                failed << target;
            else
                QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    if (failed.isEmpty())
        return {};
    return u"无法复制报表模板到%1"_s.arg(QDir::toNativeSeparators(failed.join(u", "_s)));
}
