// libQuorvel.so loaded as an outside host loads it, its window driven by object names.
#include "Quorvel.h"

#include "Db.h"
#include "TestDb.h"
#include "TestFiles.h"
#include "XlsxSheet.h"
#include "XlsxWriter.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <dlfcn.h>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using StartFrmFn = int (*)(const char *, const char *);

// One sheet row; an id "#1" stands for the first product of the fixture, written as a
// number cell like the ids of a real sheet.
struct SheetRow
{
    // The sheet row number as a spreadsheet shows it, starting at 1; writeSheet writes it at index
    // row - 1.
    int row;
    // #1 or #2 writes that fixture product's AutoID as a number. An empty id leaves the cell
    // blank, and any other text is written as text.
    QString id;
    // Goes to column O under the header kcsl; weight goes to column L under mz.
    QString count;
    QString weight;
};

// One kcInfo row, as compared after each import.
struct Stock
{
    int product;   // 1 or 2: the fixture's products
    double xccd, sl, zzl, dgzl, je;
};

// Compares the numbers within 1e-9, so computed values such as 16 × 2.52 = 40.32 match the
// literal; QCOMPARE on a QList<Stock> uses it.
bool operator==(const Stock &a, const Stock &b)
{
    const auto same = [](double x, double y) { return qAbs(x - y) < 1e-9; };
    return a.product == b.product && same(a.xccd, b.xccd) && same(a.sl, b.sl) && same(a.zzl, b.zzl)
           && same(a.dgzl, b.dgzl) && same(a.je, b.je);
}

// QTest prints a failing Stock through this overload and frees the returned string, so it must be
// a heap copy made by qstrdup.
char *toString(const Stock &s)
{
    return qstrdup(u"(product %1, xccd %2, sl %3, zzl %4, dgzl %5, je %6)"_s.arg(s.product).arg(s.xccd).arg(s.sl)
                       .arg(s.zzl).arg(s.dgzl).arg(s.je).toUtf8().constData());
}

QString connectionString(const DbConfig &c)
{
    // SQLite is named by its file, quoted. Any other engine is written as PostgreSQL with
    // host,port, user, quoted password and database.
    if (c.engine == Engine::SQLite)
        return u"Provider=SQLite;Data Source=\"%1\";"_s.arg(c.file);
    return u"Provider=PostgreSQL;Data Source=%1,%2;User ID=%3;Password='%4';Initial Catalog=%5;"_s
        .arg(c.host).arg(c.port).arg(c.user, c.password, c.database);
}

struct Fixture
{
    // On PostgreSQL a database of its own, which a connection string can name.
    TestDb t{TestDb::Layout::Current, true};
    // The AutoIDs of the two cpInfo rows; #1 and #2 and Stock::product refer to them.
    int products[2] = {};
    int warehouse = 0;

    Fixture()
    {
        // Metre weights are 0.42 and 1.1, and every stock row goes into the single warehouse.
        products[0] = t.db().insert(u"insert into cpInfo (pm, mz) values (?, ?)"_s, {u"窗框"_s, 0.42});
        products[1] = t.db().insert(u"insert into cpInfo (pm, mz) values (?, ?)"_s, {u"扇料"_s, 1.1});
        warehouse = t.db().insert(u"insert into ckInfo (ckmc) values (?)"_s, {u"一号库"_s});
    }

    QString connectionString() const { return ::connectionString(t.config()); }

    QString writeSheet(const QList<SheetRow> &rows) const
    {
        // Row 0 holds the headers ID, mz and kcsl over columns A, L and O, matching the columns
        // the defaults test expects the window to preselect.
        const QString file = t.folder() + u"/material.xlsx"_s;
        XlsxWriter w(file);
        // "NaN" and "INF" become number cells holding them, patched in after the writer.
        QHash<QString, QString> unwritable;
        w.writeText(0, 0, u"ID"_s);
        w.writeText(0, 11, u"mz"_s);
        w.writeText(0, 14, u"kcsl"_s);
        for (const SheetRow &r : rows) {
            if (r.id.startsWith(u'#'))
                w.writeNumber(r.row - 1, 0, products[r.id.mid(1).toInt() - 1]);
            else if (!r.id.isEmpty())
                w.writeText(r.row - 1, 0, r.id);
            // A finite number becomes a number cell, except the literal 0.0, which is written as
            // text. Other non-empty text is written as text, and an empty value writes nothing.
            const auto cell = [&](int column, const QString &text) {
                bool number = false;
                const double value = text.toDouble(&number);
                // NaN and INF parse as non-finite numbers, so a 0 cell is written and its address
                // recorded for setXlsxNumbers to fill in afterwards; column 14 of sheet row 4 is
                // O4.
                if (number && !std::isfinite(value)) {
                    w.writeNumber(r.row - 1, column, 0);
                    unwritable.insert(QChar(u'A' + column) + QString::number(r.row), text);
                } else if (number && text != u"0.0"_s) {
                    w.writeNumber(r.row - 1, column, value);
                } else if (!text.isEmpty()) {
                    w.writeText(r.row - 1, column, text);
                }
            };
            cell(11, r.weight);
            cell(14, r.count);
        }
        // save reports an error text, which is empty on success; a sheet that cannot be written or
        // patched ends the run.
        if (!w.save().isEmpty() || (!unwritable.isEmpty() && !setXlsxNumbers(file, unwritable)))
            qFatal("cannot write the sheet");
        return file;
    }

