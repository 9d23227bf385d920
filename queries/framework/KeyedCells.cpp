/*
 * Remembers the first row of each key, so that later rows of that key copy their cells from it
 * instead of reading the query.
 */
#include "KeyedCells.h"

#include <QSqlQuery>

// A key already seen keeps its first row; m_from tells the cells of the next row where to copy
// from.
void KeyedCells::next(int key, int row)
{
    const auto it = m_first.constFind(key);
    if (it != m_first.cend()) {
        m_from = *it;
        return;
    }
    m_first.insert(key, row);
    m_from = -1;
}

DataTable::RowWriter &operator<<(DataTable::RowWriter &row, const KeyedCells::Cell &cell)
{
    if (cell.from >= 0)
        return row.copy(cell.from);
    const QVariant value = cell.query.value(cell.column);
    // As text, a null becomes an empty string.
    return cell.asText ? row << value.toString() : row << value;
}
