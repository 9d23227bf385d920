#pragma once

#include <QDateTime>
#include <QVariant>

// Stored times read as dbDateTime reads them, each read again only when it changes:
// the lines of a document follow one another with its date, and making a time of the
// system's zone costs more than the rest of a line.
class StoredTimes
{
public:
    const QDateTime &operator()(const QVariant &stored);

private:
    QVariant m_read;
    QDateTime m_time;
    bool m_any = false;
};
