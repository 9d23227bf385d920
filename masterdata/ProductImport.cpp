/*
 * Reads product rows from a worksheet into ImportedProduct values and appends them to cpInfo under
 * one series. readRows checks each row's texts against their cpInfo column limits and its number
 * cells for plain, in-range numbers, and stops at the first bad cell with an empty list and the
 * error text. insert checks the texts again, takes a key-share lock on the series, then writes the
 * products in multi-row statements of up to 500, each inside a savepoint. When a statement fails,
 * its rows are retried one by one to name the sheet row the database refused; table statistics are
 * refreshed before the commit.
 */
#include "ProductImport.h"

#include "Db.h"
#include "Money.h"
#include "NumberInput.h"
#include "Progress.h"
#include "RowLocks.h"
#include "TextLimits.h"
#include "Transaction.h"
#include "VanishedRow.h"
#include "WorkbookReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The largest retail price numeric(18,4) holds.
constexpr double maxPrice = 1e14;

// A number column to read: its label for messages, its sheet column, and the variable the value
// read is stored in.
struct NumberCell
{
    const char *name;
    int column;
    double *value;
};

} // namespace

QList<ImportedProduct> ProductImport::readRows(const WorkbookReader &sheet, const ProductImportLayout &layout,
                                              QString *error)
{
    QList<ImportedProduct> products;
    // Writes the out-of-range message naming the row, column, label and shown cell value, and
    // gives the empty list every failed read returns.
    const auto refuse = [&](int row, const NumberCell &cell) {
        if (error)
            *error = NumberInput::refusal(NumberInput::cellName(row, cell.column, QString::fromUtf8(cell.name)),
                                          NumberInput::cellValue(sheet.cell(row, cell.column)),
                                          NumberInput::Reading::Kind::OutOfRange);
        return QList<ImportedProduct>();
    };
    // A firstRow below 1 reads nothing; otherwise a row whose trimmed name is empty ends the
    // sheet, even when rows below it hold data.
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
        // The texts are bound by reference to p's fields just filled, each with its cpInfo column,
        // so a field longer than that column refuses the whole sheet.
        const struct
        {
            const char *name;
            int column;
            const QString &text;
            const char16_t *target;
        } texts[] = {{"代码", layout.xcdm, p.xcdm, u"xcdm"}, {"名称", layout.pm, p.pm, u"pm"},
                     {"规格", layout.gg, p.gg, u"gg"},       {"壁厚", layout.bh, p.bh, u"bh"},
                     {"颜色", layout.ys, p.ys, u"ys"},       {"包装方式", layout.bzfs, p.bzfs, u"bzfs"},
                     {"单位", layout.dw, p.dw, u"dw"}};
        for (const auto &t : texts) {
            const int limit = TextLimits::forColumn(u"cpInfo", t.target);
            if (t.text.size() > limit) {
                if (error)
                    *error = TextLimits::tooLong(
                        u"第%1行第%2列(%3)"_s.arg(row).arg(t.column).arg(QString::fromUtf8(t.name)), limit);
                return {};
            }
        }
        // The limits are read as doubles first, so they can be cut and range-checked before being
        // narrowed to integers.
        double upper = 0;
        double lower = 0;
        const NumberCell cells[] = {{"单包支数", layout.dbzzs, &p.dbzzs}, {"米重", layout.mz, &p.mz},
                                    {"库存上限", layout.MaxSL, &upper},   {"库存下限", layout.MinSL, &lower},
                                    {"零售单价", layout.lsdj, &p.lsdj}};
        for (const NumberCell &cell : cells) {
            // An empty cell counts as 0; "1,000", "20元" or NaN is refused, not read as 0.
            QString refusal;
            const std::optional<double> value =
                NumberInput::cell(sheet, row, cell.column, QString::fromUtf8(cell.name), &refusal);
            if (!value) {
                if (error)
                    *error = refusal;
                return {};
            }
            *cell.value = *value;
        }
        // cells[4] is the retail price: 1e14 or -1e14 is refused, 99999999999999 passes.
        if (std::fabs(p.lsdj) >= maxPrice)
            return refuse(row, cells[4]);
        // The limits are whole numbers; a fraction is cut off as the database did.
        upper = std::trunc(upper);
        lower = std::trunc(lower);
        // The cut comes before the check: 2147483647.9 becomes 2147483647 and passes, 3e9 is
        // refused, -2.5 becomes -2.
        constexpr double intMax = std::numeric_limits<int>::max();
        constexpr double intMin = std::numeric_limits<int>::min();
        if (upper > intMax || upper < intMin)
            return refuse(row, cells[2]);
        if (lower > intMax || lower < intMin)
            return refuse(row, cells[3]);
        // Within int range by the checks above, so the int() in insert loses nothing.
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
    // Every product is checked before the transaction opens, so a text too long throws DbError
    // naming its sheet row and nothing has been written.
    for (const ImportedProduct &p : products) {
        try {
            TextLimits::requireFits(u"cpInfo", {{u"xcdm", p.xcdm}, {u"pm", p.pm}, {u"gg", p.gg}, {u"bh", p.bh},
                                                {u"ys", p.ys}, {u"bzfs", p.bzfs}, {u"dw", p.dw}});
        } catch (const DbError &e) {
            throw DbError(u"第%1行导入失败：%2"_s.arg(p.row).arg(e.text()));
        }
    }
    // Many rows a statement: on a server, one round trip each would cost more than the rest.
    constexpr qsizetype rowsPerStatement = 500;
    const QString columns = u"insert into cpInfo (xcdm, pm, gg, bh, ys, bzfs, dw, kcdw, bzdw, dbzzs, mz, xlID, xl, "
                            "kcsl, MaxSL, MinSL, lsdj) values "_s;
    // kcdw and bzdw are written empty and kcsl as 0; the 14 placeholders match the 14 values
    // pushed for each product below.
    const QString row = u"(?, ?, ?, ?, ?, ?, ?, '', '', ?, ?, ?, ?, 0, ?, ?, ?)"_s;
    Transaction tx(db);
    // The products are written under their series' lock: a delete of the series on
    // another workstation waits for them, or went first and nothing is written.
    if (!RowLocks::lockOne(db, u"xlInfo"_s, seriesId, RowLocks::Mode::KeyShare))
        throw VanishedRow(u"系列"_s);
    // For 1203 products the statements hold 500, 500 and 203 rows, and end is 500, 1000 and 1203.
    for (qsizetype start = 0; start < products.size(); start += rowsPerStatement) {
        const qsizetype end = std::min(start + rowsPerStatement, products.size());
        QVariantList params;
        params.reserve((end - start) * 14);
        for (qsizetype i = start; i < end; ++i) {
            const ImportedProduct &p = products.at(i);
            params << p.xcdm << p.pm << p.gg << p.bh << p.ys << p.bzfs << p.dw << p.dbzzs << p.mz << seriesId << kind
                   << int(p.MaxSL) << int(p.MinSL) << Money::round(p.lsdj);
        }
        // Shows the count through the end of this statement before it is sent.
        progress.UpdateMessage(u"导入产品信息...[%1]"_s.arg(end));
        const auto failed = [&](qsizetype i, const DbError &e) {
            return DbError(u"第%1行导入失败：%2"_s.arg(products.at(i).row).arg(e.text()));
        };
        try {
            // The savepoint lets the transaction go on after a refused statement, so the rows can
            // be tried again singly.
            db.exec(u"savepoint product_rows"_s);
            // One row group plus end - start - 1 more: 203 rows give the first group and 202 times
            // ", (…)".
            db.exec(columns + row + (u", "_s + row).repeated(end - start - 1), params);
            db.exec(u"release savepoint product_rows"_s);
        } catch (const DbError &e) {
            // The rows of the statement once more one by one, to say which the database refused.
            try {
                // If even the rollback fails, the error is laid on the statement's first row.
                db.exec(u"rollback to savepoint product_rows"_s);
            } catch (const DbError &) {
                throw failed(start, e);
            }
            for (qsizetype i = start; i < end; ++i) {
                try {
                    // Row i's 14 values begin at (i - start) * 14 in params: row start + 2 takes
                    // params 28 to 41.
                    db.exec(columns + row, params.mid((i - start) * 14, 14));
                } catch (const DbError &single) {
                    throw failed(i, single);
                }
            }
            // Every row went in alone, so the statement's error is laid on its first row; the
            // throw leaves tx uncommitted.
            throw failed(start, e);
        }
    }
    // Inside the transaction: its write lock is held already, so nothing waits.
    db.analyze(u"cpInfo"_s, {u"AutoID"_s, u"xlID"_s, u"xl"_s, u"xcdm"_s});
    tx.commit();
}
