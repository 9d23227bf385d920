#include "ExecuteDocument.h"

#include "AppContext.h"
#include "Db.h"
#include "DocumentTotals.h"
#include "Messages.h"
#include "Money.h"
#include "StockPosting.h"
#include "Transaction.h"
#include "VanishedRow.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

const QString executedState = u"已执行"_s;
const QString pendingState = u"未执行"_s;

struct KindTexts
{
    QString header;      // header table
    QString right;       // empty: no right is asked
    QString refusal;
    QString question;
    QString success;
    QString noun;
};

KindTexts textsOf(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Purchase:
        return {u"rkd_m"_s, u"执行采购订单"_s,
                u"入库单[%1]已执行,无法再次进行执行入库操作!"_s,
                u"执行入库后无法再进行修改,库存将会改变,您确定要对入库单[%1]进行入库操作吗?"_s,
                u"入库单[%1]执行入库成功!"_s, u"入库单"_s};
    case DocumentKind::Sales:
        return {u"xsd_m"_s, u"执行销售单"_s,
                u"销售单[%1]已执行,无法再次进行执行销售操作!"_s,
                u"执行销售出库后无法再进行修改,库存将会改变,您确定要对销售单[%1]进行出库操作吗?"_s,
                u"销售单[%1]执行出库成功!"_s, u"销售单"_s};
    case DocumentKind::Transfer:
        break;
    }
    return {u"dbd_m"_s, QString(),
            u"调拨单[%1]已执行,无法再次进行执行调拨操作!"_s,
            u"执行调拨后无法再进行修改,库存将会改变,您确定要对调拨单[%1]进行入库操作吗?"_s,
            u"调拨单[%1]执行调拨成功!"_s, u"调拨单"_s};
}

} // namespace

struct ExecuteDocument::Header
{
    bool found = false;
    QString number;
    QString state;
    bool isReturn = false;
    int partyId = 0;        // supplier or customer
    int warehouseId = 0;    // the transfer's destination
    int sourceId = 0;       // the transfer's source
    double rate = 0;
    double freight = 0;
};

struct ExecuteDocument::Line
{
    int productId = 0;
    int kind = 0;           // lx
    double quantity = 0;
    double price = 0;
    double weight = 0;      // sjzl
    double barLength = 0;   // xccd
    double soldLength = 0;  // xscd
    double lossRate = 0;
    double metreWeight = 0; // cpInfo.mz
    bool hardwareProduct = false;

    LineValues values() const { return {kind, price, quantity, weight, lossRate}; }
};

ExecuteDocument::ExecuteDocument(AppContext &app)
    : m_app(app)
{
}

bool ExecuteDocument::execute(DocumentKind kind, int documentId, const std::function<void()> &refresh)
{
    Messages &messages = m_app.messages();
    const KindTexts texts = textsOf(kind);
    QString number;
    try {
        if (!texts.right.isEmpty() && !m_app.HasPermission(texts.right)) {
            messages.warn(u"您没有此权限,请联系管理员"_s);
            return false;
        }
        if (documentId <= 0) {
            messages.warn(u"请选择一条记录!"_s);
            return false;
        }
        const Header header = readHeader(kind, documentId);
        if (!header.found)
            throw VanishedRow(texts.noun);
        number = header.number;
        if (header.state == executedState) {
            messages.warn(texts.refusal.arg(header.number));
            return false;
        }
        if (!messages.ask(texts.question.arg(header.number)))
            return false;

        // No box is shown while the transaction holds its locks.
        switch (run(kind, documentId)) {
        case Outcome::Executed:
            break;
        case Outcome::AlreadyExecuted:
            messages.warn(texts.refusal.arg(header.number));
            return false;
        case Outcome::Missing:
            throw VanishedRow(texts.noun, header.number);
        case Outcome::NoPointsRule:
            messages.warn(u"会员积分规则未设置或无法读取,请先在会员积分设置中设置后再执行销售单!"_s);
            return false;
        }
    } catch (const DbError &e) {
        showFailure(messages, e);
        return false;
    }
    try {
        if (refresh)
            refresh();
    } catch (const DbError &e) {
        // The execution is committed; only the refresh failed.
        messages.error(e.text());
        return true;
    }
    messages.info(texts.success.arg(number));
    return true;
}

ExecuteDocument::Header ExecuteDocument::readHeader(DocumentKind kind, int documentId) const
{
    QString sql;
    switch (kind) {
    case DocumentKind::Purchase:
        sql = u"select rkbh, zxzt, isth, gysId, ckId, 0, 0, 0 from rkd_m where AutoID = ?"_s;
        break;
    case DocumentKind::Sales:
        sql = u"select xsbh, zxzt, isth, khId, ckId, 0, bzshl, yf from xsd_m where AutoID = ?"_s;
        break;
    case DocumentKind::Transfer:
        sql = u"select dbdh, zxzt, 0, 0, drckId, dcckId, 0, 0 from dbd_m where AutoID = ?"_s;
        break;
    }
    Header header;
    QSqlQuery q = m_app.db().query(sql, {documentId});
    if (!q.next())
        return header;
    header.found = true;
    header.number = q.value(0).toString();
    header.state = q.value(1).toString();
    header.isReturn = q.value(2).toInt() == 1;
    header.partyId = q.value(3).toInt();
    header.warehouseId = q.value(4).toInt();
    header.sourceId = q.value(5).toInt();
    header.rate = q.value(6).toDouble();
    header.freight = q.value(7).toDouble();
    return header;
}

