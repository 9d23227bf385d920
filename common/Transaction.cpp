#include "Transaction.h"

#include "Db.h"

Transaction::Transaction(Db &db)
    : m_db(db)
{
    m_db.begin();
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_db.rollback();
        } catch (const DbError &) {
            // A lost connection cannot roll back; the server drops the transaction itself.
        }
    }
}

void Transaction::commit()
{
    m_done = true;
    m_db.commit();
}
