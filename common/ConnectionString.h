#pragma once

#include "Db.h"

#include <QHash>
#include <QString>

#include <optional>

// A connection string of "key=value;" pairs, as an outside host hands it over:
// "Provider=PostgreSQL;Data Source=dbserver,5432;User ID=shop;Password=...;Initial Catalog=mtqa_2k;".
// Keys compare without regard to case and the last of a repeated key counts. A value
// may be quoted with " or ' to hold ";" or blanks at its ends; a doubled quote inside
// stands for one.
class ConnectionString
{
public:
    // Nothing when the text is not a list of pairs; *problem then says why.
    static std::optional<ConnectionString> parse(const QString &text, QString *problem = nullptr);

    // The value of the key, empty when the string has none.
    QString value(const QString &key) const;

    // The database it names: Provider "SQLite" (Data Source is the file) or "PostgreSQL"
    // (Data Source is host[,port]; User ID, Password, Initial Catalog). Nothing for any
    // other provider or a port that is not a number; *problem then says why.
    std::optional<DbConfig> dbConfig(QString *problem = nullptr) const;

private:
    QHash<QString, QString> m_values;   // keys in lower case
};
