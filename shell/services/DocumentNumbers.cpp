#include "DocumentNumbers.h"

#include "Db.h"
#include "VanishedRow.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

DocumentNumbers::DocumentNumbers(const Db &db)
    : m_db(db)
{
}

QString DocumentNumbers::NewPurchaseNo(const QDate &today) const
{
    return next(u"select rkbh from rkd_m where rkbh >= ? and rkbh <= ? order by rkbh desc"_s, u"R"_s, u"入库单"_s, today);
}

QString DocumentNumbers::NewSalesNo(const QDate &today) const
{
    return next(u"select xsbh from xsd_m where xsbh >= ? and xsbh <= ? order by xsbh desc"_s, u"X"_s, u"销售单"_s, today);
}

QString DocumentNumbers::NewTransferNo(const QDate &today) const
{
    return next(u"select dbdh from dbd_m where dbdh >= ? and dbdh <= ? order by dbdh desc"_s, u"D"_s, u"调拨单"_s, today);
}

QString DocumentNumbers::next(const QString &monthNumbersSql, const QString &prefix, const QString &noun,
                              const QDate &today) const
{
    const QString month = prefix + today.toString(u"yyyyMM"_s);
    // The greatest well-formed number of this month: a number typed by hand in
    // another form is passed over, so it cannot stop the numbering.
    static const QRegularExpression wellFormed(u"^[A-Z]\\d{13}$"_s);
    QSqlQuery q = m_db.query(monthNumbersSql, {month + u"0000000"_s, month + u"9999999"_s});
    int counter = 1;
    while (q.next()) {
        const QString number = q.value(0).toString();
        if (wellFormed.match(number).hasMatch()) {
            counter = number.mid(9, 5).toInt() + 1;
            break;
        }
    }
    // A sixth digit would make a number that is not well-formed, so the next one
    // would be given the same again.
    if (counter > 99999)
        throw RefusedWrite(u"本月的%1编号已用完,无法再新增%1!"_s.arg(noun));
    return prefix + today.toString(u"yyyyMMdd"_s) + u"%1"_s.arg(counter, 5, 10, QChar(u'0'));
}