    void addStock(const Stock &s)
    {
        t.db().insert(u"insert into kcInfo (cpId, ckId, xccd, sl, zzl, dgzl, je) values (?, ?, ?, ?, ?, ?, ?)"_s,
                      {products[s.product - 1], warehouse, s.xccd, s.sl, s.zzl, s.dgzl, s.je});
    }

    // Reads every kcInfo row ordered by product and length, so the comparison does not depend on
    // insert order; a product outside the fixture reads as 0.
    QList<Stock> stock()
    {
        QList<Stock> rows;
        QSqlQuery q = t.db().query(u"select cpId, xccd, sl, zzl, dgzl, je, ckId from kcInfo order by cpId, xccd"_s);
        while (q.next()) {
            // QCOMPARE needs a function returning void, so it runs in a lambda; a row in another
            // warehouse fails the test while stock still returns its list.
            [&] { QCOMPARE(q.value(6).toInt(), warehouse); }();
            const int product = q.value(0).toInt() == products[0] ? 1 : q.value(0).toInt() == products[1] ? 2 : 0;
            rows << Stock{product, q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                          q.value(4).toDouble(), q.value(5).toDouble()};
        }
        return rows;
    }
};

// A message box as run saw it: its icon, window title and text.
struct Box
{
    QMessageBox::Icon icon;
    QString caption;
    QString text;
};

} // namespace

class QuorvelHost : public QObject
{
    Q_OBJECT

    StartFrmFn m_start = nullptr;

    // Calls StartFrm; fill acts on the window once it is shown. Every message box is
    // recorded and closed; a window still open after a message is closed with BitBtn2.
    int run(const QString &ckid, const QString &connection, const std::function<void(QWidget *)> &fill,
            QList<Box> *boxes)
    {
        bool filled = false;
        QTimer poller;
        poller.setInterval(10);
        // Runs every 10 ms while m_start is running. A modal message box is recorded and accepted.
        // The first visible TImportCaiLiaoF is handed to fill. Once any box has been recorded, a
        // later tick closes that window with BitBtn2.
        connect(&poller, &QTimer::timeout, &poller, [&]() {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                boxes->append({box->icon(), box->windowTitle(), box->text()});
                box->accept();
                return;
            }
            if (!modal || modal->objectName() != u"TImportCaiLiaoF"_s || !modal->isVisible())
                return;
            if (!filled) {
                filled = true;
                fill(modal);
            } else if (!boxes->isEmpty()) {
                auto *cancel = modal->findChild<QPushButton *>(u"BitBtn2"_s);
                // Deferred with a zero timer so the click runs after this slot has returned.
                QTimer::singleShot(0, cancel, &QPushButton::click);
            }
        });
        poller.start();
        // StartFrm gets the warehouse id and the connection as UTF-8; the poller drives the window
        // while this call runs.
        return m_start(ckid.toUtf8().constData(), connection.toUtf8().constData());
    }

    // Names the file and the rows, then runs the import.
    static std::function<void(QWidget *)> importing(const QString &file, int first, int last)
    {
        // Sets the file and the first and last sheet rows, then clicks BitBtn1 from a zero timer
        // so the import starts after fill returns.
        return [=](QWidget *window) {
            window->findChild<QLineEdit *>(u"Edit1"_s)->setText(file);
            window->findChild<QSpinBox *>(u"SpinEdit1"_s)->setValue(first);
            window->findChild<QSpinBox *>(u"SpinEdit2"_s)->setValue(last);
            QTimer::singleShot(0, window->findChild<QPushButton *>(u"BitBtn1"_s), &QPushButton::click);
        };
    }

