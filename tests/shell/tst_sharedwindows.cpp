#include "AppContext.h"
#include "InputNameFrm.h"
#include "ModalDriver.h"
#include "ProessMessageFrm.h"
#include "RecordingMessages.h"
#include "Reminders.h"
#include "ShowMessageUnt.h"
#include "functionUnt.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

// The progress window, the name prompt, the reminder popup and the version text.
class TestSharedWindows : public QObject
{
    Q_OBJECT
private slots:
    void progressShowsOverTheMainWindowAndHidesOnError();
    void namePromptRefusesAnEmptyAnswer();
    void namePromptKeepsItsLastAnswer();
    void versionText_data();
    void versionText();
    void popupShowsTheCountsAtTheBottomRightAndClosesItself();
};

void TestSharedWindows::progressShowsOverTheMainWindowAndHidesOnError()
{
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 800, 600);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    TProessMessageFrm progress(&mainWindow);
    auto *label = progress.findChild<QLabel *>(u"Label1"_s);
    label->setText(u"上一次的文字"_s);

    try {
        ProgressScope scope(progress, u"查询数据..."_s);
        QVERIFY(progress.isVisible());
        QVERIFY(progress.isWindow());
        QCOMPARE(progress.frameGeometry().center(), mainWindow.frameGeometry().center());
        QVERIFY(!progress.findChild<QProgressBar *>(u"ProgressBar1"_s)->isVisible());
        QCOMPARE(label->text(), u"查询数据..."_s);
        progress.UpdateMessage(u"第2步"_s);
        QCOMPARE(progress.message(), u"第2步"_s);
        throw std::runtime_error("failed");
    } catch (const std::runtime_error &) {
    }
    QVERIFY(!progress.isVisible());

    // Each showing starts from the default text.
    progress.showProgress();
    QCOMPARE(progress.message(), u"正在处理，请稍候..."_s);
    progress.hideProgress();
}

void TestSharedWindows::namePromptRefusesAnEmptyAnswer()
{
    RecordingMessages messages;
    TInputNameF prompt(messages);
    bool refusedAndStillOpen = false;
    whenModal<TInputNameF>([&](TInputNameF *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>(u"Edit1"_s);
        edit->setText(u"   "_s);
        dialog->findChild<QPushButton *>(u"BitBtn1"_s)->click();
        refusedAndStillOpen = dialog->isVisible() && edit->text().isEmpty();
        edit->setText(u"  A4横版 "_s);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QCOMPARE(prompt.ask(u"新建报表"_s, u"新的报表名称"_s), std::optional<QString>(u"A4横版"_s));
    QVERIFY(refusedAndStillOpen);
    QCOMPARE(prompt.windowTitle(), u"新建报表"_s);
    QCOMPARE(messages.texts(), QStringList{u"请输入新的报表名称"_s});
    QCOMPARE(messages.entries.value(0).caption, u"提示"_s);
    QCOMPARE(messages.entries.value(0).icon, Messages::Icon::Warning);
}

void TestSharedWindows::namePromptKeepsItsLastAnswer()
{
    RecordingMessages messages;
    TInputNameF prompt(messages);
    whenModal<TInputNameF>([](TInputNameF *dialog) {
        dialog->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"送货单"_s);
        dialog->findChild<QPushButton *>(u"BitBtn1"_s)->click();
    });
    QVERIFY(prompt.ask(u"新建报表"_s, u"新的报表名称"_s));

    QString shown;
    whenModal<TInputNameF>([&](TInputNameF *dialog) {
        shown = dialog->findChild<QLineEdit *>(u"Edit1"_s)->text();
        dialog->findChild<QPushButton *>(u"BitBtn2"_s)->click();
    });
    QCOMPARE(prompt.ask(u"新建报表"_s, u"新的报表名称"_s), std::nullopt);
    QCOMPARE(shown, u"送货单"_s);

    // A question with a text of its own shows that text.
    whenModal<TInputNameF>([&](TInputNameF *dialog) {
        shown = dialog->findChild<QLineEdit *>(u"Edit1"_s)->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QCOMPARE(prompt.ask(u"报表重命名"_s, u"新的报表名称"_s, u"旧名"_s), std::nullopt);
    QCOMPARE(shown, u"旧名"_s);
}

void TestSharedWindows::versionText_data()
{
    QTest::addColumn<QString>("compiled");
    QTest::addColumn<QString>("shown");
    QTest::newRow("four numbers") << u"0.1.1.23"_s << u"0.1.1.23"_s;
    QTest::newRow("leading zeros dropped") << u"01.002.0.9"_s << u"1.2.0.9"_s;
    QTest::newRow("three numbers") << u"1.2.3"_s << QString();
    QTest::newRow("not numbers") << u"a.b.c.d"_s << QString();
    QTest::newRow("over 16 bits") << u"65536.0.0.1"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestSharedWindows::versionText()
{
    QFETCH(QString, compiled);
    QFETCH(QString, shown);
    QCOMPARE(::versionText(compiled), shown);
    QCOMPARE(GetFileVersionText().split(u'.').size(), 4);
}

void TestSharedWindows::popupShowsTheCountsAtTheBottomRightAndClosesItself()
{
    RecordingMessages messages;
    NullProgress progress;
    AppContext app(messages, progress);
    QWidget mainWindow;
    ReminderCounts counts;
    counts.belowMin = 2;
    counts.aboveMax = 1;
    showReminderPopup(app, &mainWindow, counts);

    auto *popup = mainWindow.findChild<TShowMessageFrm *>();
    QVERIFY(popup && popup->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    QCOMPARE(popup->windowTitle(), u"系统提醒"_s);
    QCOMPARE(popup->findChild<QLabel *>(u"lblJS"_s)->text(), QString());
    QCOMPARE(popup->findChild<QLabel *>(u"lblMin"_s)->text(), u"有[2]种物资库存低于预警！"_s);
    QCOMPARE(popup->findChild<QLabel *>(u"lblMax"_s)->text(), u"有[1]种物资库存高于预警！"_s);
    QCOMPARE(popup->CustomerIDs(), QString());
    const QRect available = popup->screen()->availableGeometry();
    QCOMPARE(popup->frameGeometry().right(), available.right());
    QCOMPARE(popup->frameGeometry().bottom(), available.bottom());

    auto *timer = popup->findChild<QTimer *>(u"time1"_s);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 10000);
    timer->setInterval(10);
    QTRY_VERIFY(!popup->isVisible());
    // Hidden, not freed: it belongs to the main window.
    QCOMPARE(mainWindow.findChild<TShowMessageFrm *>(), popup);
    QVERIFY(!timer->isActive());
}

QTEST_MAIN(TestSharedWindows)
#include "tst_sharedwindows.moc"
