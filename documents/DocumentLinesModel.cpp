/*
 * Column builders wrap a pointer to a DocumentLine member in get and set closures, and the model
 * shows a list it holds by reference through those closures. Each accepted edit is written
 * straight into the editor's line, then lineEdited is emitted so the editor can recompute. Because
 * the model only references the list, the editor must call reload after adding or removing lines
 * and rowsChanged after changing values itself; otherwise attached views are not told.
 */
#include "DocumentLinesModel.h"

#include "NumberInput.h"

LineColumn LineColumn::computed(const QString &name, const QString &caption,
                             std::function<QVariant(const DocumentLine &)> get, bool numeric)
{
    LineColumn c;
    c.name = name;
    c.caption = caption;
    c.get = std::move(get);
    c.numeric = numeric;
    return c;
}

LineColumn LineColumn::text(const QString &name, const QString &caption, QString DocumentLine::*field, bool editable)
{
    // set is assigned only when editable. An empty set makes flags leave the cell read-only and
    // setData refuse it.
    LineColumn c = computed(name, caption, [field](const DocumentLine &l) { return QVariant(l.*field); });
    if (editable)
        c.set = [field](DocumentLine &l, const QVariant &v) { l.*field = v.toString(); };
    return c;
}

LineColumn LineColumn::number(const QString &name, const QString &caption, double DocumentLine::*field, bool editable)
{
    // Marking the column numeric blanks it on the entry line and routes edits through NumberInput.
    LineColumn c = computed(name, caption, [field](const DocumentLine &l) { return QVariant(l.*field); }, true);
    if (editable)
        c.set = [field](DocumentLine &l, const QVariant &v) { l.*field = v.toDouble(); };
    return c;
}

LineColumn LineColumn::id(const QString &name, int DocumentLine::*field)
{
    // The caption repeats the name, and no set is given, so the column is never edited.
    LineColumn c = computed(name, name, [field](const DocumentLine &l) { return l.*field > 0 ? QVariant(l.*field) : QVariant(); });
    c.hidden = true;
    return c;
}

LineColumn &LineColumn::hide()
{
    hidden = true;
    return *this;
}

LineColumn &LineColumn::shown(const QString &pattern)
{
    format = pattern;
    return *this;
}

LineColumn &LineColumn::sum(const QString &pattern)
{
    summed = true;
    sumFormat = pattern;
    return *this;
}

LineColumn &LineColumn::recalculating()
{
    recalculates = true;
    return *this;
}

// Only a reference to the lines is kept, so the editor's list must outlive the model.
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
    // The guard avoids building index(-1, …) on an empty grid. One signal covers every cell.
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
    // The entry line shows only what was typed into it; its id is 0 and shows nothing.
    if (column.numeric && line.isEntry())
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
        // Typing "abc" returns false, so the view keeps the old value and nothing is signalled.
        if (!reading.isNumber() && !reading.isBlank())
            return false;
        column.set(m_lines[index.row()], reading.value);
    } else {
        column.set(m_lines[index.row()], value);
    }
    // The cell is repainted first; the editor then recomputes the line from lineEdited.
    emit dataChanged(index, index);
    emit lineEdited(index.row(), index.column());
    return true;
}

QVariant DocumentLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to the base class.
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
    // With a product, any column with a setter is editable. On the entry line only the text
    // columns are, so the code can be typed but a quantity cannot.
    if (column.set && (!entry || !column.numeric))
        f |= Qt::ItemIsEditable;
    return f;
}
