/*
 * Adapts a DataTable to Qt's flat table model: counts, cell values under the display and edit
 * roles, field labels as column titles and row numbers as row titles. setTable swaps the whole
 * table inside a model reset, and setData writes one cell and signals it. tableOf lets other code
 * reach the table behind a model without reading through QVariant.
 */
#include "DataTableModel.h"

DataTableModel::DataTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

DataTableModel::DataTableModel(DataTable table, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(std::move(table))
{
}

void DataTableModel::setTable(DataTable table)
{
    // The reset brackets the swap so that views and listeners on modelReset rebuild, rather than
    // keep indexes into the old table.
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

const DataTable *DataTableModel::tableOf(const QAbstractItemModel *model)
{
    const auto *tableModel = qobject_cast<const DataTableModel *>(model);
    // qobject_cast gives null for a model of any other class, so callers fall back to reading
    // cells one by one.
    return tableModel ? &tableModel->m_table : nullptr;
}

int DataTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent asks for children of a cell; a flat table has none.
    return parent.isValid() ? 0 : m_table.rowCount();
}

int DataTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.columnCount();
}

QVariant DataTableModel::data(const QModelIndex &index, int role) const
{
    // checkIndex rejects indexes that belong to another model, lie out of range or have a parent.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_table.value(index.row(), index.column());
    return {};
}

bool DataTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    m_table.setValue(index.row(), index.column(), value);
    // Both roles are named because data returns the same stored value for each.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_table.columnCount() ? QVariant(m_table.labels().at(section)) : QVariant();
    // Rows are numbered from 1, so section 0 shows 1.
    return section + 1;
}

Qt::ItemFlags DataTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}
