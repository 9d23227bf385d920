/*
 * Runs the product import dialog TcpImportFrm against a test database of each engine. A test
 * writes an xlsx sheet with Fixture::writeSheet and opens the dialog with Fixture::dialog, or by
 * hand where it needs its own AppContext. It then sets the recorded answer to the confirmation box
 * and clicks OK, and the whole import runs before that click returns. Results are read back from
 * cpInfo, from the recorded boxes and from the recorded progress texts. The last tests reach the
 * dialog and the stock import chooser TImportFrm through the registry that
 * registerMasterdataWindows fills.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "Db.h"
#include "ImportUnt.h"
#include "MasterdataWindows.h"
#include "ModalDriver.h"
#include "ProessMessageFrm.h"
#include "TestDb.h"
#include "TestFiles.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"
#include "XlsxWriter.h"
#include "cpImportUnt.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One sheet row from column A; the default layout reads columns B to M.
using SheetRow = QList<QVariant>;

// Starts with nobody logged in, a kind-1 maker with one kind-1 series, and a kind-2 maker that
// only the kind switch test looks for.
struct Fixture : AppFixture
{
    // Ids of the kind-1 maker and its series; dialog() selects the combo entries whose item data
    // equals them.
    int maker = 0;
    int series = 0;

    Fixture()
        : AppFixture({.login = Login::Nobody})
    {
        maker = addMaker(u"甲厂"_s, 1);
        addMaker(u"五金厂"_s, 2);
        series = addSeries(u"60系列"_s, maker, 1);
    }

    // Writes a header text into C1, then row r of rows into sheet row r + 2 (zero-based row r +
    // 1), and cell c of a row into column c with A as 0. An invalid QVariant leaves the cell empty
    // and a double becomes a number cell. Anything else is written as its text, so a number given
    // as a QString arrives as a text cell. Every call writes the same file name in the fixture's
    // folder and returns its path.
    QString writeSheet(const QList<SheetRow> &rows)
    {
        const QString file = t.folder() + u"/products.xlsx"_s;
        XlsxWriter w(file);
        w.writeText(0, 2, u"名称"_s);
        // Numbers no writer puts in a sheet are patched in afterwards.
        QHash<QString, QString> unwritable;
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                const QVariant &v = rows[r][c];
                // A NaN or infinite double gets a 0 number cell first, and its cell reference is
                // remembered with the text to patch in. For example, r = 0 and c = 9 give
                // QChar('A' + 9) = J and row 0 + 2, so "J2"; a NaN there is recorded as NaN and
                // -HUGE_VAL as -INF.
                if (v.typeId() == QMetaType::Double && !std::isfinite(v.toDouble())) {
                    w.writeNumber(r + 1, c, 0);
                    unwritable.insert(QChar(u'A' + c) + QString::number(r + 2),
                                      std::isnan(v.toDouble()) ? u"NaN"_s : v.toDouble() < 0 ? u"-INF"_s : u"INF"_s);
                } else if (v.typeId() == QMetaType::Double) {
                    w.writeNumber(r + 1, c, v.toDouble());
                } else if (v.isValid()) {
                    w.writeText(r + 1, c, v.toString());
                }
            }
        }
        // An empty text from save() is taken as success, and setXlsxNumbers runs only when some
        // cell was not finite, on the file already saved. Either failure stops the whole test run
        // with qFatal.
        if (!w.save().isEmpty() || (!unwritable.isEmpty() && !setXlsxNumbers(file, unwritable)))
            qFatal("cannot write the sheet");
        return file;
    }

    // Opens the dialog on profiles, picks the maker and the series, names the file.
    std::unique_ptr<TcpImportFrm> dialog(const QString &file)
    {
        // setKind(1) comes before show() so the maker list is loaded for kind 1 when the window
        // opens. The combos are found by object name and their entries by item data, the row id;
        // findData gives -1 for an id not listed, which leaves nothing chosen. The maker is chosen
        // before the series, whose combo then has the series id looked up in it.
        auto d = std::make_unique<TcpImportFrm>(app);
        d->setKind(1);
        d->show();
        auto *makers = d->findChild<QComboBox *>(u"cbbCJ"_s);
        makers->setCurrentIndex(makers->findData(maker));
        auto *list = d->findChild<QComboBox *>(u"cbbXL"_s);
        list->setCurrentIndex(list->findData(series));
        d->findChild<QLineEdit *>(u"edtFile"_s)->setText(file);
        return d;
    }

    // The fixture writes no products, so this count is exactly what an import stored.
    int products() { return t.db().scalar(u"select count(*) from cpInfo"_s).toInt(); }
};

// Notes with each box whether the progress window was on the screen over it.
class ProgressWatch : public RecordingMessages
{
public:
    explicit ProgressWatch(const QWidget &progress)
        : m_progress(progress)
    {
    }
    // The visibility is read before the base class shows the box and takes its recorded answer, so
    // it tells whether the progress window was still up when the box appeared.
    bool show(Icon icon, const QString &caption, const QString &text, bool yesNo) override
    {
        progressShown << m_progress.isVisible();
        return RecordingMessages::show(icon, caption, text, yesNo);
    }
    QList<bool> progressShown;

private:
    // Held by reference: the watched window must outlive the watcher, as progress does in
    // progressIsGoneBeforeAnError by being declared first.
    const QWidget &m_progress;
};

// Clicks btnOK; the import and every box it shows happen inside this call.
void clickOk(QDialog &dialog)
{
    dialog.findChild<QPushButton *>(u"btnOK"_s)->click();
}

} // namespace

class TestProductImport : public QObject
{
    Q_OBJECT

private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void importsRowsUpToFirstBlankName();
    void refusedRowWritesNothing_data();
    void refusedRowWritesNothing();
    void numberCells_data();
    void numberCells();
    void textLongerThanItsColumnIsRefused_data();
    void textLongerThanItsColumnIsRefused();
    void refusedBeforeAsking_data();
    void refusedBeforeAsking();
    void seriesDeletedMeanwhileWritesNothing();
    void progressIsGoneBeforeAnError_data();
    void progressIsGoneBeforeAnError();
    void kindReloadsMakersAndEmptiesSeries();
    void openedByKindFromRegistry();
    void stockImportParameters();
};

// The fourth row's name is two spaces, so after trimming it counts as blank and the import stops
// there. That leaves three products, the fifth row is never read, and the last progress text
// counts 3. The first row's name is written with spaces around it and stored trimmed.
void TestProductImport::importsRowsUpToFirstBlankName()
{
    Fixture f;
    const QString file = f.writeSheet({
        {QVariant(), 1001.0, u" 铝方管 "_s, u"20x20"_s, u"1.2"_s, u"白"_s, u"捆"_s, u"支"_s, 6.0, 0.45, 100.0, 10.0, 12.5},
        {QVariant(), u"A-2"_s, u"角铝"_s, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), u"7.9"_s, QVariant(), u" 3.25 "_s},
        {QVariant(), QVariant(), u"合页"_s},
        {QVariant(), u"X"_s, u"  "_s},
        {QVariant(), u"Y"_s, u"不导入"_s},
    });
    auto d = f.dialog(file);
    // One yes, for the confirmation box; the recorded list then holds only that box, so no other
    // box came up.
    f.messages.answers = {true};
    clickOk(*d);

    QCOMPARE(f.messages.texts(), QStringList{u"请不要重复导入数据！确认导入？"_s});
    QCOMPARE(f.messages.entries.first().caption, u"提示"_s);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    // The progress window is hidden again once the import has finished, after showing texts from
    // the waiting text to the count of imported rows.
    QVERIFY(!f.progress.shown);
    QCOMPARE(f.progress.texts.first(), u"导入数据中，请稍候..."_s);
    QCOMPARE(f.progress.texts.last(), u"导入产品信息...[3]"_s);

    // Seventeen columns in this order: nine texts, then dbzzs, mz, xlID, xl, kcsl, MaxSL, MinSL
    // and lsdj.
    QSqlQuery q = f.t.db().query(u"select xcdm, pm, gg, bh, ys, bzfs, dw, kcdw, bzdw, dbzzs, mz, xlID, xl, kcsl, "
                                 "MaxSL, MinSL, lsdj from cpInfo order by AutoID"_s);
    // Texts as stored, numbers as numbers, whatever type each engine hands back.
    const auto row = [&q]() {
        QStringList values;
        for (int i = 0; i < 17; ++i)
            values << (i < 9 ? q.value(i).toString() : QString::number(q.value(i).toDouble()));
        return values;
    };
    const QString s = QString::number(f.series);
    QVERIFY(q.next());
    QCOMPARE(row(), (QStringList{u"1001"_s, u"铝方管"_s, u"20x20"_s, u"1.2"_s, u"白"_s, u"捆"_s, u"支"_s, QString(),
                                 QString(), u"6"_s, u"0.45"_s, s, u"1"_s, u"0"_s, u"100"_s, u"10"_s, u"12.5"_s}));
    // The text "7.9" in column K is stored in MaxSL as 7, only its whole part, while " 3.25 " in
    // column M is trimmed and stored as 3.25.
    QVERIFY(q.next());
    // An empty number cell counts as 0; a number written as text is read.
    QCOMPARE(row(), (QStringList{u"A-2"_s, u"角铝"_s, QString(), QString(), QString(), QString(), QString(), QString(),
                                 QString(), u"0"_s, u"0"_s, s, u"1"_s, u"0"_s, u"7"_s, u"0"_s, u"3.25"_s}));
    // Only the name is checked for the third row, whose other cells are empty; no fourth product
    // follows.
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), u"合页"_s);
    QVERIFY(!q.next());
}

// With trigger set, a database trigger refuses the second data row, sheet row 3. Without it, that
// row's limit 1e20 in column K is refused by the import's own range check instead. Both messages
// name row 3.
void TestProductImport::refusedRowWritesNothing_data()
{
    QTest::addColumn<bool>("trigger");
    QTest::addColumn<QString>("message");
    QTest::newRow("database refuses row 3") << true << u"第3行导入失败："_s;
    QTest::newRow("limit beyond an integer") << false << u"第3行第11列(库存上限)[1e+20]超出允许的范围!"_s;
}

void TestProductImport::refusedRowWritesNothing()
{
    QFETCH(bool, trigger);
    QFETCH(QString, message);
    Fixture f;
    // The trigger refuses any insert whose pm is 坏. SQLite raises in the trigger body itself,
    // while PostgreSQL needs a plpgsql function that the trigger executes for each row.
    if (trigger) {
        if (f.t.engine() == Engine::SQLite) {
            f.t.db().exec(u"create trigger refuse_bad before insert on cpInfo when new.pm = '坏' "
                          "begin select raise(abort, 'refused'); end"_s);
        } else {
            f.t.db().exec(u"create function refuse_bad() returns trigger language plpgsql as $$ begin "
                          "if new.pm = '坏' then raise exception 'refused'; end if; return new; end $$"_s);
            f.t.db().exec(u"create trigger refuse_bad before insert on cpInfo for each row "
                          "execute function refuse_bad()"_s);
        }
    }
    const QString file = f.writeSheet({
        {QVariant(), u"A"_s, u"好"_s},
        {QVariant(), u"B"_s, u"坏"_s, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), trigger ? QVariant() : QVariant(1e20)},
        {QVariant(), u"C"_s, u"好"_s},
    });
    auto d = f.dialog(file);
    f.messages.answers = {true};
    clickOk(*d);

    // The confirmation and then the error box. Row A comes before the refused row B, yet no
    // product is left: the import stores all rows or none. Afterwards the dialog stays open with
    // OK usable again and the progress window hidden.
    QCOMPARE(f.messages.entries.size(), 2);
    QVERIFY2(f.messages.entries.last().text.startsWith(message), qPrintable(f.messages.entries.last().text));
    QCOMPARE(f.messages.entries.last().caption, u"错误"_s);
    QCOMPARE(f.products(), 0);
    QVERIFY(d->isVisible());
    QVERIFY(d->findChild<QPushButton *>(u"btnOK"_s)->isEnabled());
    QVERIFY(!f.progress.shown);
}

// Column indexes count from A = 0: 8 is I (dbzzs), 9 is J (mz), 10 is K (MaxSL) and 12 is M
// (lsdj). Messages number columns from 1, so index 9 shows as 第10列, and the single data row is
// sheet row 2.
void TestProductImport::numberCells_data()
{
    QTest::addColumn<int>("column");       // from A = 0
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<QString>("stored");   // mz/lsdj/dbzzs of the product; empty: refused
    QTest::addColumn<QString>("refusal");
    // An empty cell counts 0; anything else that is no plain number is refused, a
    // number cell as much as one that holds text.
    QTest::newRow("empty metre weight") << 9 << QVariant() << u"0/1/6"_s << QString();
    // NaN and -HUGE_VAL reach the sheet through the patch in writeSheet, and the refusal shows the
    // cell as the import reads it, in lowercase nan and -inf. 1e308 is finite but outside the
    // allowed range.
    QTest::newRow("NaN metre weight") << 9 << QVariant(std::nan("")) << QString()
                                      << u"第2行第10列(米重)[nan]不是有效的数字!"_s;
    QTest::newRow("-INF price") << 12 << QVariant(-HUGE_VAL) << QString()
                                << u"第2行第13列(零售单价)[-inf]不是有效的数字!"_s;
    QTest::newRow("INF as text") << 8 << QVariant(u"INF"_s) << QString() << u"第2行第9列(单包支数)[INF]不是有效的数字!"_s;
    QTest::newRow("thousands separator") << 10 << QVariant(u"1,000"_s) << QString()
                                         << u"第2行第11列(库存上限)[1,000]不是有效的数字!"_s;
    QTest::newRow("price with its unit") << 12 << QVariant(u"20元"_s) << QString()
                                         << u"第2行第13列(零售单价)[20元]不是有效的数字!"_s;
    QTest::newRow("decimal comma") << 9 << QVariant(u"0,45"_s) << QString()
                                   << u"第2行第10列(米重)[0,45]不是有效的数字!"_s;
    QTest::newRow("1e308 metre weight") << 9 << QVariant(1e308) << QString()
                                        << u"第2行第10列(米重)[1e+308]超出允许的范围!"_s;
}

void TestProductImport::numberCells()
{
    QFETCH(int, column);
    QFETCH(QVariant, cell);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    Fixture f;
    // A row that imports as it stands: I = 6, J = 0.45, K = 100, L = 10, M = 1. With J emptied,
    // the stored mz/lsdj/dbzzs read 0/1/6.
    SheetRow row{QVariant(), u"A"_s, u"角铝"_s, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                 6.0, 0.45, 100.0, 10.0, 1.0};
    row[column] = cell;
    auto d = f.dialog(f.writeSheet({row}));
    f.messages.answers = {true};
    clickOk(*d);

    if (!refusal.isEmpty()) {
        QCOMPARE(f.messages.texts(), (QStringList{u"请不要重复导入数据！确认导入？"_s, refusal}));
        QCOMPARE(f.products(), 0);
        QVERIFY(d->isVisible());
        return;
    }
    QCOMPARE(f.messages.texts(), QStringList{u"请不要重复导入数据！确认导入？"_s});
    QSqlQuery q = f.t.db().query(u"select mz, lsdj, dbzzs from cpInfo"_s);
    QVERIFY(q.next());
    // %1 of a double drops trailing zeros, so 0, 1.0 and 6.0 read 0/1/6.
    QCOMPARE(u"%1/%2/%3"_s.arg(q.value(0).toDouble()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble()), stored);
}

// The limits tried are 100 characters for the name (C) and 50 for the code (B) and the unit (H).
// The cell is in the second data row, sheet row 3, hence 第3行.
void TestProductImport::textLongerThanItsColumnIsRefused_data()
{
    QTest::addColumn<int>("column");   // from A = 0
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("refusal");  // empty: imported
    QTest::newRow("name at its limit") << 2 << 100 << QString();
    QTest::newRow("name one over") << 2 << 101 << u"第3行第3列(名称)不能超过100个字符!"_s;
    QTest::newRow("code one over") << 1 << 51 << u"第3行第2列(代码)不能超过50个字符!"_s;
    QTest::newRow("unit one over") << 7 << 51 << u"第3行第8列(单位)不能超过50个字符!"_s;
}

// The second row's cell; a refusal leaves the first, good row unwritten too.
void TestProductImport::textLongerThanItsColumnIsRefused()
{
    QFETCH(int, column);
    QFETCH(int, length);
    QFETCH(QString, refusal);
    Fixture f;
    SheetRow row{QVariant(), u"B"_s, u"角铝"_s, QVariant(), QVariant(), QVariant(), QVariant(), u"支"_s};
    // The text is length - 1 copies of one character followed by a different last one; length 100
    // gives 99 铝 and 尾. A stored text cut short by even one character would then fail the final
    // comparison.
    const QString text = QString(length - 1, u'铝') + u'尾';
    row[column] = text;
    auto d = f.dialog(f.writeSheet({{QVariant(), u"A"_s, u"好"_s}, row}));
    f.messages.answers = {true};
    clickOk(*d);

    if (!refusal.isEmpty()) {
        QCOMPARE(f.messages.texts(), (QStringList{u"请不要重复导入数据！确认导入？"_s, refusal}));
        QCOMPARE(f.products(), 0);
        QVERIFY(d->isVisible());
        return;
    }
    QCOMPARE(f.messages.texts(), QStringList{u"请不要重复导入数据！确认导入？"_s});
    // Both rows, A and B, were stored.
    QCOMPARE(f.products(), 2);
    QCOMPARE(f.t.db().scalar(u"select pm from cpInfo where xcdm = 'B'"_s).toString(), text);
}

// "missing" points at the file name with .gone appended, which was never written; "unchosen"
// clears the series combo after dialog() chose it.
void TestProductImport::refusedBeforeAsking_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << u"missing"_s << u"导入文件不存在！"_s;
    QTest::newRow("no series chosen") << u"unchosen"_s << u"必须指定系列！"_s;
}

void TestProductImport::refusedBeforeAsking()
{
    QFETCH(QString, problem);
    QFETCH(QString, message);
    Fixture f;
    const QString file = f.writeSheet({{QVariant(), u"A"_s, u"好"_s}});
    auto d = f.dialog(problem == u"missing"_s ? file + u".gone"_s : file);
    if (problem == u"unchosen"_s)
        d->findChild<QComboBox *>(u"cbbXL"_s)->setCurrentIndex(-1);
    f.messages.answers = {true};
    clickOk(*d);

    // Only the error box: both checks come before the confirmation, so the recorded answer is
    // never used.
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.entries.first().caption, u"错误"_s);
    QCOMPARE(f.messages.entries.first().icon, Messages::Icon::Critical);
    QCOMPARE(f.products(), 0);
    QVERIFY(d->isVisible());
}

// The series chosen is deleted on another workstation before the import writes: the
// import says so and writes nothing, so no product is left in a series that is gone.
void TestProductImport::seriesDeletedMeanwhileWritesNothing()
{
    Fixture f;
    const QString file = f.writeSheet({{QVariant(), u"A"_s, u"好"_s}});
    auto d = f.dialog(file);
    // The delete runs after the dialog loaded its series list, so the combo still offers the
    // series when OK is clicked.
    f.t.db().exec(u"delete from xlInfo where AutoID = ?"_s, {f.series});
    f.messages.answers = {true};
    clickOk(*d);
    // The confirmation comes first; the missing series is reported only after it.
    QCOMPARE(f.messages.texts(), (QStringList{u"请不要重复导入数据！确认导入？"_s, u"系列已被其他工作站删除!"_s}));
    QCOMPARE(f.products(), 0);
    QVERIFY(d->isVisible());
}

// "file" overwrites the sheet with plain bytes that are no workbook; its message is empty, so any
// error text passes startsWith. "cell" puts 1e20 into K of the one row, sheet row 2. "database"
// lets the trigger refuse that row, whose name is 坏.
void TestProductImport::progressIsGoneBeforeAnError_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a workbook") << u"file"_s << QString();
    QTest::newRow("a number out of range") << u"cell"_s << u"第2行第11列(库存上限)[1e+20]超出允许的范围!"_s;
    QTest::newRow("the database refuses a row") << u"database"_s << u"第2行导入失败："_s;
}

// Whatever stops the import, the progress window is gone before the box says why, so
// that nothing covers the box and its 确定.
void TestProductImport::progressIsGoneBeforeAnError()
{
    QFETCH(QString, problem);
    QFETCH(QString, message);
    Fixture f;
    // Builds its own progress window, ProgressWatch and AppContext instead of the fixture's, so
    // every box the dialog shows samples that window's visibility. The context gets its own Db
    // opened from the test database's config.
    TProessMessageFrm progress;
    ProgressWatch messages(progress);
    AppContext app(messages, progress);
    app.setDb(Db::open(f.t.config()));
    if (problem == u"database"_s) {
        if (f.t.engine() == Engine::SQLite) {
            f.t.db().exec(u"create trigger refuse_bad before insert on cpInfo when new.pm = '坏' "
                          "begin select raise(abort, 'refused'); end"_s);
        } else {
            f.t.db().exec(u"create function refuse_bad() returns trigger language plpgsql as $$ begin "
                          "if new.pm = '坏' then raise exception 'refused'; end if; return new; end $$"_s);
            f.t.db().exec(u"create trigger refuse_bad before insert on cpInfo for each row "
                          "execute function refuse_bad()"_s);
        }
    }
    QString file = f.writeSheet({
        {QVariant(), u"A"_s, u"坏"_s, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), problem == u"cell"_s ? QVariant(1e20) : QVariant()},
    });
    if (problem == u"file"_s) {
        QFile sheet(file);
        QVERIFY(sheet.open(QIODevice::WriteOnly | QIODevice::Truncate));
        sheet.write("no workbook");
    }
    // The same steps as Fixture::dialog, against this context.
    TcpImportFrm d(app);
    d.setKind(1);
    d.show();
    auto *makers = d.findChild<QComboBox *>(u"cbbCJ"_s);
    makers->setCurrentIndex(makers->findData(f.maker));
    auto *series = d.findChild<QComboBox *>(u"cbbXL"_s);
    series->setCurrentIndex(series->findData(f.series));
    d.findChild<QLineEdit *>(u"edtFile"_s)->setText(file);
    messages.answers = {true};
    clickOk(d);

    QCOMPARE(messages.entries.size(), 2);
    QCOMPARE(messages.entries.last().icon, Messages::Icon::Critical);
    QVERIFY2(messages.entries.last().text.startsWith(message), qPrintable(messages.entries.last().text));
    // Two samples, both false: neither the confirmation nor the error box appeared over the
    // progress window.
    QCOMPARE(messages.progressShown, (QList<bool>{false, false}));
    QVERIFY(!progress.isVisible());
    QCOMPARE(f.products(), 0);
    QVERIFY(d.isVisible());
}

// Switching cbbCP to its second entry reloads the maker list with only the kind-2 maker, leaves no
// maker chosen and empties the series list, which held the one series before.
void TestProductImport::kindReloadsMakersAndEmptiesSeries()
{
    Fixture f;
    auto d = f.dialog(QString());
    auto *makers = d->findChild<QComboBox *>(u"cbbCJ"_s);
    auto *list = d->findChild<QComboBox *>(u"cbbXL"_s);
    QCOMPARE(list->count(), 1);
    d->findChild<QComboBox *>(u"cbbCP"_s)->setCurrentIndex(1);
    QCOMPARE(makers->count(), 1);
    QCOMPARE(makers->itemText(0), u"五金厂"_s);
    QCOMPARE(makers->currentIndex(), -1);
    QCOMPARE(list->count(), 0);
}

// The registry opens the import dialog modally, and whenModal reads the kind combo and rejects.
// The reject comes back as the result. The request's kind 2 shows as combo index 1, one below the
// kind.
void TestProductImport::openedByKindFromRegistry()
{
    Fixture f;
    registerMasterdataWindows(f.app);
    int shownKind = -1;
    whenModal<TcpImportFrm>([&shownKind](TcpImportFrm *d) {
        shownKind = d->findChild<QComboBox *>(u"cbbCP"_s)->currentIndex();
        d->reject();
    });
    const auto result = f.app.windows().exec(WindowKind::ProductImport, WindowRequest::add({{u"kind"_s, 2}}));
    QCOMPARE(result, std::optional<int>(QDialog::Rejected));
    QCOMPARE(shownKind, 1);
}

// The chooser's file field is read-only, so the path is set with setText. An empty field is
// refused with an error box and the dialog stays open. A path with spaces around it is accepted
// and handed back trimmed, with the last row from seEnd and the other values as the dialog starts.
// Cancel gives no parameters.
void TestProductImport::stockImportParameters()
{
    Fixture f;
    registerMasterdataWindows(f.app);
    QVERIFY(f.app.choosers().stockImportParams);
    // An empty sheet, written only so that the file exists.
    const QString file = f.writeSheet({});
    whenModal<TImportFrm>([&](TImportFrm *d) {
        QVERIFY(d->findChild<QLineEdit *>(u"edtFile"_s)->isReadOnly());
        QCOMPARE(d->findChild<QSpinBox *>(u"SpinEdit1"_s)->value(), 9);
        d->findChild<QPushButton *>(u"btnOk"_s)->click();
        QCOMPARE(f.messages.texts(), QStringList{u" 选择的文件不存在！"_s});
        QCOMPARE(f.messages.entries.first().caption, u"错误"_s);
        QVERIFY(d->isVisible());
        d->findChild<QLineEdit *>(u"edtFile"_s)->setText(u" "_s + file + u" "_s);
        d->findChild<QSpinBox *>(u"seEnd"_s)->setValue(50);
        d->findChild<QPushButton *>(u"btnOk"_s)->click();
    });
    const std::optional<StockImportParams> p = f.app.choosers().stockImportParams(nullptr);
    QVERIFY(p);
    QCOMPARE(p->file, file);
    QCOMPARE((QList<int>{p->firstRow, p->lastRow, p->idColumn, p->quantityColumn, p->weightColumn}),
             (QList<int>{2, 50, 1, 10, 13}));

    whenModal<TImportFrm>([](TImportFrm *d) { d->findChild<QPushButton *>(u"btnCancel"_s)->click(); });
    QVERIFY(!f.app.choosers().stockImportParams(nullptr));
}

QTEST_MAIN(TestProductImport)
#include "dbt_productimport.moc"
