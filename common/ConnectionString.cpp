/*
 * Splits a connection string into lower-cased keys and their values in one pass, then reads
 * provider, source and credentials from them into a DbConfig. parse must succeed first; value and
 * dbConfig only look keys up in the map it fills.
 */
#include "ConnectionString.h"

using namespace Qt::StringLiterals;

std::optional<ConnectionString> ConnectionString::parse(const QString &text, QString *problem)
{
    const auto fail = [problem](const QString &why) -> std::optional<ConnectionString> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    ConnectionString result;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        // Each pass reads one piece up to its ";". An "=" beyond that ";" belongs to a later
        // piece, so this piece has none: in "a;b=c" the piece "a" fails.
        const qsizetype semicolon = text.indexOf(u';', i);
        const qsizetype pieceEnd = semicolon < 0 ? size : semicolon;
        const qsizetype equals = text.indexOf(u'=', i);
        if (equals < 0 || equals > pieceEnd) {
            // Only an empty piece (";;", the last ";") may lack "=".
            const QString piece = text.mid(i, pieceEnd - i).trimmed();
            if (!piece.isEmpty())
                return fail(u"“%1”缺少“=”"_s.arg(piece));
            // Steps past the ";" of the empty piece, or past the end when it was the last.
            i = pieceEnd + 1;
            continue;
        }
        const QString key = text.mid(i, equals - i).trimmed().toLower();
        if (key.isEmpty())
            return fail(u"“=”前缺少名称"_s);
        i = equals + 1;
        // Blanks after "=" are skipped, so a quote after them still opens a quoted value.
        while (i < size && text.at(i).isSpace())
            ++i;
        QString value;
        if (i < size && (text.at(i) == u'"' || text.at(i) == u'\'')) {
            const QChar quote = text.at(i++);
            bool closed = false;
            while (i < size) {
                if (text.at(i) == quote) {
                    // Two quotes in a row stand for one: 'it''s' gives it's.
                    if (i + 1 < size && text.at(i + 1) == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            if (!closed)
                return fail(u"%1的引号未闭合"_s.arg(key));
            while (i < size && text.at(i).isSpace())
                ++i;
            // After the closing quote, only blanks may come before the ";" or the end.
            if (i < size && text.at(i) != u';')
                return fail(u"%1的引号后还有文字"_s.arg(key));
        } else {
            const qsizetype semicolon = text.indexOf(u';', i);
            const qsizetype end = semicolon < 0 ? size : semicolon;
            // Unquoted values are trimmed at both ends; i stops on the ";" that the ++i below
            // steps over.
            value = text.mid(i, end - i).trimmed();
            i = end;
        }
        result.m_values.insert(key, value);
        ++i;   // past the ";"
    }
    return result;
}

QString ConnectionString::value(const QString &key) const
{
    // Lower-casing here matches the keys parse stored, so "data source" and "Data Source" find the
    // same value.
    return m_values.value(key.toLower());
}

std::optional<DbConfig> ConnectionString::dbConfig(QString *problem) const
{
    const auto fail = [problem](const QString &why) -> std::optional<DbConfig> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    const QString provider = value(u"Provider"_s);
    const QString source = value(u"Data Source"_s);
    DbConfig config;
    if (provider.compare(u"SQLite"_s, Qt::CaseInsensitive) == 0) {
        if (source.isEmpty())
            return fail(u"连接字符串缺少Data Source"_s);
        config.engine = Engine::SQLite;
        config.file = source;
        return config;
    }
    if (provider.compare(u"PostgreSQL"_s, Qt::CaseInsensitive) != 0)
        return fail(u"不支持的数据库类型：%1"_s.arg(provider));
    config.engine = Engine::PostgreSQL;
    // Example: "dbserver, 5432" gives host "dbserver" and port 5432. A source with no comma leaves
    // config.port as DbConfig sets it.
    config.host = source.section(u',', 0, 0).trimmed();
    if (source.contains(u',')) {
        bool ok = false;
        config.port = source.section(u',', 1).trimmed().toInt(&ok);
        // A port that parses but lies outside 1 to 65535 fails with the same message.
        if (!ok || config.port <= 0 || config.port > 65535)
            return fail(u"端口“%1”不是数字"_s.arg(source.section(u',', 1).trimmed()));
    }
    config.user = value(u"User ID"_s);
    config.password = value(u"Password"_s);
    config.database = value(u"Initial Catalog"_s);
    return config;
}
