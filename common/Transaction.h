#pragma once

#include <QtGlobal>

class Db;

// Rolls back unless commit() succeeded, so an early return or an exception can never
// leave half a change in the database. A guard opened inside another joins it: only
// the outermost one commits, and a nested guard left without commit() makes the
// whole transaction roll back.
class Transaction
{
public:
    explicit Transaction(Db &db);
    ~Transaction();
    void commit();                         // throws DbError on failure
    Q_DISABLE_COPY_MOVE(Transaction)

private:
    Db &m_db;
    bool m_done = false;
};
