#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// An INI file read the way the Windows profile functions read it: section and key
// names without regard to case, values trimmed, a pair of enclosing quotes removed,
// no escapes; UTF-8 text, UTF-16 with a byte-order mark, or GB18030 when the file is
// not valid UTF-8.
class IniFile
{
public:
    enum class Status { Ok, Missing, Unreadable };

    explicit IniFile(const QString &path);

    Status status() const { return m_status; }
    bool contains(const QString &section, const QString &key) const;
    // A missing file, section or key gives the default, as the profile functions do.
    QString value(const QString &section, const QString &key, const QString &defaultValue = {}) const;

    // Sets one key the way the profile functions write: the first line of that key in
    // the section is replaced, or the key is added to the section, or the section to
    // the file; every other line stays as it was, in the file's own encoding. A new
    // file is created readable by its owner only, as it may hold a password.
    // Returns an empty text, or why the file could not be written.
    static QString write(const QString &path, const QString &section, const QString &key, const QString &value);

    using Entries = QList<std::pair<QString, QString>>;   // key, value
    enum class Access { Keep, OwnerOnly };
    // Sets several keys of one section at once: either all of them land or the file
    // stays as it was. A file that does not exist yet starts as a copy of basePath,
    // when that exists. OwnerOnly leaves the file readable by its owner only, whatever
    // it was before.
    static QString write(const QString &path, const QString &section, const Entries &entries,
                         const QString &basePath = {}, Access access = Access::Keep);

private:
    Status m_status = Status::Missing;
    QHash<QString, QString> m_values;   // "section\nkey", both lower case
};
