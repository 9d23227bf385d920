/*
 * Reads conn.ini key by key from the user's file, falling back to the delivered file, and turns
 * the result into a DbConfig. The keys table ties each section and key name to the ConnSettings
 * field it fills, so read and missingKeyText work from one list. A key found in neither file is
 * recorded by name in missingKeys, which missingKeyText, missingCipherKey and dbConfig then
 * consult.
 */
#include "ConnSettings.h"

#include "IniFile.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct Key
{
    QStringView section;
    QStringView name;
    // Pointer to the ConnSettings member the key fills, written through as s.*key.field.
    QString ConnSettings::*field;
};

const Key keys[] = {
    {u"Setting", u"provider", &ConnSettings::provider},
    {u"Setting", u"address", &ConnSettings::address},
    {u"Setting", u"user", &ConnSettings::user},
    {u"Setting", u"pass", &ConnSettings::pass},
    {u"Setting", u"database", &ConnSettings::database},
    {u"Options", u"LoginKey", &ConnSettings::loginKey},
    {u"Options", u"DefaultKey", &ConnSettings::defaultKey},
    {u"Options", u"DefaultPassword", &ConnSettings::defaultPassword},
    {u"Options", u"WebAddress", &ConnSettings::webAddress},
    {u"Options", u"Telephones", &ConnSettings::telephones},
};

// The name with each control character written as \xNN, so that a message can show it.
QString visibleControls(const QString &name)
{
    QString shown;
    for (const QChar c : name) {
        // Example: a tab becomes "\x09"; the code is shown in upper-case hex, padded to at least
        // two digits.
        if (c.category() == QChar::Other_Control)
            shown += u"\\x"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            shown += c;
    }
    return shown;
}

ConnSettings::ReadResult resultOf(IniFile::Status status)
{
    switch (status) {
    case IniFile::Status::Ok: return ConnSettings::ReadResult::Ok;
    case IniFile::Status::Missing: return ConnSettings::ReadResult::Missing;
    case IniFile::Status::Unreadable: return ConnSettings::ReadResult::Unreadable;
    }
    // Reached only for a value outside the enumerators.
    return ConnSettings::ReadResult::Unreadable;
}

} // namespace

ConnSettings ConnSettings::read(const QString &userIniPath, const QString &defaultIniPath, ReadResult *result)
{
    const IniFile user(userIniPath);
    const IniFile delivered(defaultIniPath);
    // The user's file decides the result unless it does not exist; only then does the delivered
    // file's status count.
    if (result) {
        if (user.status() != IniFile::Status::Missing)
            *result = resultOf(user.status());
        else
            *result = resultOf(delivered.status());
    }
    ConnSettings s;
    for (const Key &key : keys) {
        const QString section = key.section.toString();
        const QString name = key.name.toString();
        // A key the user's file holds wins whatever its value; the delivered file is asked only
        // otherwise.
        if (user.contains(section, name))
            s.*key.field = user.value(section, name);
        else if (delivered.contains(section, name))
            s.*key.field = delivered.value(section, name);
        else
            s.missingKeys << name;
    }
    return s;
}

QString ConnSettings::missingKeyText(const QString &key)
{
    // A key not in the table is reported under [Setting].
    QString section = u"Setting"_s;
    for (const Key &k : keys) {
        if (k.name == key)
            section = k.section.toString();
    }
    return u"conn.ini中缺少[%1]中的%2设置!"_s.arg(section, key);
}

QString ConnSettings::missingCipherKey() const
{
    if (missingKeys.contains(u"LoginKey"_s))
        return u"LoginKey"_s;
    // DefaultKey counts only when LoginKey is present but empty.
    if (loginKey.isEmpty() && missingKeys.contains(u"DefaultKey"_s))
        return u"DefaultKey"_s;
    return {};
}

std::optional<DbConfig> ConnSettings::dbConfig(const QString &dataPath, QString *problem) const
{
    auto fail = [problem](const QString &why) -> std::optional<DbConfig> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    // Only provider and database must come from a file; other missing keys are left as empty
    // strings.
    if (missingKeys.contains(u"provider"_s))
        return fail(missingKeyText(u"provider"_s));
    if (missingKeys.contains(u"database"_s))
        return fail(missingKeyText(u"database"_s));
    // The trimmed name is the one checked and used, for SQLite and PostgreSQL alike.
    const QString name = database.trimmed();
    if (name.isEmpty())
        return fail(u"conn.ini中[Setting]的database为空,没有指定数据库!"_s);
    DbConfig config;
    // The provider compares without regard to case, so "sqlite" also selects SQLite.
    if (provider.compare(u"SQLite"_s, Qt::CaseInsensitive) == 0) {
        // The name is a file name inside the data folder, never a path out of it.
        if (name.contains(u'/') || name.contains(u'\\') || name.contains(u".."_s))
            return fail(u"conn.ini中[Setting]的database[%1]不是有效的数据库名:名称中不能含有\"/\"、\"\\\"或\"..\"!"_s
                            .arg(name));
        // A NUL would end the file name early, at another file; no control character
        // belongs in a file name.
        if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
            return fail(u"conn.ini中[Setting]的database[%1]不是有效的数据库名:名称中不能含有控制字符!"_s
                            .arg(visibleControls(name)));
        config.engine = Engine::SQLite;
        // Example: dataPath "u/data/" and database "shop" give "u/data/shop.db".
        config.file = dataPath + name + u".db"_s;
        return config;
    }
    if (provider.compare(u"PostgreSQL"_s, Qt::CaseInsensitive) != 0)
        return fail(u"conn.ini中[Setting]的provider[%1]无效,应为SQLite或PostgreSQL!"_s.arg(provider));
    config.engine = Engine::PostgreSQL;
    // "host", "host,port" or "host\instance,port": the instance name means nothing here.
    QString host = address.trimmed();
    QString port;
    // Example: " db\SQL, 5433 " trims to "db\SQL, 5433". The comma gives port "5433" and host
    // "db\SQL", and the backslash cut then leaves host "db".
    const qsizetype comma = host.indexOf(u',');
    if (comma >= 0) {
        port = host.mid(comma + 1).trimmed();
        host = host.left(comma);
    }
    const qsizetype backslash = host.indexOf(u'\\');
    if (backslash >= 0)
        host = host.left(backslash);
    config.host = host.trimmed();
    // Without a port, config.port stays as DbConfig sets it. A given port must be a whole number
    // from 1 to 65535, so "0" or "70000" fail.
    if (!port.isEmpty()) {
        bool ok = false;
        const int p = port.toInt(&ok);
        if (!ok || p <= 0 || p > 65535)
            return fail(u"conn.ini中[Setting]的address[%1]中的端口无效!"_s.arg(address));
        config.port = p;
    }
    // user and pass are taken as written, without trimming.
    config.user = user;
    config.password = pass;
    config.database = name;
    return config;
}
