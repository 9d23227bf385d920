#include "DocumentNumbers.h"

#include "Db.h"

using namespace Qt::StringLiterals;

DocumentNumbers::DocumentNumbers(const Db &db)
    : m_db(db)
{
}

QString DocumentNumbers::NewPurchaseNo(const QDate &today) const
{
    return next(u"rkd_m"_s, u"rkbh"_s, u"R"_s, today);
}

QString DocumentNumbers::NewSalesNo(const QDate &today) const
{
    return next(u"xsd_m"_s, u"xsbh"_s, u"X"_s, today);
}

QString DocumentNumbers::NewTransferNo(const QDate &today) const
{
    return next(u"dbd_m"_s, u"dbdh"_s, u"D"_s, today);
}

QString DocumentNumbers::next(const QString &table, const QString &column, const QString &prefix,
                              const QDate &today) const
{
    const QString month = prefix + today.toString(u"yyyyMM"_s);
    // Only well-formed numbers of this month count, so a number typed by hand in
    // another form cannot stop the numbering. Table and column come from the three
    // fixed pairs above.
    const QString sql = u"select max(%2) from %1 where %2 >= ? and %2 <= ? and length(%2) = 14 "
                        "and trim(substr(%2, 8), '0123456789') = ''"_s.arg(table, column);
    const QString greatest = m_db.scalar(sql, {month + u"0000000"_s, month + u"9999999"_s}).toString();
    const int counter = greatest.isEmpty() ? 1 : greatest.mid(9, 5).toInt() + 1;
    return prefix + today.toString(u"yyyyMMdd"_s) + u"%1"_s.arg(counter, 5, 10, QChar(u'0'));
}
