/*
 * Turns a query record into a ProductRow: every column is kept under its own name in columns, and
 * the named fields are filled by a case-insensitive lookup. A column the record lacks gives an
 * empty QVariant, hence 0 or an empty string.
 */
#include "Choosers.h"

#include <QSqlField>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

ProductRow ProductRow::fromRecord(const QSqlRecord &record)
{
    ProductRow row;
    for (int i = 0; i < record.count(); ++i)
        row.columns.insert(record.fieldName(i), record.value(i));
    // Column names are matched without regard to case, as the engines do.
    auto value = [&record](const QString &name) {
        for (int i = 0; i < record.count(); ++i) {
            // When two column names differ only in case, the first one wins.
            if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
                return record.value(i);
        }
        return QVariant();
    };
    row.AutoID = value(u"AutoID"_s).toInt();
    row.xcdm = value(u"xcdm"_s).toString();
    row.pm = value(u"pm"_s).toString();
    row.gg = value(u"gg"_s).toString();
    row.ys = value(u"ys"_s).toString();
    row.dw = value(u"dw"_s).toString();
    row.bh = value(u"bh"_s).toString();
    row.mz = value(u"mz"_s).toDouble();
    row.xlID = value(u"xlID"_s).toInt();
    return row;
}
