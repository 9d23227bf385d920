/*
 * Tests member points exchange: the TJfdhF dialog at the rule's rate, its refusals, deleting an
 * exchange with or without a refund, and PointsExchange failing as a whole on a database error.
 * The concurrency test starts this same executable twice with --exchange-worker. main therefore
 * checks that switch before running QTest, and the worker exchanges through PointsExchange on its
 * own workstation connection. setRate rewrites JfSetInfo, and the tests call loadPointsRule after
 * changing it.
 */
#include "DocumentWindows.h"
#include "JfdhFrm.h"
#include "ModalDriver.h"
#include "MoneyFixture.h"
#include "PointsExchange.h"
#include "Typing.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Finds the button by object name and clicks it; the button must exist.
void click(QWidget *window, const QString &button)
{
    window->findChild<QPushButton *>(button)->click();
}

// Deletes first so that exactly one rule row remains, with the given money per point.
void setRate(MoneyFixture &f, double moneyPerPoint)
{
    f.db().exec(u"delete from JfSetInfo"_s);
    f.db().exec(u"insert into JfSetInfo (Heavy, fentormb) values (100, ?)"_s, {moneyPerPoint});
}

// Must be the first argument for main to run the worker instead of the tests.
const QString exchangeSwitch = u"--exchange-worker"_s;

// --exchange-worker <engine> <file or schema> <customer>: 15 exchanges of 5 points, each
// made again when the database was busy; a refusal for want of points is expected.
int runExchangeWorker(const QStringList &args)
{
    try {
        std::unique_ptr<Db> db = Db::open(TestDb::workstationConfig(args.mid(2, 2)));
        const int customer = args.at(4).toInt();
        for (int i = 0; i < 15; ++i) {
            for (int attempt = 1;; ++attempt) {
                try {
                    const PointsExchange::Result result =
                        PointsExchange(*db).exchange(customer, u"甲公司"_s, QDateTime::currentDateTime(), 5, 2.5, {});
                    if (!result.done() && !result.refusal.startsWith(u"兑换积分不能超过可用积分"_s)) {
                        std::fprintf(stderr, "%s\n", qPrintable(result.refusal));
                        return 1;
                    }
                    break;
                } catch (const DbError &e) {
                    if (attempt == 20) {
                        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
                        return 1;
                    }
                }
            }
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}

// The text of the named QLabel, which must exist.
QString label(QWidget *window, const QString &name)
{
    return window->findChild<QLabel *>(name)->text();
}

} // namespace

// Member points exchanged for money, and exchanges taken back.
class TestPoints : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void exchangeAtTheRulesRate();
    void exchangeStandsOrFallsWithThePoints();
    void refusals_data();
    void refusals();
    void deleteAsksWhetherToRefund_data();
    void deleteAsksWhetherToRefund();
    void exchangesAtOnceNeverOverdraw();
};

