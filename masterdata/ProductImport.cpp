#include "ProductImport.h"

#include "Db.h"
#include "Money.h"
#include "Progress.h"
#include "Transaction.h"
#include "WorkbookReader.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The largest retail price numeric(18,4) holds.
constexpr double maxPrice = 1e14;

double numberOrZero(const WorkbookReader &sheet, int row, int column)
{
    return sheet.number(row, column).value_or(0);
}

} // namespace

QList<ImportedProduct> ProductImport::readRows(const WorkbookReader &sheet, const ProductImportLayout &layout,
                                              QString *error)
{
    QList<ImportedProduct> products;
    const auto refuse = [&](int row, const QString &field, double value) {
        if (error)
            *error = u"第%1行：%2 %3 超出范围"_s.arg(row).arg(field, WorkbookReader::numberText(value));
        return QList<ImportedProduct>();
    };
    for (int row = layout.firstRow; row >= 1; ++row) {
        const QString name = sheet.text(row, layout.pm).trimmed();
        if (name.isEmpty())
            break;
        ImportedProduct p;
        p.row = row;
        p.xcdm = sheet.text(row, layout.xcdm).trimmed();
        p.pm = name;
        p.gg = sheet.text(row, layout.gg).trimmed();
        p.bh = sheet.text(row, layout.bh).trimmed();
        p.ys = sheet.text(row, layout.ys).trimmed();
        p.bzfs = sheet.text(row, layout.bzfs).trimmed();
        p.dw = sheet.text(row, layout.dw).trimmed();
        p.dbzzs = numberOrZero(sheet, row, layout.dbzzs);
        p.mz = numberOrZero(sheet, row, layout.mz);
        p.lsdj = numberOrZero(sheet, row, layout.lsdj);
        if (std::fabs(p.lsdj) >= maxPrice)
            return refuse(row, u"零售单价"_s, p.lsdj);
        // The limits are whole numbers; a fraction is cut off as the database did.
        const double upper = std::trunc(numberOrZero(sheet, row, layout.MaxSL));
        const double lower = std::trunc(numberOrZero(sheet, row, layout.MinSL));
        constexpr double intMax = std::numeric_limits<int>::max();
        constexpr double intMin = std::numeric_limits<int>::min();
        if (upper > intMax || upper < intMin)
            return refuse(row, u"库存上限"_s, upper);
        if (lower > intMax || lower < intMin)
            return refuse(row, u"库存下限"_s, lower);
        p.MaxSL = qint64(upper);
        p.MinSL = qint64(lower);
        products << p;
    }
    if (error)
        error->clear();
    return products;
}

void ProductImport::insert(Db &db, const QList<ImportedProduct> &products, int seriesId, int kind, Progress &progress)
{
    const QString sql = u"insert into cpInfo (xcdm, pm, gg, bh, ys, bzfs, dw, kcdw, bzdw, dbzzs, mz, xlID, xl, "
                        "kcsl, MaxSL, MinSL, lsdj) values (?, ?, ?, ?, ?, ?, ?, '', '', ?, ?, ?, ?, 0, ?, ?, ?)"_s;
    Transaction tx(db);
    for (qsizetype i = 0; i < products.size(); ++i) {
        const ImportedProduct &p = products.at(i);
        progress.UpdateMessage(u"导入产品信息...[%1]"_s.arg(i + 1));
        try {
            db.exec(sql, {p.xcdm, p.pm, p.gg, p.bh, p.ys, p.bzfs, p.dw, p.dbzzs, p.mz, seriesId, kind,
                          int(p.MaxSL), int(p.MinSL), Money::round(p.lsdj)});
        } catch (const DbError &e) {
            throw DbError(u"第%1行导入失败：%2"_s.arg(p.row).arg(e.text()));
        }
    }
    tx.commit();
}
