#pragma once

#include "DataTable.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

class Db;

// One row of the Cost table.
struct CostRow
{
    int id = 0;
    QString name;
    QDateTime date;
    double amount = 0;
    QString userName;
    QString remark;
};

// What a cost list is limited to; an empty part sets no bound. Days are whole: to
// includes every moment of its day.
struct CostFilter
{
    QString name;
    std::optional<QDate> from;
    std::optional<QDate> to;
};

// The other costs: a free list of named amounts with their date and operator.
class OtherCosts
{
public:
    explicit OtherCosts(Db &db);

    // Fields AutoID, CostType, CostDate, Amount, UserName, remark, labelled as the
    // list shows them, by date.
    DataTable load(const CostFilter &filter = {}) const;
    std::optional<CostRow> row(int id) const;
    // Adds the row when its id is 0, else changes the fields that differ from loaded,
    // the row as the dialog read it (without it, every field), so that what another
    // workstation saved meanwhile stays; returns its id. Changing or removing a cost
    // another workstation deleted throws VanishedRow.
    int save(const CostRow &row, const std::optional<CostRow> &loaded = std::nullopt);
    void remove(int id, const QString &name);

private:
    Db &m_db;
};
