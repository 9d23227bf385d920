/*
 * Reads and rewrites INI files while keeping their text encoding. The constructor and write both
 * pass the raw bytes through decodeText, which recognises UTF-16 by its byte-order mark, then
 * tries UTF-8 with or without a mark, and falls back to GB18030. write re-encodes with the
 * Encoding found there, so the file keeps its form. The constructor flattens the entries into
 * m_values under entryKey, so lookups ignore case and surrounding spaces. write edits the decoded
 * lines in memory, one entry at a time, and replaces the file only at the end, through QSaveFile.
 */
#include "IniFile.h"

#include "GbText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16Be, Gb };

// encoding may be null when the caller needs only the text.
QString decodeText(QByteArray bytes, Encoding *encoding = nullptr)
{
    auto decodeAs = [&](QStringDecoder::Encoding e, Encoding kind, int bom) {
        if (encoding)
            *encoding = kind;
        QStringDecoder decoder(e, QStringDecoder::Flag::Stateless);
        return decoder.decode(bytes.mid(bom)).operator QString();
    };
    if (bytes.startsWith("\xFF\xFE"))
        return decodeAs(QStringDecoder::Utf16LE, Encoding::Utf16Le, 2);
    if (bytes.startsWith("\xFE\xFF"))
        return decodeAs(QStringDecoder::Utf16BE, Encoding::Utf16Be, 2);
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    // The mark is dropped before the UTF-8 check, so the decoded text never starts with it.
    if (bom)
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One invalid UTF-8 sequence anywhere in the file makes the whole file read as GB18030.
    if (!utf8.hasError()) {
        if (encoding)
            *encoding = bom ? Encoding::Utf8Bom : Encoding::Utf8;
        return text;
    }
    if (encoding)
        *encoding = Encoding::Gb;
    return GbText::decode(bytes);
}

QByteArray encodeText(const QString &text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf8Bom:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case Encoding::Utf16Le:
        return "\xFF\xFE" + QStringEncoder(QStringEncoder::Utf16LE).encode(text).operator QByteArray();
    case Encoding::Utf16Be:
        return "\xFE\xFF" + QStringEncoder(QStringEncoder::Utf16BE).encode(text).operator QByteArray();
    case Encoding::Gb:
        return GbText::encode(text);
    }
    return {};
}

QString entryKey(const QString &section, const QString &key)
{
    // " Main " and "User" give "main\nuser"; a name read from one line cannot hold a line break,
    // so no two pairs share a key.
    return section.trimmed().toLower() + u'\n' + key.trimmed().toLower();
}

// The section a line opens, or a null text when it opens none.
QString sectionOf(const QString &trimmedLine)
{
    if (!trimmedLine.startsWith(u'['))
        return {};
    const qsizetype close = trimmedLine.indexOf(u']');
    // "[abc]" gives "abc"; without a closing bracket, everything after "[" is taken.
    return trimmedLine.mid(1, close < 0 ? -1 : close - 1);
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
        // Trimming also drops the "\r" that splitting a CRLF file on "\n" leaves behind.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            section = sectionOf(line);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // A line without "=", or with nothing before it, has no key and is skipped.
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // Quotes are removed only in matching pairs: "\"x\"" becomes x, while a lone quote
        // character stays as it is.
        if (value.size() >= 2
            && ((value.startsWith(u'"') && value.endsWith(u'"'))
                || (value.startsWith(u'\'') && value.endsWith(u'\''))))
            value = value.mid(1, value.size() - 2);
        const QString k = entryKey(section, line.left(eq));
        if (!m_values.contains(k))   // the first of duplicate keys wins
            m_values.insert(k, value);
    }
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return m_values.contains(entryKey(section, key));
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    return m_values.value(entryKey(section, key), defaultValue);
}

QString IniFile::write(const QString &path, const QString &section, const QString &key, const QString &value)
{
    return write(path, section, Entries{{key, value}});
}

