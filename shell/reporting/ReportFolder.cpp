/*
 * Handles the file work for one template folder. The folder path is kept with a trailing "/", so
 * file names join onto it directly. Listing and the existence check both go through ListFiles.
 * Create and rename first check for a name clash ignoring case, then check the name's validity and
 * do the file operation, reporting Exists, Failed or Done.
 */
#include "ReportFolder.h"

#include "FileList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

ReportFolder::ReportFolder(const QString &folder)
    : m_folder(folder.endsWith(u'/') || folder.isEmpty() ? folder : folder + u'/')
{
}

bool ReportFolder::ensureExists() const
{
    const QDir dir(m_folder);
    // QDir::mkdir creates only the last level, so it fails when the parent folder is missing.
    return dir.exists() || QDir().mkdir(m_folder);
}

QList<ReportFolder::Entry> ReportFolder::list() const
{
    QStringList files;
    ListFiles(m_folder, u"*"_s + extension(), files);
    QList<Entry> entries;
    for (const QString &file : files)
        entries.append({file.left(file.size() - extension().size()), file});
    return entries;
}

bool ReportFolder::exists(const QString &name) const
{
    QStringList files;
    ListFiles(m_folder, u"*"_s, files);
    const QString wanted = name + extension();
    // Compares whole file names ignoring case, so "Report.HTML" counts as an existing template for
    // the name "report".
    return std::any_of(files.cbegin(), files.cend(),
                       [&](const QString &file) { return file.compare(wanted, Qt::CaseInsensitive) == 0; });
}

bool ReportFolder::isValidName(const QString &name)
{
    if (name.isEmpty() || name == u"."_s || name == u".."_s)
        return false;
    // What Windows refuses in a file name is refused everywhere, so the folders can move.
    for (QChar c : name) {
        if (c.unicode() < 32 || QStringView(u"\\/:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

ReportFolder::Result ReportFolder::create(const QString &name, const QString &modelFile) const
{
    // The clash check comes first, so a taken name reports Exists even when it would also fail
    // validation.
    if (exists(name))
        return Result::Exists;
    if (!isValidName(name) || !QFile::copy(modelFile, m_folder + name + extension()))
        return Result::Failed;
    return Result::Done;
}

ReportFolder::Result ReportFolder::rename(const Entry &entry, const QString &newName) const
{
    // Keeping the same name succeeds without touching the file. A change in case only, such as "a"
    // to "A", still finds a clash and reports Exists.
    if (newName == entry.name)
        return Result::Done;
    if (exists(newName))
        return Result::Exists;
    if (!isValidName(newName) || !QFile::rename(path(entry), m_folder + newName + extension()))
        return Result::Failed;
    return Result::Done;
}

bool ReportFolder::remove(const Entry &entry) const
{
    const QString file = path(entry);
    if (QFileInfo::exists(file))
        QFile::remove(file);
    // Also returns true when the file was already gone before the call.
    return !QFileInfo::exists(file);
}
