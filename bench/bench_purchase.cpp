// Saves a new 500-line purchase document through the editor's store, opens it and
// saves an edit of every line, against the bare statements for the same rows: the
// header and the lines inserted in one transaction, the lines read with their
// product's names, and the lines' stored values read and the changed one updated;
// each checked to leave (or read) the same rows. On the shop the environment names
// (every run rolled back, so the shop stays as it was), or on a fresh SQLite file.

#include "BenchSupport.h"
#include "Db.h"
#include "PurchaseStore.h"
#include "SchemaCreator.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int lineCount = 500;
// Runs of each side: a run takes a few milliseconds.
constexpr int runs = 15;

void fill(Db &db)
{
    Transaction tx(db);
    db.exec(u"insert into gysInfo (gysmc, zhje) values (?, 0)"_s, {u"供应商"_s});
    db.exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"仓库"_s});
    const int maker = db.insert(u"insert into cjInfo (cjmc, lx) values ('厂家', 1)"_s);
    const int series = db.insert(u"insert into xlInfo (xlmc, cjInfoId, xl) values ('系列', ?, 1)"_s, {maker});
    for (int p = 1; p <= 200; ++p)
        db.exec(u"insert into cpInfo (xcdm, pm, mz, xlID, xl) values (?, ?, 1.2, ?, 1)"_s,
                {u"C%1"_s.arg(p), u"型材%1"_s.arg(p), series});
    tx.commit();
}

// What a saved document left in its tables: the header's values and every line's.
Bench::Tally savedTally(const Db &db, int documentId)
{
    const Bench::Tally header = Bench::rowsTally(
        db, u"select rkbh, rksj, ckId, gysId, czr, zxzt, jszt, isth, yf, zzl from rkd_m where AutoID = ?"_s,
        {documentId});
    Bench::Tally lines = Bench::rowsTally(
        db, u"select cpId, lx, rksl, dj, sjzl, xccd, bz from rkd_c where rkdId = ? order by AutoID"_s, {documentId});
    lines.sum += header.sum;
    lines.texts += header.texts;
    lines.rows += header.rows;
    return lines;
}

