#pragma once

#include "DataTable.h"

#include <QHash>

class QSqlQuery;

// Values that depend on a key alone, such as a product's names on each of its lines:
// read from the statement on the key's first row and copied from that row on its later
// rows, since reading a text and finding it among the table's costs more than a copy.
class KeyedCells
{
public:
    struct Cell
    {
        int from;                  // the key's first row; -1 on that row itself
        const QSqlQuery &query;
        int column;
        bool asText;               // written as its text, a null as an empty one
    };

    // The row about to be written is of this key.
    void next(int key, int row);
    Cell value(const QSqlQuery &query, int column) const { return {m_from, query, column, false}; }
    Cell text(const QSqlQuery &query, int column) const { return {m_from, query, column, true}; }

private:
    QHash<int, int> m_first;
    int m_from = -1;
};

DataTable::RowWriter &operator<<(DataTable::RowWriter &row, const KeyedCells::Cell &cell);