QString IniFile::write(const QString &path, const QString &section, const Entries &entries,
                       const QString &basePath, Access access)
{
    Encoding encoding = Encoding::Utf8;
    QString text;
    const bool exists = QFileInfo::exists(path);
    // The file itself is read when it exists; otherwise basePath, if that exists; otherwise
    // nothing, and the text stays empty.
    const QString source = exists || basePath.isEmpty() || !QFileInfo::exists(basePath) ? path : basePath;
    if (QFileInfo::exists(source)) {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return u"无法读取文件%1: %2"_s.arg(QDir::toNativeSeparators(source), in.errorString());
        text = decodeText(in.readAll(), &encoding);
    }
    // A single CRLF in the old text makes every line be written with CRLF.
    const QString newline = text.contains(u"\r\n"_s) ? u"\r\n"_s : u"\n"_s;
    QStringList lines = text.split(u'\n');
    // Splitting "a\n" gives ["a", ""]; dropping the empty tail keeps each write from adding a
    // blank line, and an empty text becomes no lines at all.
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();   // the text ended with a line break
    else if (lines.size() == 1 && lines.constFirst().isEmpty())
        lines.clear();
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }

    // All values are checked before any line changes, so one bad value leaves the file untouched.
    for (const auto &[key, value] : entries) {
        // A line break would end the line and start another key.
        if (value.contains(u'\n') || value.contains(u'\r'))
            return u"%1的值中不能含有换行符"_s.arg(key);
    }
    const QString wanted = section.trimmed().toLower();
    for (const auto &[key, value] : entries) {
        const QString entry = key.trimmed() + u'=' + value;
        qsizetype sectionLine = -1;
        qsizetype lastEntry = -1;   // the last non-empty line of the section
        bool done = false;
        for (qsizetype i = 0; i < lines.size() && !done; ++i) {
            const QString line = lines.at(i).trimmed();
            const QString opened = sectionOf(line);
            if (!opened.isNull()) {
                // The next header ends the search, so a later section with the same name is
                // neither searched nor extended.
                if (sectionLine >= 0)
                    break;   // the section ends here
                if (opened.trimmed().toLower() == wanted)
                    sectionLine = lastEntry = i;
                continue;
            }
            // Blank lines do not move lastEntry, so an added key lands before the blank lines that
            // separate sections.
            if (sectionLine < 0 || line.isEmpty())
                continue;
            lastEntry = i;
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0 && line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0) {
                // The whole line is rewritten as the trimmed key, "=" and the raw value.
                lines[i] = entry;
                done = true;
            }
        }
        if (!done) {
            if (sectionLine >= 0) {
                lines.insert(lastEntry + 1, entry);
            } else {
                // A blank line separates the new section from the text above, unless the file is
                // empty or already ends with a blank line.
                if (!lines.isEmpty() && !lines.constLast().trimmed().isEmpty())
                    lines.append(QString());
                lines.append(u'[' + section.trimmed() + u']');
                lines.append(entry);
            }
        }
    }

    // Creates any missing folders so that QSaveFile can open the path.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written beside the old file and renamed over it, so a failure leaves the old one whole.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return u"无法写入文件%1: %2"_s.arg(QDir::toNativeSeparators(path), out.errorString());
    // A new file always becomes owner-only; an existing one only under Access::OwnerOnly.
    if ((!exists || access == Access::OwnerOnly)
        && !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return u"无法设置文件%1的权限: %2"_s.arg(QDir::toNativeSeparators(path), out.errorString());
    // Every line, the last included, ends with the detected line break and is encoded as the
    // source was.
    const QByteArray bytes = encodeText(lines.join(newline) + newline, encoding);
    // A short write (a full disk) leaves no error on the file, and commit() would rename a
    // cut file over the old one; the flush is what notices it.
    if (out.write(bytes) != bytes.size() || !out.flush())
        return u"无法写入文件%1: 磁盘已满或文件过大"_s.arg(QDir::toNativeSeparators(path));
    // Only commit() puts the new content in place of the old file.
    if (!out.commit())
        return u"无法写入文件%1: %2"_s.arg(QDir::toNativeSeparators(path), out.errorString());
    // An empty text means that all entries were written.
    return {};
}
