#pragma once

#include <QDate>
#include <QString>

class Db;

// Makes the numbers of new documents: a letter ("R" purchase, "X" sales, "D"
// transfer), the day as yyyymmdd and a five-digit counter that runs through the
// calendar month and starts again at 00001 in a new month.
//
// The number is only proposed; two workstations adding a document at the same
// moment can be given the same one. A month has 99,999 numbers of a kind: once the
// last is taken, RefusedWrite is thrown rather than a number given twice.
class DocumentNumbers
{
public:
    explicit DocumentNumbers(const Db &db);

    QString NewPurchaseNo(const QDate &today = QDate::currentDate()) const;
    QString NewSalesNo(const QDate &today = QDate::currentDate()) const;
    QString NewTransferNo(const QDate &today = QDate::currentDate()) const;

private:
    QString next(const QString &monthNumbersSql, const QString &prefix, const QString &noun,
                 const QDate &today) const;

    const Db &m_db;
};
