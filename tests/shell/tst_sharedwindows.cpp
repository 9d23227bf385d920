/*
 * Qt Test suite for the program's shared windows, run under the program's own application object.
 * It checks four things: the progress window is centred over its main window and is hidden when
 * its scope unwinds through an exception; the name prompt refuses blank answers, trims and
 * remembers them; the version text is parsed; and the reminder popup sits at the bottom right of
 * the screen and closes on its timer. Where a modal dialog is involved, the test registers a
 * whenModal callback before the call that opens the dialog, and that callback drives the dialog
 * while it is shown.
 */
#include "AppContext.h"
#include "InputNameFrm.h"
#include "Messages.h"
#include "ModalDriver.h"
#include "NewDbPassFrm.h"
#include "PldrApplication.h"
#include "ProessMessageFrm.h"
#include "RecordingMessages.h"
#include "Reminders.h"
#include "ShowMessageUnt.h"
#include "functionUnt.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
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
    void messageBoxIsCentredOnItsWindow_data();
    void messageBoxIsCentredOnItsWindow();
    void newDatabasePasswordIsAskedOnTheScreensCentre();
    void captionsAreShownAlone();
};

namespace {

bool sameCentre(const QRect &a, const QRect &b)
{
    // Two pixels of slack absorb rounding when an odd-sized window is centred: centres at
    // (100,100) and (101,101) differ by 2 and pass, while (102,101) differs by 3 and fails.
    return (a.center() - b.center()).manhattanLength() <= 2;
}

} // namespace

