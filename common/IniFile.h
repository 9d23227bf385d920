#pragma once

#include <QHash>
#include <QString>

// An INI file read the way the Windows profile functions read it: section and key
// names without regard to case, values trimmed, a pair of enclosing quotes removed,
// no escapes; UTF-8 text, or GB18030 when the file is not valid UTF-8.
class IniFile
{
public:
    enum class Status { Ok, Missing, Unreadable };

    explicit IniFile(const QString &path);

    Status status() const { return m_status; }
    // A missing file, section or key gives the default, as the profile functions do.
    QString value(const QString &section, const QString &key, const QString &defaultValue = {}) const;

private:
    Status m_status = Status::Missing;
    QHash<QString, QString> m_values;   // "section\nkey", both lower case
};