private slots:
    void initTestCase()
    {
        // RTLD_NOW resolves every symbol at load, so a missing one fails here; RTLD_LOCAL keeps
        // the library's symbols from binding to later loads.
        void *library = dlopen(QUORVEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(library, dlerror());
        // StartFrm is found by its exported name and called through StartFrmFn.
        m_start = reinterpret_cast<StartFrmFn>(dlsym(library, "StartFrm"));
        QVERIFY(m_start);
    }

    void defaultsAndMissingFile()
    {
        PLDR_REQUIRE_ENGINE();
        Fixture f;
        QStringList seen;
        QList<Box> boxes;
        // fill records the window's defaults, then points it at a file that does not exist and
        // confirms.
        const int status = run(QString::number(f.warehouse), f.connectionString(), [&](QWidget *w) {
            seen << w->windowTitle() << w->findChild<QLabel *>(u"Label1"_s)->text()
                 << QString::number(w->findChild<QSpinBox *>(u"SpinEdit1"_s)->value())
                 << QString::number(w->findChild<QSpinBox *>(u"SpinEdit2"_s)->value());
            for (const char *name : {"idComboBox", "kcslComboBox", "MzComboBox"}) {
                auto *list = w->findChild<QComboBox *>(QString::fromLatin1(name));
                // Records the current text and the entry count together; A26 is column A selected
                // out of 26 entries.
                seen << list->currentText() + QString::number(list->count());
            }
            seen << w->findChild<QPushButton *>(u"BitBtn1"_s)->text() << w->findChild<QPushButton *>(u"BitBtn2"_s)->text();
            w->findChild<QLineEdit *>(u"Edit1"_s)->setText(f.t.folder() + u"/none.xlsx"_s);
            QTimer::singleShot(0, w->findChild<QPushButton *>(u"BitBtn1"_s), &QPushButton::click);
        }, &boxes);
        // The missing file gives one 提示 warning, after which the poller cancels the window.
        QCOMPARE(status, QUORVEL_CLOSED);
        QCOMPARE(seen, (QStringList{u"导入型材"_s, u"EXCEL文件："_s, u"3"_s, u"999"_s, u"A26"_s, u"O26"_s, u"L26"_s,
                                    u"确定(&Y)"_s, u"取消(&N)"_s}));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, u"请选择材料EXCEL文件!"_s);
        QCOMPARE(boxes[0].caption, u"提示"_s);
        QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    }

    void import_data()
    {
        // before is loaded into kcInfo first. message is the one box the import must show. after
        // is kcInfo once the window has closed.
        QTest::addColumn<QList<SheetRow>>("sheet");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QList<Stock>>("before");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<Stock>>("after");

        const QString done = u"导入完成！"_s;
        // 0.42 kg/m × 6000 mm is 2.52 kg a bar.
        QTest::newRow("weight of a bar") << QList<SheetRow>{{3, u"#1"_s, u"10"_s, u"0.42"_s}} << 3 << 999
                                         << QList<Stock>{} << done << QList<Stock>{{1, 6000, 10, 25.2, 2.52, 0}};
        // Row 4 has no id and is skipped. Product 2 gets a stock row of length 0 from the number 0
        // and one of length 6000 from the text 0.0, both weightless. Row 7, with empty count and
        // weight, adds nothing.
        QTest::newRow("blank id skipped, weight 0 and 0.0")
            << QList<SheetRow>{{3, u"#1"_s, u"10"_s, u"0.42"_s},
                               {4, QString(), u"5"_s, u"1"_s},
                               {5, u"#2"_s, u"2"_s, u"0"_s},
                               {6, u"#2"_s, u"3"_s, u"0.0"_s},
                               {7, u"#2"_s, QString(), QString()}}
            << 3 << 999 << QList<Stock>{} << done
            << QList<Stock>{{1, 6000, 10, 25.2, 2.52, 0}, {2, 0, 2, 0, 0, 0}, {2, 6000, 3, 0, 0, 0}};
        // Stock rows are keyed by product and length. The 6000 row grows from 5 to 16 bars and
        // 40.32 kg and keeps its 100, while the 4000 row is left alone.
        QTest::newRow("adds to the stock row of the key")
            << QList<SheetRow>{{3, u"#1"_s, u"10"_s, u"0.42"_s}, {4, u"#1"_s, u"1"_s, u"0.42"_s}}
            << 3 << 999 << QList<Stock>{{1, 6000, 5, 12.6, 2.52, 100}, {1, 4000, 1, 1.68, 1.68, 10}} << done
            << QList<Stock>{{1, 4000, 1, 1.68, 1.68, 10}, {1, 6000, 16, 40.32, 2.52, 100}};
        // The sheet gives no price: a row that held nothing or less is worth nothing
        // after it, rather than its deficit spread over the new bars.
        QTest::newRow("into a row sold below zero")
            << QList<SheetRow>{{3, u"#1"_s, u"10"_s, u"0.42"_s}} << 3 << 999
            << QList<Stock>{{1, 6000, -4, -10.08, 2.52, -200}} << done << QList<Stock>{{1, 6000, 6, 15.12, 2.52, 0}};
        // A count below zero takes bars out at what the row's are worth, as their share.
        QTest::newRow("count below zero")
            << QList<SheetRow>{{3, u"#1"_s, u"-4"_s, u"0.42"_s}} << 3 << 999
            << QList<Stock>{{1, 6000, 10, 25.2, 2.52, 100}} << done << QList<Stock>{{1, 6000, 6, 15.12, 2.52, 60}};
        // Taking 4 of 4 bars worth 40 takes all 40, leaving the row at 0 bars, 0 kg and 0.
        QTest::newRow("count below zero emptying the row")
            << QList<SheetRow>{{3, u"#1"_s, u"-4"_s, u"0.42"_s}} << 3 << 999
            << QList<Stock>{{1, 6000, 4, 10.08, 2.52, 40}} << done << QList<Stock>{{1, 6000, 0, 0, 2.52, 0}};
        // A row without pieces holds nothing: what an older version left in it goes.
        QTest::newRow("into a row without pieces")
            << QList<SheetRow>{{3, u"#1"_s, u"10"_s, u"0.42"_s}} << 3 << 999
            << QList<Stock>{{1, 6000, 0, 2.7, 2.52, 108}} << done << QList<Stock>{{1, 6000, 10, 25.2, 2.52, 0}};
        // Row 3 is valid, yet the bad count on row 4 leaves the stock as before; the message names
        // row 4, column O and the kcsl header.
        QTest::newRow("text count writes nothing")
            << QList<SheetRow>{{3, u"#1"_s, u"10"_s, u"0.42"_s}, {4, u"#2"_s, u"十"_s, u"1.1"_s}}
            << 3 << 999 << QList<Stock>{{1, 6000, 5, 12.6, 2.52, 100}} << u"第4行O列(kcsl)[十]不是有效的数字!"_s
            << QList<Stock>{{1, 6000, 5, 12.6, 2.52, 100}};
        // 99999 is not in cpInfo, and row 3's valid line is not written either.
        QTest::newRow("unknown product writes nothing")
            << QList<SheetRow>{{3, u"#1"_s, u"10"_s, u"0.42"_s}, {4, u"99999"_s, u"1"_s, u"1.1"_s}}
            << 3 << 999 << QList<Stock>{} << u"第4行：产品ID[99999]不存在!"_s << QList<Stock>{};
        // 0,42 with a decimal comma is not a number, so it is written as text.
        QTest::newRow("weight not a number")
            << QList<SheetRow>{{3, u"#1"_s, u"10"_s, u"0,42"_s}}
            << 3 << 999 << QList<Stock>{} << u"第3行L列(mz)[0,42]不是有效的数字!"_s << QList<Stock>{};
        // Number cells holding what no spreadsheet makes: nothing is written.
        QTest::newRow("NaN count")
            << QList<SheetRow>{{3, u"#1"_s, u"10"_s, u"0.42"_s}, {4, u"#2"_s, u"NaN"_s, u"1.1"_s}}
            << 3 << 999 << QList<Stock>{} << u"第4行O列(kcsl)[nan]不是有效的数字!"_s << QList<Stock>{};
        // A finite but too large count is refused as out of range and shown as 1e+308.
        QTest::newRow("1e308 count") << QList<SheetRow>{{3, u"#1"_s, u"1e308"_s, u"0.42"_s}} << 3 << 999
                                     << QList<Stock>{} << u"第3行O列(kcsl)[1e+308]超出允许的范围!"_s << QList<Stock>{};
        // Read as an empty weight, it would book a bar of length 0.
        QTest::newRow("INF weight") << QList<SheetRow>{{3, u"#1"_s, u"10"_s, u"INF"_s}} << 3 << 999
                                    << QList<Stock>{} << u"第3行L列(mz)[inf]不是有效的数字!"_s << QList<Stock>{};
        // Negative infinity is refused like INF.
        QTest::newRow("-INF weight") << QList<SheetRow>{{3, u"#1"_s, u"10"_s, u"-INF"_s}} << 3 << 999
                                     << QList<Stock>{} << u"第3行L列(mz)[-inf]不是有效的数字!"_s << QList<Stock>{};
        // Only sheet row 4 is read, and it is empty. Both the bad count on row 5 and the good row
        // 3 are skipped, and the import still reports done.
        QTest::newRow("rows outside the range")
            << QList<SheetRow>{{3, u"#1"_s, u"10"_s, u"0.42"_s}, {5, u"#1"_s, u"abc"_s, u"0.42"_s}}
            << 4 << 4 << QList<Stock>{} << done << QList<Stock>{};
        // With the first row after the last, nothing is read, and the import still reports done.
        QTest::newRow("first row after last")
            << QList<SheetRow>{{3, u"#1"_s, u"10"_s, u"0.42"_s}} << 3 << 2 << QList<Stock>{} << done << QList<Stock>{};
    }

    void import()
    {
        PLDR_REQUIRE_ENGINE();
        QFETCH(QList<SheetRow>, sheet);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QList<Stock>, before);
        QFETCH(QString, message);
        QFETCH(QList<Stock>, after);

        Fixture f;
        for (const Stock &s : before)
            f.addStock(s);
        const QString file = f.writeSheet(sheet);
        QList<Box> boxes;
        QCOMPARE(run(QString::number(f.warehouse), f.connectionString(), importing(file, first, last), &boxes),
                 QUORVEL_CLOSED);
        // Exactly one box per import; the poller closes the window after it.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, message);
        QCOMPARE(boxes[0].caption, u"提示"_s);
        // Information on success, Warning on any refusal.
        QCOMPARE(boxes[0].icon, message == u"导入完成！"_s ? QMessageBox::Information : QMessageBox::Warning);
        QCOMPARE(f.stock(), after);
    }

    // A database without the program's tables, and a file that is no database: no
    // window opens, and nothing is written.
    void notTheProgramsDatabase()
    {
        PLDR_REQUIRE_ENGINE();
        // A database with no tables, on the configured engine.
        TestDb empty(TestDb::Layout::Empty, true);
        const QString text = empty.folder() + u"/notes.txt"_s;
        writeFile(text, "代码,名称\n1001,铝方管\n");
        // A SQLite connection pointing at a plain text file.
        const QString textConnection = u"Provider=SQLite;Data Source=\"%1\";"_s.arg(text);
        for (const QString &connection : {connectionString(empty.config()), textConnection}) {
            bool shown = false;
            QList<Box> boxes;
            // fill must never run: no window may open, and StartFrm reports QUORVEL_NO_CONNECTION.
            QCOMPARE(run(u"1"_s, connection, [&](QWidget *window) {
                shown = true;
                QTimer::singleShot(0, window, &QWidget::close);
            }, &boxes), QUORVEL_NO_CONNECTION);
            QVERIFY(!shown);
            QVERIFY(boxes.isEmpty());
        }
        // Nothing was created in the empty database, and the text file is byte for byte as
        // written.
        QCOMPARE(empty.db().tableCount(), 0);
        QCOMPARE(readFile(text), "代码,名称\n1001,铝方管\n"_ba);
    }

    void unknownWarehouse()
    {
        PLDR_REQUIRE_ENGINE();
        Fixture f;
        const QString file = f.writeSheet({{3, u"#1"_s, u"10"_s, u"0.42"_s}});
        QList<Box> boxes;
        // 9999 is no ckInfo row, so the import refuses with one warning and writes no stock.
        QCOMPARE(run(u"9999"_s, f.connectionString(), importing(file, 3, 999), &boxes), QUORVEL_CLOSED);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, u"仓库ID[9999]不存在!"_s);
        QCOMPARE(f.stock(), QList<Stock>{});
    }
};

// QTEST_MAIN creates the QApplication whose event loop runs both the library's window and the
// poller.
QTEST_MAIN(QuorvelHost)
#include "dbt_quorvel.moc"
