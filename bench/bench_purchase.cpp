// Times the purchase documents on a fresh SQLite database: loading a month of 5,000
// documents into the purchase list against the bare statement that reads the same
// rows (the ratio should stay at 2 or below), and opening and saving a 500-line
// document through the editor's store.

#include "Db.h"
#include "DocumentList.h"
#include "PurchaseStore.h"
#include "SchemaCreator.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

template<class F>
double bestMs(int runs, F &&work)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void fill(Db &db, int documents, const QDate &month)
{
    Transaction tx(db);
    for (int s = 1; s <= 50; ++s)
        db.exec(u"insert into gysInfo (gysmc, zhje) values (?, 0)"_s, {u"供应商%1"_s.arg(s)});
    for (int w = 1; w <= 5; ++w)
        db.exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"仓库%1"_s.arg(w)});
    const int maker = db.insert(u"insert into cjInfo (cjmc, lx) values ('厂家', 1)"_s);
    const int series = db.insert(u"insert into xlInfo (xlmc, cjInfoId, xl) values ('系列', ?, 1)"_s, {maker});
    for (int p = 1; p <= 200; ++p)
        db.exec(u"insert into cpInfo (xcdm, pm, mz, xlID, xl) values (?, ?, 1.2, ?, 1)"_s,
                {u"C%1"_s.arg(p), u"型材%1"_s.arg(p), series});
    for (int d = 0; d < documents; ++d) {
        const QDateTime time(month.addDays(d % month.daysInMonth()), QTime(8, 0).addSecs(d));
        const int id = db.insert(u"insert into rkd_m (rkbh, rksj, ckId, gysId, czr, zxzt, jszt, isth) "
                                 "values (?, ?, ?, ?, '经理', '未执行', '未结算', ?)"_s,
                                 {u"R%1%2"_s.arg(month.toString(u"yyyyMMdd"_s)).arg(d + 1, 5, 10, QChar(u'0')), time,
                                  d % 5 + 1, d % 50 + 1, d % 20 == 0 ? 1 : 0});
        for (int l = 0; l < 3; ++l)
            db.exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj, sjzl, xccd) values (?, ?, 1, 2, 18.5, 14.4, 6000)"_s,
                    {id, (d + l) % 200 + 1});
    }
    tx.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    DbConfig config;
    config.file = dir.filePath(u"bench.db"_s);
    std::unique_ptr<Db> db;
    const QDate month(2026, 3, 1);
    try {
        SchemaCreator::createFile(config, u"bench"_s);
        db = Db::open(config);
        fill(*db, 5000, month);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }

    DocumentListFilter filter = DocumentListFilter::defaultFor(DocumentKind::Purchase, month);
    int rows = 0;
    const double list = bestMs(5, [&] { rows = DocumentList(*db, DocumentKind::Purchase).load(filter).rowCount(); });
    const DayRange range = DayRange::of(month, month.addMonths(1).addDays(-1));
    const double bare = bestMs(5, [&] {
        QSqlQuery q = db->query(u"select AutoID, rkbh, rksj, gysId, ckId, zxzt, czr, isth from rkd_m "
                                "where zxzt = '未执行' and rksj >= ? and rksj < ? order by rksj desc"_s,
                                {range.begin, range.end});
        while (q.next()) {
            for (int c = 0; c < 8; ++c)
                q.value(c);
        }
    });
    // The same statement with the names joined, read without building the list's table.
    const double joined = bestMs(5, [&] {
        QSqlQuery q = db->query(u"select m.AutoID, m.rkbh, m.rksj, g.gysmc, c.ckmc, m.zxzt, m.czr, m.isth from rkd_m m "
                                "left join gysInfo g on g.AutoID = m.gysId left join ckInfo c on c.AutoID = m.ckId "
                                "where m.zxzt = '未执行' and m.rksj >= ? and m.rksj < ? order by m.rksj desc"_s,
                                {range.begin, range.end});
        while (q.next()) {
            for (int c = 0; c < 8; ++c)
                q.value(c);
        }
    });
    std::printf("purchase list, %d documents: %.1f ms; bare statement %.1f ms; ratio %.2f (goal <= 2); "
                "bare statement with the names joined %.1f ms; ratio %.2f\n",
                rows, list, bare, list / bare, joined, list / joined);

    PurchaseHeader header;
    header.rkbh = u"R2026033100001"_s;
    header.zxzt = u"未执行"_s;
    header.rksj = QDateTime(QDate(2026, 3, 31), QTime(9, 0));
    header.ckId = 1;
    header.gysId = 1;
    DocumentLines lines;
    for (int l = 0; l < 500; ++l) {
        DocumentLine line;
        line.id = DocumentLine::NewLine;
        line.cpId = l % 200 + 1;
        line.length = 6000;
        line.quantity = 2;
        line.price = 18.5;
        line.actualWeight = 14.4;
        lines.profiles << line;
    }
    PurchaseStore store(*db);
    int id = 0;
    QElapsedTimer timer;
    timer.start();
    id = store.save(header, lines).headerId;
    const double firstSave = timer.nsecsElapsed() / 1e6;
    PurchaseDocument doc;
    const double open = bestMs(5, [&] { doc = store.load(id); });
    for (DocumentLine &line : doc.lines.profiles)
        line.quantity = 3;
    const double resave = bestMs(5, [&] { store.save(doc.header, doc.lines); });
    std::printf("500-line document: new save %.1f ms; open %.1f ms (%lld lines); save of an edit %.1f ms\n", firstSave,
                open, static_cast<long long>(doc.lines.profiles.size()), resave);
    return 0;
}
