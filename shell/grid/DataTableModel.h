#pragma once

#include "DataTable.h"

#include <QAbstractTableModel>

// A DataTable shown in a grid: the raw values under the display and edit roles (the
// grid formats them), the field labels as column titles. Edits change the table.
class DataTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataTableModel(QObject *parent = nullptr);
    explicit DataTableModel(DataTable table, QObject *parent = nullptr);

    const DataTable &table() const { return m_table; }
    void setTable(DataTable table);
    // The table of a model that is a DataTableModel, for reading whole columns directly;
    // null for any other model.
    static const DataTable *tableOf(const QAbstractItemModel *model);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    DataTable m_table;
};
