#include "DocumentLinesModel.h"

#include "NumberInput.h"

using namespace Qt::StringLiterals;

DocumentLinesModel::DocumentLinesModel(QList<DocumentLine> &lines, QList<LineColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_lines(lines)
    , m_columns(std::move(columns))
{
}

int DocumentLinesModel::column(const QString &name) const
{
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].name == name)
            return c;
    }
    return -1;
}

void DocumentLinesModel::reload()
{
    beginResetModel();
    endResetModel();
}

void DocumentLinesModel::rowsChanged()
{
    if (!m_lines.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_lines.size()) - 1, int(m_columns.size()) - 1));
}

int DocumentLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int DocumentLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DocumentLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const DocumentLine &line = m_lines.at(index.row());
    const LineColumn &column = m_columns.at(index.column());
    // The entry line shows only what was typed into it.
    if (line.isEntry() && column.numeric)
        return {};
    if (line.isEntry() && column.name == u"AutoID"_s)
        return {};
    return column.get(line);
}

bool DocumentLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const LineColumn &column = m_columns.at(index.column());
    if (!column.set)
        return false;
    if (column.numeric) {
        // An emptied cell counts 0; anything that is no number is not taken.
        const NumberInput::Reading reading = NumberInput::read(value);
        if (!reading.isNumber() && !reading.isBlank())
            return false;
        column.set(m_lines[index.row()], reading.value);
    } else {
        column.set(m_lines[index.row()], value);
    }
    emit dataChanged(index, index);
    emit lineEdited(index.row(), index.column());
    return true;
}

QVariant DocumentLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DocumentLinesModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return f;
    const LineColumn &column = m_columns.at(index.column());
    // A line without a product takes only its code.
    const bool entry = m_lines.at(index.row()).isEntry();
    if (column.set && (!entry || !column.numeric))
        f |= Qt::ItemIsEditable;
    return f;
}