// What an opened document shows of each line: its product, quantity, price, weight and
// length, and the product's code, name, series and maker.
Bench::Tally openedTally(const QList<QVariantList> &lines)
{
    Bench::Tally tally;
    for (const QVariantList &line : lines) {
        for (int c = 0; c < line.size(); ++c)
            tally.add(line.at(c), c);
        ++tally.rows;
    }
    return tally;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    try {
        if (const std::optional<DbConfig> shop = Bench::shopFromEnvironment()) {
            db = Db::open(*shop);
        } else {
            DbConfig config;
            config.file = dir.filePath(u"bench.db"_s);
            SchemaCreator::createFile(config, u"bench"_s);
            db = Db::open(config);
            fill(*db);
        }
        QList<int> products;
        QSqlQuery q = db->query(u"select AutoID from cpInfo where xl = 1 order by AutoID limit 200"_s);
        while (q.next())
            products << q.value(0).toInt();
        const int warehouse = db->scalar(u"select min(AutoID) from ckInfo"_s).toInt();
        const int supplier = db->scalar(u"select min(AutoID) from gysInfo"_s).toInt();

        PurchaseHeader header;
        header.rkbh = u"R2099123100001"_s;
        header.zxzt = u"未执行"_s;
        header.jszt = u"未结算"_s;
        header.czr = u"经理"_s;
        header.rksj = QDateTime(QDate(2099, 12, 31), QTime(9, 0));
        header.ckId = warehouse;
        header.gysId = supplier;
        DocumentLines lines;
        for (int l = 0; l < lineCount; ++l) {
            DocumentLine line;
            line.id = DocumentLine::NewLine;
            line.cpId = products.at(l % products.size());
            line.length = 6000;
            line.quantity = 2;
            line.price = 18.5;
            line.actualWeight = 14.4;
            lines.profiles << line;
        }

        PurchaseStore store(*db);
        double save = 1e18, open = 1e18, edit = 1e18;
        double bareSave = 1e18, bareOpen = 1e18, bareEdit = 1e18;
        Bench::Tally saved, opened, edited, bareSaved, bareOpened, bareEdited;
        // The program's runs and the floor's take turns, each rolled back so that every
        // run starts from the same database: a disturbance of the machine then falls on
        // both sides alike, and the best of many runs is each side's own cost.
        const auto programRun = [&] {
            Transaction outer(*db);
            int id = 0;
            save = std::min(save, Bench::bestMs(1, [&] { id = store.save(header, lines).headerId; }));
            saved = savedTally(*db, id);
            PurchaseDocument doc;
            open = std::min(open, Bench::bestMs(1, [&] { doc = store.load(id); }));
            QList<QVariantList> shown;
            for (const DocumentLine &line : std::as_const(doc.lines.profiles))
                shown.append({line.cpId, line.quantity, line.price, line.actualWeight, line.length, line.code,
                              line.name, line.series, line.maker});
            opened = openedTally(shown);
            for (DocumentLine &line : doc.lines.profiles)
                line.quantity = 3;
            edit = std::min(edit, Bench::bestMs(1, [&] { store.save(doc.header, doc.lines, doc.loaded); }));
            edited = savedTally(*db, id);
        };
        const auto floorRun = [&] {
            Transaction outer(*db);
            int id = 0;
            bareSave = std::min(bareSave, Bench::bestMs(1, [&] {
                Transaction tx(*db);
                id = db->insert(u"insert into rkd_m (rkbh, rksj, ckId, gysId, czr, zxzt, jszt, isth, yf, zzl) "
                                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                                {header.rkbh, header.rksj, warehouse, supplier, header.czr, header.zxzt, header.jszt,
                                 header.isth ? 1 : 0, header.yf, header.zzl});
                for (const DocumentLine &line : std::as_const(lines.profiles))
                    db->exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj, sjzl, xccd, bz) "
                             "values (?, ?, 1, ?, ?, ?, ?, ?)"_s,
                             {id, line.cpId, line.quantity, line.price, line.actualWeight, line.length, line.remark});
                tx.commit();
            }));
            bareSaved = savedTally(*db, id);
            QList<QVariantList> shown;
            bareOpen = std::min(bareOpen, Bench::bestMs(1, [&] {
                QSqlQuery lq = db->query(u"select c.AutoID, c.lx, c.cpId, c.rksl, c.dj, c.sjzl, c.xccd, c.bz, p.xcdm, "
                                         "p.pm, p.gg, p.ys, p.dw, p.bh, p.mz, x.xlmc, j.cjmc from rkd_c c "
                                         "left join cpInfo p on p.AutoID = c.cpId left join xlInfo x on x.AutoID = p.xlID "
                                         "left join cjInfo j on j.AutoID = x.cjInfoId where c.rkdId = ? order by c.AutoID"_s,
                                         {id});
                shown.clear();
                while (lq.next()) {
                    for (int c = 0; c < 17; ++c)
                        lq.value(c);
                    shown.append({lq.value(2), lq.value(3), lq.value(4), lq.value(5), lq.value(6), lq.value(8),
                                  lq.value(9), lq.value(15), lq.value(16)});
                }
            }));
            bareOpened = openedTally(shown);
            bareEdit = std::min(bareEdit, Bench::bestMs(1, [&] {
                // A save is handed the whole document: what it holds now is read to
                // learn which values changed, and only those are written.
                Transaction tx(*db);
                QList<int> lineIds;
                QSqlQuery stored =
                    db->query(u"select AutoID, cpId, rksl, bz, dj, xccd, sjzl from rkd_c where rkdId = ?"_s, {id});
                while (stored.next()) {
                    if (stored.value(2).toDouble() != 3)
                        lineIds << stored.value(0).toInt();
                    for (int c = 1; c < 7; ++c)
                        stored.value(c);
                }
                for (int lineId : std::as_const(lineIds))
                    db->exec(u"update rkd_c set rksl = ? where AutoID = ?"_s, {3, lineId});
                tx.commit();
            }));
            bareEdited = savedTally(*db, id);
        };
        for (int run = 0; run < runs; ++run) {
            programRun();
            floorRun();
        }
        Bench::compared(u"purchase editor: save a new 500-line document"_s, save, saved, bareSave, bareSaved);
        Bench::compared(u"purchase editor: open a 500-line document"_s, open, opened, bareOpen, bareOpened);
        Bench::compared(u"purchase editor: save an edit of 500 lines"_s, edit, edited, bareEdit, bareEdited);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
