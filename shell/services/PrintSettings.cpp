/*
 * Reads every PrintSet row into a DataTable whose columns carry the template field names, each
 * taking the stored column at the same position.
 */
#include "PrintSettings.h"

#include "DataTable.h"
#include "Db.h"

using namespace Qt::StringLiterals;

DataTable OpenPrintSettings(const Db &db)
{
    DataTable settings({u"入库单据标题"_s, u"销售单据标题"_s, u"单据广告语"_s, u"公司销售电话"_s, u"公司账户信息"_s});
    QSqlQuery q = db.query(u"select rkdjbt, xsdjbt, djggy, gsxsdh, gszhxx from PrintSet order by AutoID"_s);
    while (q.next())
        settings.appendRow({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)});
    return settings;
}