// At 0.5 per point, typing 10 shows 5. That exceeds the customer's 8 points and is refused. 8
// points are then confirmed for 8 × 0.5 = 4. The remark with a quote and dashes is stored
// unchanged.
void TestPoints::exchangeAtTheRulesRate()
{
    MoneyFixture f;
    setRate(f, 0.5);
    f.app.loadPointsRule();
    const int kh = f.customer(u"甲公司"_s, 0, 8);
    // Registration supplies the pointsExchange chooser that opens the dialog.
    registerDocumentWindows(f.app);
    QVERIFY(f.app.choosers().pointsExchange);

    f.messages.answers = {true};
    QStringList shown;
    // Queued before the chooser is called, because the dialog runs modally.
    whenModal<TJfdhF>([&](TJfdhF *dialog) {
        shown << dialog->findChild<QLineEdit *>(u"cmbKh"_s)->text() << label(dialog, u"labKyjf"_s)
              << label(dialog, u"labDhbl"_s);
        dialog->findChild<QLineEdit *>(u"EditDhjf"_s)->setText(u"10"_s);
        shown << label(dialog, u"LabRMB"_s);
        dialog->findChild<QLineEdit *>(u"EditBz"_s)->setText(u"换购'; --"_s);
        // More points than the customer holds are refused, and the dialog stays open.
        click(dialog, u"RzBitBtn1"_s);
        QVERIFY(dialog->isVisible());
        dialog->findChild<QLineEdit *>(u"EditDhjf"_s)->setText(u"8"_s);
        click(dialog, u"RzBitBtn1"_s);
        // A refused exchange leaves the dialog open.
        dialog->close();
    });
    f.app.choosers().pointsExchange(nullptr, kh);
    QCOMPARE(shown, (QStringList{u"甲公司"_s, u"8"_s, u"1分=0.5元"_s, u"5"_s}));

    QCOMPARE(f.messages.texts(), (QStringList{u"兑换积分不能超过可用积分[8]!"_s,
                                              u"兑换信息:\n\r[甲公司]兑换[8]分\n\r[4]元\n\r您确定兑换吗?"_s,
                                              u"积分成功兑换!"_s}));
    QCOMPARE(f.number(u"select jf from KeHuInfo where AutoID = ?"_s, {kh}), 0.0);
    QCOMPARE(f.number(u"select dqdhje from jfdh where khid = ?"_s, {kh}), 4.0);
    QCOMPARE(f.number(u"select dhjf from jfdh where khid = ?"_s, {kh}), 8.0);
    QCOMPARE(f.text(u"select bz from jfdh where khid = ?"_s, {kh}), u"换购'; --"_s);
}

// Two workstations exchange the points of one customer at the same time, more than
// the customer holds between them: each exchange reads the points under the
// customer's lock, so the points end at 0, never below.
void TestPoints::exchangesAtOnceNeverOverdraw()
{
    MoneyFixture f;
    const int kh = f.customer(u"甲公司"_s, 0, 100);
    QList<QProcess *> workers;
    for (int i = 0; i < 2; ++i) {
        auto *p = new QProcess(this);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 QStringList{exchangeSwitch} + f.t.workstationArguments() + QStringList{QString::number(kh)});
        workers << p;
    }
    for (QProcess *p : workers) {
        // Each worker gets up to 120 seconds and must exit with 0.
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
    }
    QCOMPARE(f.number(u"select jf from KeHuInfo where AutoID = ?"_s, {kh}), 0.0);
    QCOMPARE(f.number(u"select count(*) from jfdh"_s), 20.0);
}

// With the jf column renamed, the exchange throws DbError and leaves no jfdh record, so the record
// and the points change together.
void TestPoints::exchangeStandsOrFallsWithThePoints()
{
    MoneyFixture f;
    const int kh = f.customer(u"甲公司"_s, 0, 100);
    f.db().exec(u"alter table KeHuInfo rename column jf to jf_gone"_s);
    PointsExchange exchange(f.app.db());
    QVERIFY_THROWS_EXCEPTION(DbError, exchange.exchange(kh, u"甲公司"_s, QDateTime::currentDateTime(), 10, 5, {}));
    QCOMPARE(f.number(u"select count(*) from jfdh"_s), 0.0);
}

void TestPoints::refusals_data()
{
    QTest::addColumn<bool>("rule");
    QTest::addColumn<QString>("points");
    // An empty string means LabRMB shows nothing for that input. "100.5" shows 50.25 at 0.5 per
    // point but is more than the 100 held.
    QTest::addColumn<QString>("money");   // what 等于 shows
    QTest::addColumn<QString>("message");
    const QString invalid = u"请输入一个有效的兑换积分数!"_s;
    QTest::newRow("no points") << true << u"0"_s << u"0"_s << invalid;
    QTest::newRow("not a number") << true << u"十"_s << QString() << invalid;
    QTest::newRow("nan") << true << u"nan"_s << QString() << invalid;
    QTest::newRow("inf") << true << u"inf"_s << QString() << invalid;
    QTest::newRow("more than available") << true << u"100.5"_s << u"50.25"_s << u"兑换积分不能超过可用积分[100]!"_s;
    QTest::newRow("no rule") << false << u"10"_s << QString() << u"没有设置会员积分规则(每分兑换金额),无法兑换积分!"_s;
}