QList<ExecuteDocument::Line> ExecuteDocument::readLines(DocumentKind kind, int documentId) const
{
    // A line whose product is gone drops out of the join and moves nothing.
    QString sql;
    switch (kind) {
    case DocumentKind::Purchase:
        sql = u"select c.cpId, c.lx, c.rksl, c.dj, c.sjzl, c.xccd, 0, 0, p.mz, p.xl "
              "from rkd_c c join cpInfo p on p.AutoID = c.cpId where c.rkdId = ? order by c.AutoID"_s;
        break;
    case DocumentKind::Sales:
        sql = u"select c.cpId, c.lx, c.xssl, c.dj, c.sjzl, c.xccd, c.xscd, c.bzshl, p.mz, p.xl "
              "from xsd_c c join cpInfo p on p.AutoID = c.cpId where c.xsdId = ? order by c.AutoID"_s;
        break;
    case DocumentKind::Transfer:
        sql = u"select c.cpId, c.lx, c.sl, 0, 0, c.xccd, 0, 0, p.mz, p.xl "
              "from dbd_c c join cpInfo p on p.AutoID = c.cpId where c.dbdId = ? order by c.AutoID"_s;
        break;
    }
    QList<Line> lines;
    QSqlQuery q = m_app.db().query(sql, {documentId});
    while (q.next()) {
        Line line;
        line.productId = q.value(0).toInt();
        line.kind = q.value(1).toInt();
        line.quantity = q.value(2).toDouble();
        line.price = q.value(3).toDouble();
        line.weight = q.value(4).toDouble();
        line.barLength = q.value(5).toDouble();
        line.soldLength = q.value(6).toDouble();
        line.lossRate = q.value(7).toDouble();
        line.metreWeight = q.value(8).toDouble();
        line.hardwareProduct = q.value(9).toInt() == 2;
        lines << line;
    }
    return lines;
}

ExecuteDocument::Outcome ExecuteDocument::run(DocumentKind kind, int documentId)
{
    Db &db = m_app.db();
    const KindTexts texts = textsOf(kind);
    Transaction tx(db);
    const Header header = readHeader(kind, documentId);
    if (!header.found)
        return Outcome::Missing;
    const QList<Line> lines = readLines(kind, documentId);
    if (kind == DocumentKind::Sales && !lines.isEmpty() && !m_app.pointsRule().kgPerPoint)
        return Outcome::NoPointsRule;
    // Another workstation may have executed it since the list was loaded.
    if (db.exec(u"update %1 set zxzt = ? where AutoID = ? and zxzt = ?"_s.arg(texts.header),
                {executedState, documentId, pendingState})
        == 0)
        return Outcome::AlreadyExecuted;
    switch (kind) {
    case DocumentKind::Purchase:
        postPurchase(header, lines);
        break;
    case DocumentKind::Sales:
        postSale(header, lines);
        break;
    case DocumentKind::Transfer:
        postTransfer(header, lines);
        break;
    }
    tx.commit();
    return Outcome::Executed;
}

void ExecuteDocument::postPurchase(const Header &header, const QList<Line> &lines)
{
    if (lines.isEmpty())
        return;
    const Db &db = m_app.db();
    const int warehouse = header.warehouseId;
    const bool isReturn = header.isReturn;
    StockPosting stock(db);
    QList<QPair<int, int>> keys;
    for (const Line &line : lines)
        keys.append({line.productId, warehouse});
    stock.load(keys);

    QList<LineValues> values;
    for (const Line &line : lines) {
        values << line.values();
        if (line.kind == 1) {
            const StockKey key{line.productId, warehouse, line.barLength};
            StockRow *row = stock.find(key);
            if (!row)
                row = &stock.addProfile(key, line.metreWeight);
            if (isReturn)
                row->move(-line.quantity, -line.weight, -line.price * line.weight);
            else
                row->receive(true, line.quantity, line.weight, line.price);
        } else {
            // Hardware is stocked without a length, so any row of the product in the warehouse is its row.
            StockRow *row = stock.findAnyLength(line.productId, warehouse);
            if (!row)
                row = &stock.add({line.productId, warehouse, 0});
            if (isReturn)
                row->move(-line.quantity, 0, -line.price * line.quantity);
            else
                row->receive(false, line.quantity, 0, line.price);
        }
    }
    stock.write();
    const double total = DocumentTotals::purchaseTotal(values);
    db.exec(u"update gysInfo set zhje = coalesce(zhje, 0) + ? where AutoID = ?"_s,
            {Money::round(isReturn ? -total : total), header.partyId});
}

