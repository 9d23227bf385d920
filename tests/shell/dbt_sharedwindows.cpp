/*
 * Checks that each line of the start-up reminder popup checks the logged-in user's right when it
 * is clicked. The test sets reminder counts on a TShowMessageFrm and clicks its labels. It watches
 * the popup's signals and the messages recorded by AppFixture. Rights live in the role table, so
 * switching a flag between clicks changes what the next click does.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "Db.h"
#include "Reminders.h"
#include "ShowMessageUnt.h"
#include "TestDb.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A left mouse click, which is what the reminder labels respond to.
void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}

} // namespace

// The rights the lines of the start-up reminder ask for.
class TestSharedWindowsDb : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void linesAskTheirRights();
};

void TestSharedWindowsDb::linesAskTheirRights()
{
    AppFixture f;
    // A user with all rights except the stock warning query.
    const int userId = f.managerId();
    // Removes exactly one right from the manager, who otherwise holds all of them.
    f.t.db().exec(u"update role set flag = 0 where userid = ? and rolename = ?"_s, {userId, u"库存预警查询"_s});

    QWidget mainWindow;
    TShowMessageFrm popup(f.app, &mainWindow);
    ReminderCounts counts;
    counts.dueCustomers = 1;
    counts.customerIds = u"(3,7)"_s;
    // The ids are given both as text and as a list; the settlement signal carries the list.
    counts.customerIdList = {3, 7};
    counts.belowMin = 1;
    popup.setReminders(counts);
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QSignalSpy settlement(&popup, &TShowMessageFrm::settlementRequested);
    QSignalSpy warning(&popup, &TShowMessageFrm::stockWarningRequested);

    QCOMPARE(popup.findChild<QLabel *>(u"lblJS"_s)->text(), u"有[1]个客户需要近期结算！"_s);
    click(popup.findChild<QLabel *>(u"lblJS"_s));
    QCOMPARE(settlement.size(), 1);
    QCOMPARE(settlement.at(0).at(0).value<QList<int>>(), (QList<int>{3, 7}));
    // A line the user has the right for shows no message.
    QVERIFY(f.messages.entries.isEmpty());

    click(popup.findChild<QLabel *>(u"lblMin"_s));
    // The refused line emits nothing, shows one warning and leaves the popup open.
    QCOMPARE(warning.size(), 0);
    QCOMPARE(f.messages.texts(), QStringList{u"您没有权限操作此功能,请联系管理员"_s});
    QCOMPARE(f.messages.entries.value(0).icon, Messages::Icon::Warning);
    QVERIFY(popup.isVisible());

    // The empty third line has nothing to click.
    click(popup.findChild<QLabel *>(u"lblMax"_s));
    // The message count is still one.
    QCOMPARE(f.messages.entries.size(), 1);

    // The flag is restored in the database alone, and the next click is allowed, so the right is
    // read at the time of the click.
    f.t.db().exec(u"update role set flag = 1 where userid = ? and rolename = ?"_s, {userId, u"库存预警查询"_s});
    click(popup.findChild<QLabel *>(u"lblMin"_s));
    QCOMPARE(warning.size(), 1);
    QCOMPARE(warning.at(0).at(0).toInt(), 1);
}

QTEST_MAIN(TestSharedWindowsDb)
#include "dbt_sharedwindows.moc"
