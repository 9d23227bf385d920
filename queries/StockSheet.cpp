#include "StockSheet.h"

#include "DataTable.h"
#include "Db.h"

using namespace Qt::StringLiterals;

namespace StockSheet {

QString exportRows(const QString &, bool, bool, const DataTable &)
{
    return u"库存导出尚未实现"_s;
}

StockImportResult importRows(Db &, const StockImportParams &)
{
    return {u"库存导入尚未实现"_s, 0};
}

}
