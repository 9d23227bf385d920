#include "IniFile.h"

#include "GbText.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString decodeText(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return GbText::decode(bytes);
}

QString entryKey(const QString &section, const QString &key)
{
    return section.trimmed().toLower() + u'\n' + key.trimmed().toLower();
}

} // namespace

IniFile::IniFile(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        m_status = Status::Missing;
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_status = Status::Unreadable;
        return;
    }
    const QString text = decodeText(file.readAll());
    m_status = Status::Ok;

    QString section;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            section = line.mid(1, close < 0 ? -1 : close - 1);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2
            && ((value.startsWith(u'"') && value.endsWith(u'"'))
                || (value.startsWith(u'\'') && value.endsWith(u'\''))))
            value = value.mid(1, value.size() - 2);
        const QString k = entryKey(section, line.left(eq));
        if (!m_values.contains(k))   // the first of duplicate keys wins
            m_values.insert(k, value);
    }
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    return m_values.value(entryKey(section, key), defaultValue);
}