void TestSharedWindows::progressShowsOverTheMainWindowAndHidesOnError()
{
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 800, 600);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    // Although the main window is its parent, the progress window must still be its own top-level
    // window, which the isWindow check below confirms.
    TProessMessageFrm progress(&mainWindow);
    auto *label = progress.findChild<QLabel *>(u"Label1"_s);
    // Stale text is put in first so the check below proves the scope replaces it rather than
    // leaving it.
    label->setText(u"上一次的文字"_s);

    // The throw leaves the block while the scope is alive, so hiding has to happen during stack
    // unwinding; the check after the catch proves the window is not left on screen.
    try {
        ProgressScope scope(progress, u"查询数据..."_s);
        QVERIFY(progress.isVisible());
        QVERIFY(progress.isWindow());
        QCOMPARE(progress.frameGeometry().center(), mainWindow.frameGeometry().center());
        // A plain message shows no bar.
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
    // The text comes from the default even though the last text set was a step message.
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
        // The first click left the dialog open and cleared the field; this answer has surrounding
        // spaces, and the expected result shows they are trimmed before it is returned.
        edit->setText(u"  A4横版 "_s);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QCOMPARE(prompt.ask(u"新建报表"_s, u"新的报表名称"_s), std::optional<QString>(u"A4横版"_s));
    QVERIFY(refusedAndStillOpen);
    QCOMPARE(prompt.windowTitle(), u"新建报表"_s);
    // The warning is built from the prompt label passed to ask, with a fixed prefix in front of
    // it.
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
    // This second ask passes no text of its own, so the field shows the previously accepted
    // answer; clicking BitBtn2 cancels, which makes ask return nullopt.
    whenModal<TInputNameF>([&](TInputNameF *dialog) {
        shown = dialog->findChild<QLineEdit *>(u"Edit1"_s)->text();
        dialog->findChild<QPushButton *>(u"BitBtn2"_s)->click();
    });
    QCOMPARE(prompt.ask(u"新建报表"_s, u"新的报表名称"_s), std::nullopt);
    QCOMPARE(shown, u"送货单"_s);

    // A question with a text of its own shows that text.
    whenModal<TInputNameF>([&](TInputNameF *dialog) {
        shown = dialog->findChild<QLineEdit *>(u"Edit1"_s)->text();
        // The third argument to ask takes precedence over the remembered answer, and Escape
        // cancels just like the cancel button.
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
    // Every data row also checks that the program's own version text always has four parts.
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
    // Only belowMin and aboveMax are set, so lblJS stays empty and no customer IDs are recorded.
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
    // The right and bottom edges of the frame must meet the available area exactly, so the popup
    // clears any taskbar.
    QCOMPARE(popup->frameGeometry().right(), available.right());
    QCOMPARE(popup->frameGeometry().bottom(), available.bottom());

    auto *timer = popup->findChild<QTimer *>(u"time1"_s);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 10000);
    // The popup's own 10-second interval is shortened so that QTRY_VERIFY, which polls, sees the
    // popup close without waiting.
    timer->setInterval(10);
    QTRY_VERIFY(!popup->isVisible());
    // Hidden, not freed: it belongs to the main window.
    QCOMPARE(mainWindow.findChild<TShowMessageFrm *>(), popup);
    QVERIFY(!timer->isActive());
}

void TestSharedWindows::messageBoxIsCentredOnItsWindow_data()
{
    QTest::addColumn<bool>("ownerShown");
    QTest::addColumn<bool>("ownerActive");
    QTest::newRow("over the active window") << true << true;
    // The dialog that is running owns the box even when the program is not the active one.
    QTest::newRow("over a running dialog, program inactive") << true << false;
    QTest::newRow("no window shown yet") << false << false;
}

void TestSharedWindows::messageBoxIsCentredOnItsWindow()
{
    QFETCH(bool, ownerShown);
    QFETCH(bool, ownerActive);
    QDialog owner;
    // The owner is placed off-centre so that centring on it can be told apart from centring on the
    // screen.
    owner.setGeometry(40, 50, 500, 400);   // away from the screen's centre
    if (ownerShown) {
        owner.setModal(true);
        owner.show();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        if (!ownerActive)
            QApplication::setActiveWindow(nullptr);
    }
    WidgetMessages messages(u"程序标题"_s);
    QRect frame;
    QWidget *parent = nullptr;
    QString title;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        frame = box->frameGeometry();
        parent = box->parentWidget();
        title = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    messages.plain(u"OK"_s);

    QCOMPARE(title, u"程序标题"_s);
    QCOMPARE(parent, ownerShown ? &owner : nullptr);
    // With no window shown, the box has no parent and is centred on the screen's available area
    // instead.
    const QRect area = ownerShown ? owner.frameGeometry() : owner.screen()->availableGeometry();
    QVERIFY(sameCentre(frame, area));
}

void TestSharedWindows::newDatabasePasswordIsAskedOnTheScreensCentre()
{
    RecordingMessages messages;
    NullProgress progress;
    AppContext app(messages, progress);
    // Because its parent is never shown, the dialog cannot centre on it and falls back to the
    // screen's centre.
    QWidget mainWindow;   // hidden until the login, as at start-up
    TNewDbPassF dialog(app, &mainWindow);
    QRect frame;
    whenModal<TNewDbPassF>([&](TNewDbPassF *shown) {
        frame = shown->frameGeometry();
        shown->reject();
    });
    dialog.exec();
    QVERIFY(sameCentre(frame, dialog.screen()->availableGeometry()));
}

// The window system shows a caption with the application's display name appended when
// one is set; the program sets none, so its windows show their captions alone.
void TestSharedWindows::captionsAreShownAlone()
{
    const QString name = QCoreApplication::applicationName();
    // Only the application name is set, so the display name can follow it only if no display name
    // was set, for instance by PldrApplication.
    QCoreApplication::setApplicationName(u"probe"_s);
    const QString displayName = QGuiApplication::applicationDisplayName();
    // The original name is restored before the comparison, because a failing QCOMPARE returns at
    // once and would otherwise skip the restore.
    QCoreApplication::setApplicationName(name);
    QCOMPARE(displayName, u"probe"_s);
}

int main(int argc, char *argv[])
{
    // The program's own application object, for what it sets for every window.
    PldrApplication app(argc, argv);
    // Fixing the assumed resolution at 96 DPI keeps font and window pixel sizes the same whatever
    // DPI the screen reports.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestSharedWindows test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sharedwindows.moc"