void ExecuteDocument::postSale(const Header &header, const QList<Line> &lines)
{
    if (lines.isEmpty())
        return;
    const Db &db = m_app.db();
    const int warehouse = header.warehouseId;
    // Stock leaves on a sale and comes back on a return.
    const double sign = header.isReturn ? 1 : -1;
    const double kgPerPoint = m_app.pointsRule().kgPerPoint.value_or(0);
    StockPosting stock(db);
    QList<QPair<int, int>> keys;
    for (const Line &line : lines)
        keys.append({line.productId, warehouse});
    stock.load(keys);

    QList<LineValues> values;
    double points = 0;
    for (const Line &line : lines) {
        values << line.values();
        const StockKey key{line.productId, warehouse, line.barLength};
        if (StockRow *row = stock.find(key)) {
            if (line.hardwareProduct) {
                const double unit = row->unitValue(false);
                if (header.isReturn) {
                    // Into a row without pieces the goods come back at the line's price.
                    row->receive(false, line.quantity, 0, row->quantity == 0 ? line.price : unit);
                } else {
                    const bool empty = row->quantity == 0;
                    row->move(-line.quantity, 0, -unit * line.quantity);
                    if (empty)
                        row->value = 0;
                }
            } else {
                const double unit = row->unitValue(true);
                // The bars leave whole; what is left after the cut comes back as pieces
                // of the remaining length, with their own weight and value.
                const double remainderLength = line.barLength - line.soldLength;
                const bool cut = remainderLength != 0;
                const double remainderWeight =
                    cut ? line.quantity * StockPosting::pieceWeight(line.metreWeight, remainderLength) : 0;
                const double barsWeight = line.weight + remainderWeight;
                StockRow *remainder = nullptr;
                if (cut) {
                    const StockKey remainderKey{line.productId, warehouse, remainderLength};
                    remainder = stock.find(remainderKey);
                    if (!remainder)
                        remainder = &stock.addProfile(remainderKey, line.metreWeight);
                }
                if (header.isReturn) {
                    row->receive(true, line.quantity, barsWeight, unit);
                    if (remainder)
                        remainder->move(-line.quantity, -remainderWeight, -unit * remainderWeight);
                } else {
                    row->move(-line.quantity, -barsWeight, -unit * barsWeight);
                    if (remainder)
                        remainder->receive(true, line.quantity, remainderWeight, unit);
                }
            }
        } else if (line.hardwareProduct) {
            StockRow &added = stock.add({line.productId, warehouse, 0});
            added.quantity = sign * line.quantity;
            added.weight = 0;
            added.pieceWeight = 0;
            added.area = 0;
        } else {
            StockRow &added = stock.addProfile(key, line.metreWeight);
            added.quantity = sign * line.quantity;
            added.weight = added.pieceWeightOr0() * added.quantity;
            added.area = 0;
        }
        if (kgPerPoint != 0)
            points += line.weight / kgPerPoint;
    }
    stock.write();
    const double total = DocumentTotals::salesTotal(values, header.rate, header.freight);
    // Points are collected like the balance is paid off: a sale earns them, a return takes them back.
    db.exec(u"update KeHuInfo set zhje = coalesce(zhje, 0) + ?, jf = coalesce(jf, 0) + ? where AutoID = ?"_s,
            {Money::round(sign * total), -sign * points, header.partyId});
}

void ExecuteDocument::postTransfer(const Header &header, const QList<Line> &lines)
{
    if (lines.isEmpty())
        return;
    const int destination = header.warehouseId;
    const int source = header.sourceId;
    StockPosting stock(m_app.db());
    QList<QPair<int, int>> keys;
    for (const Line &line : lines)
        keys << QPair<int, int>{line.productId, destination} << QPair<int, int>{line.productId, source};
    stock.load(keys);

    // The value travels with the goods at the source's unit value before the transfer.
    QList<double> moved;
    QList<double> unitPrices;
    for (const Line &line : lines) {
        const StockRow *from = stock.find({line.productId, source, line.barLength});
        const bool profile = !line.hardwareProduct;
        double unit = 0;
        if (from && from->quantity != 0)
            unit = from->unitValue(profile);
        unitPrices << unit;
        moved << (profile ? unit * line.quantity * (from ? from->pieceWeightOr0() : 0) : unit * line.quantity);
    }
    const auto pass = [&](int warehouse, double sign) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const Line &line = lines.at(i);
            const StockKey key{line.productId, warehouse, line.barLength};
            if (StockRow *row = stock.find(key)) {
                const bool profile = !line.hardwareProduct;
                const double before = row->measure(profile);
                row->quantity += sign * line.quantity;
                row->weight = row->quantity * row->pieceWeightOr0();
                if (sign > 0)
                    row->value = StockValue::afterReceipt(before, row->value, row->measure(profile), moved.at(i),
                                                          unitPrices.at(i));
                else
                    row->value -= moved.at(i);
            } else {
                StockRow &added = stock.addProfile(key, line.metreWeight);
                added.quantity = sign * line.quantity;
                added.weight = added.quantity * added.pieceWeightOr0();
                added.value = sign * moved.at(i);
            }
        }
    };
    pass(destination, 1);
    pass(source, -1);
    stock.write();
}
