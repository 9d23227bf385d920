/*
 * Moves the connection settings between conn.ini and the dialog's fields. load() reads them
 * through ConnSettings::read and splits the address with setAddress(). save() joins the address
 * again with address() and writes the Setting section owner-only. testConnection() opens the
 * database once and queries it.
 */
#include "ConnFields.h"

#include "Db.h"
#include "IniFile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString instanceName = u"qzmtqa"_s;
const QString section = u"Setting"_s;

} // namespace

QString ConnFields::address() const
{
    if (!instance)
        return server;
    // With an instance, server "srv" and port 1777 give srv\qzmtqa,1777; without one the port is
    // not written.
    return server + u'\\' + instanceName + u',' + QString::number(port);
}

QString ConnFields::setAddress(const QString &address)
{
    const qsizetype backslash = address.indexOf(u'\\');
    instance = backslash >= 0;
    // Without a backslash the whole text is the server, so srv,1433 stays the server unchanged and
    // comes back the same from address().
    server = instance ? address.left(backslash) : address;
    const qsizetype comma = address.indexOf(u',');
    if (comma < 0) {
        port = defaultPort;
        return {};
    }
    // At most five characters are read: srv\x,1433 gives 1433. The port is not range-checked here.
    const QString text = address.mid(comma + 1, 5);
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return u"'%1'不是有效的整数值"_s.arg(text);
    port = value;
    return {};
}

ConnSettings ConnFields::testSettings() const
{
    ConnSettings s;
    s.provider = provider;
    s.address = address();
    s.user = user;
    s.pass = pass;
    s.database = u"mtqa_2k"_s;
    return s;
}

ConnFields ConnFields::load(const QString &userIni, const QString &deliveredIni, Loaded *loaded,
                            QString *portProblem)
{
    ConnSettings::ReadResult result = ConnSettings::ReadResult::Ok;
    const ConnSettings s = ConnSettings::read(userIni, deliveredIni, &result);
    ConnFields f;
    switch (result) {
    case ConnSettings::ReadResult::Ok: *loaded = Loaded::Ok; break;
    // On Missing or Unreadable the default fields are returned and *portProblem is not touched.
    case ConnSettings::ReadResult::Missing: *loaded = Loaded::Missing; return f;
    case ConnSettings::ReadResult::Unreadable: *loaded = Loaded::Unreadable; return f;
    }
    f.provider = s.provider;
    f.user = s.user;
    f.pass = s.pass;
    *portProblem = f.setAddress(s.address);
    return f;
}

QString ConnFields::save(const QString &userIni, const QString &deliveredIni) const
{
    IniFile::Entries entries;
    // An empty provider writes no provider key.
    if (!provider.isEmpty())
        entries.append({u"provider"_s, provider});
    entries.append({u"address"_s, address()});
    entries.append({u"user"_s, user});
    entries.append({u"pass"_s, pass});
    return IniFile::write(userIni, section, entries, deliveredIni, IniFile::Access::OwnerOnly);
}

QString testConnection(const ConnSettings &settings, const QString &dataPath)
{
    QString problem;
    std::optional<DbConfig> config = settings.dbConfig(dataPath, &problem);
    if (!config)
        return problem;
    if (config->engine == Engine::SQLite) {
        // Opening a missing file would create an empty database.
        if (!QFileInfo(config->file).isFile())
            return u"数据库文件%1不存在"_s.arg(QDir::toNativeSeparators(config->file));
        config->readOnly = true;
    }
    try {
        // The database closes when db goes out of scope at the end of the try block.
        const std::unique_ptr<Db> db = Db::open(*config);
        // SQLite opens any file; only reading it shows whether it is a database.
        db->scalar(u"select 1"_s);
        if (db->engine() == Engine::SQLite)
            db->scalar(u"select count(*) from sqlite_master"_s);
    } catch (const DbError &e) {
        return e.text();
    }
    return {};
}
