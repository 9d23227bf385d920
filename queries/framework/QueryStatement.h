#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>

class Db;
class DataTable;

// One statement of a query window with its bound values.
struct QueryStatement
{
    QString sql;
    QVariantList params;
};

// A range of days of which either end may be open; a set end includes its whole day.
struct DateFilter
{
    std::optional<QDate> from;
    std::optional<QDate> to;
};

// The WHERE conditions of a query window, each with its values, in the order added.
class QueryConditions
{
public:
    void add(const QString &condition, const QVariantList &params = {});
    // column >= from 00:00 and column < to + 1 day 00:00, for the ends that are set.
    void addDays(const QString &column, const DateFilter &dates);
    // column contains text, with %, _ and \ taken literally.
    void addContains(const QString &column, const QString &text);

    // " and c1 and c2 ..." (empty without conditions).
    QString sql() const;
    const QVariantList &params() const { return m_params; }

private:
    QStringList m_conditions;
    QVariantList m_params;
};

// The statement's rows, read by position into a table whose fields the caller names.
DataTable readRows(const Db &db, const QueryStatement &statement, const QStringList &fields);
