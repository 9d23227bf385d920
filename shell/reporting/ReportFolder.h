#pragma once

#include <QList>
#include <QString>

// The templates of one report folder: listing, and the checks and file work of
// creating, renaming and deleting them. Names are file names without ".html".
class ReportFolder
{
public:
    struct Entry
    {
        QString name;       // shown
        QString fileName;   // as found in the folder
    };
    enum class Result { Done, Exists, Failed };

    explicit ReportFolder(const QString &folder);

    static QString extension() { return QStringLiteral(".html"); }

    const QString &folder() const { return m_folder; }
    // Creates the folder itself when it is missing (one level).
    bool ensureExists() const;
    // The templates in the order the file system lists them.
    QList<Entry> list() const;
    QString path(const Entry &entry) const { return m_folder + entry.fileName; }
    // True when a template of that name exists, in any letter case.
    bool exists(const QString &name) const;
    // False for names no file system would take as a file name.
    static bool isValidName(const QString &name);

    // Copies the model template to a new template of that name.
    Result create(const QString &name, const QString &modelFile) const;
    Result rename(const Entry &entry, const QString &newName) const;
    // True when the template is gone afterwards.
    bool remove(const Entry &entry) const;

private:
    QString m_folder;
};
