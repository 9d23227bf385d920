#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Db;

// One row of a list editor: the stored row's AutoID, or -1 for a row not saved yet,
// and the texts of the table's columns in their order.
struct ListEditRow
{
    int id = -1;
    QStringList values;
};

// Reads and writes one flat master table of text columns for the list editors.
class ListEditStore
{
public:
    // table and columns are fixed by the program, never typed by a user; noun names
    // a row of the table in messages ("仓库").
    ListEditStore(Db &db, QString table, QStringList columns, QString noun = {});

    // Every row in table order; with a filter, only the rows whose first column
    // contains it.
    QList<ListEditRow> load(const QString &filter = {}) const;

    // Inserts the rows with id -1, updates the others and deletes the deleted rows, in
    // one transaction. A stored row writes only the columns that differ from loaded,
    // its values as the list read them by id (without them, every column), so that
    // what another workstation saved meanwhile stays. Returns the rows' ids in their
    // order, the new ones filled in, once the transaction has committed. A row to
    // update or delete that another workstation deleted meanwhile throws VanishedRow,
    // named by its first column, and a warehouse that stock or a document names is
    // not deleted (RefusedWrite); nothing is written then.
    QList<int> save(const QList<ListEditRow> &rows, const QList<ListEditRow> &deleted,
                    const QHash<int, QStringList> &loaded = {}) const;

private:
    Db &m_db;
    QString m_table;
    QStringList m_columns;
    QString m_noun;
};