// Each refusal must be the only message, write no record and leave the customer's 100 points
// untouched.
void TestPoints::refusals()
{
    QFETCH(bool, rule);
    QFETCH(QString, points);
    QFETCH(QString, money);
    QFETCH(QString, message);
    MoneyFixture f;
    if (rule)
        setRate(f, 0.5);
    else
        f.db().exec(u"delete from JfSetInfo"_s);
    f.app.loadPointsRule();
    const int kh = f.customer(u"甲公司"_s, 0, 100);
    TJfdhF dialog(f.app, kh);
    dialog.show();
    typeText(dialog.findChild<QLineEdit *>(u"EditDhjf"_s), points);
    QCOMPARE(label(&dialog, u"LabRMB"_s), money);
    click(&dialog, u"RzBitBtn1"_s);
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.number(u"select count(*) from jfdh"_s), 0.0);
    QCOMPARE(f.number(u"select jf from KeHuInfo where AutoID = ?"_s, {kh}), 100.0);
}

// After an exchange of 30 from 100, Yes deletes the record and refunds to 100. No deletes it and
// keeps 70. Cancel keeps both the record and 70. after lists the messages that follow the
// question.
void TestPoints::deleteAsksWhetherToRefund_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("rowsLeft");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("yes refunds") << int(Messages::Answer::Yes) << 100.0 << u"100"_s << 0 << QStringList{u"删除成功!"_s};
    QTest::newRow("no keeps them spent") << int(Messages::Answer::No) << 70.0 << u"70"_s << 0
                                         << QStringList{u"删除成功!"_s};
    QTest::newRow("cancel changes nothing") << int(Messages::Answer::Cancel) << 70.0 << u"70"_s << 1 << QStringList{};
}

void TestPoints::deleteAsksWhetherToRefund()
{
    QFETCH(int, answer);
    QFETCH(double, points);
    QFETCH(QString, shown);
    QFETCH(int, rowsLeft);
    QFETCH(QStringList, after);
    MoneyFixture f;
    const int kh = f.customer(u"甲公司"_s, 0, 100);
    // Made directly, before the dialog opens, so the dialog's grid loads one record.
    PointsExchange(f.app.db()).exchange(kh, u"甲公司"_s, QDateTime::currentDateTime(), 30, 15, {});
    TJfdhF dialog(f.app, kh);
    QCOMPARE(dialog.findChild<QAbstractItemView *>(u"cxGrid1"_s)->model()->rowCount(), 1);
    f.messages.choices = {Messages::Answer(answer)};
    click(&dialog, u"RzBitBtn2"_s);
    // The first message is the question, with caption 询问; the rest depend on the answer.
    QCOMPARE(f.messages.texts().mid(1), after);
    QCOMPARE(f.messages.entries.value(0).caption, u"询问"_s);
    QCOMPARE(f.number(u"select jf from KeHuInfo where AutoID = ?"_s, {kh}), points);
    QCOMPARE(label(&dialog, u"labKyjf"_s), shown);
    QCOMPARE(f.number(u"select count(*) from jfdh"_s), double(rowsLeft));
    QCOMPARE(dialog.findChild<QAbstractItemView *>(u"cxGrid1"_s)->model()->rowCount(), rowsLeft);

    f.messages.clear();
    // With no record left, a second delete only asks for a record to be chosen.
    if (rowsLeft == 0) {
        click(&dialog, u"RzBitBtn2"_s);
        QCOMPARE(f.messages.texts(), QStringList{u"请选择一个兑换积分记录!"_s});
    }
}

int main(int argc, char *argv[])
{
    // A QApplication is created in both modes. The worker path returns before QTest parses the
    // arguments.
    QApplication app(argc, argv);
    if (app.arguments().value(1) == exchangeSwitch)
        return runExchangeWorker(app.arguments());
    TestPoints test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "dbt_points.moc"
