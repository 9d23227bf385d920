/*
 * Reads conn.ini into ConnSettings and turns the result into a DbConfig. read copies the file's
 * status into ReadResult when a pointer is given, and fills every field whatever that status is.
 * dbConfig then accepts only the two providers and, for PostgreSQL, splits the address into host
 * and port.
 */
#include "ConnSettings.h"

#include "IniFile.h"

using namespace Qt::StringLiterals;

ConnSettings ConnSettings::read(const QString &iniPath, ReadResult *result)
{
    const IniFile ini(iniPath);
    if (result) {
        switch (ini.status()) {
        case IniFile::Status::Ok: *result = ReadResult::Ok; break;
        case IniFile::Status::Missing: *result = ReadResult::Missing; break;
        case IniFile::Status::Unreadable: *result = ReadResult::Unreadable; break;
        }
    }
    const QString setting = u"Setting"_s;
    const QString options = u"Options"_s;
    ConnSettings s;
    s.provider = ini.value(setting, u"provider"_s);
    s.address = ini.value(setting, u"address"_s);
    s.user = ini.value(setting, u"user"_s);
    s.pass = ini.value(setting, u"pass"_s);
    s.database = ini.value(setting, u"database"_s);
    s.loginKey = ini.value(options, u"LoginKey"_s);
    s.defaultKey = ini.value(options, u"DefaultKey"_s);
    s.defaultPassword = ini.value(options, u"DefaultPassword"_s);
    s.webAddress = ini.value(options, u"WebAddress"_s);
    s.telephones = ini.value(options, u"Telephones"_s);
    return s;
}

std::optional<DbConfig> ConnSettings::dbConfig(const QString &dataPath) const
{
    if (database.trimmed().isEmpty())
        return std::nullopt;
    DbConfig config;
    if (provider.compare(u"SQLite"_s, Qt::CaseInsensitive) == 0) {
        config.engine = Engine::SQLite;
        // The provider matches in any case, and the name is trimmed: database " shop " with
        // dataPath "/opt/x/data/" gives "/opt/x/data/shop.db".
        config.file = dataPath + database.trimmed() + u".db"_s;
        return config;
    }
    if (provider.compare(u"PostgreSQL"_s, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    config.engine = Engine::PostgreSQL;
    // "host", "host,port" or "host\instance,port": the instance name means nothing here.
    QString host = address.trimmed();
    QString port;
    const qsizetype comma = host.indexOf(u',');
    if (comma >= 0) {
        // Traced: " srv\inst , 5433 " trims to "srv\inst , 5433", the comma gives port "5433" and
        // host "srv\inst ", the backslash cuts host to "srv", and the trim below keeps "srv".
        port = host.mid(comma + 1).trimmed();
        host = host.left(comma);
    }
    const qsizetype backslash = host.indexOf(u'\\');
    if (backslash >= 0)
        host = host.left(backslash);
    config.host = host.trimmed();
    if (!port.isEmpty()) {
        bool ok = false;
        const int p = port.toInt(&ok);
        // A port that is not a number from 1 to 65535 rejects the whole config; with no port,
        // config.port keeps its DbConfig default.
        if (!ok || p <= 0 || p > 65535)
            return std::nullopt;
        config.port = p;
    }
    config.user = user;
    config.password = pass;
    config.database = database.trimmed();
    return config;
}
