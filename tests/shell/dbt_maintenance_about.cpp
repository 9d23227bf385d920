/*
 * Drives the About box from the main window's menu action and checks its labels, its address link
 * and the link's colour while hovered. init registers m_opened as the desktop handler for http,
 * https and file, so any URL the box opens is recorded rather than launched; cleanup removes those
 * handlers. Fixture writes the given web address into the settings, and openAbout opens the box,
 * hands it to a check and closes it.
 */
#include "AbortFrm.h"
#include "AppContext.h"
#include "AppFixture.h"
#include "Db.h"
#include "MainFrm.h"
#include "ModalDriver.h"
#include "OpenedFiles.h"
#include "TestDb.h"
#include "functionUnt.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The main window over a test database, logged in as the manager, with the given
// web address in the settings.
struct Fixture : AppFixture
{
    // This member is built before the constructor body stores the web address, so the box must
    // read the address from the settings when it opens.
    TMainF mainF{app};

    explicit Fixture(const QString &webAddress)
    {
        ConnSettings settings;
        settings.webAddress = webAddress;
        app.setSettings(settings);
    }

    // Opens the box from the menu, lets check look at it, and closes it with its button.
    void openAbout(const std::function<void(TAbortF *)> &check)
    {
        bool shown = false;
        // The handler is armed before the action is triggered, because the box is modal and
        // trigger returns only after it has closed.
        whenModal<TAbortF>([&](TAbortF *box) {
            shown = true;
            check(box);
            box->findChild<QPushButton *>(u"Button1"_s)->click();
        });
        QAction *item = mainF.findChild<QAction *>(u"N37"_s);
        item->setVisible(true);
        item->trigger();
        QVERIFY(shown);
    }
};

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        PLDR_REQUIRE_ENGINE();
        // Each test and data row starts with no recorded URLs.
        m_opened.urls.clear();
        for (const QString &scheme : {u"http"_s, u"https"_s, u"file"_s})
            QDesktopServices::setUrlHandler(scheme, &m_opened, "open");
    }
    void cleanup()
    {
        for (const QString &scheme : {u"http"_s, u"https"_s, u"file"_s})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    void textsAndLink_data();
    void textsAndLink();
    void linkTurnsBlueWhileHovered();

private:
    OpenedFiles m_opened;
};

void TestAbout::textsAndLink_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QList<QUrl>>("opened");
    QTest::newRow("address") << u"www.velmora.example"_s << u"网    址：www.velmora.example"_s
                             << QList<QUrl>{QUrl(u"http://www.velmora.example"_s)};
    QTest::newRow("with scheme") << u"https://velmora.example/cn"_s << u"网    址：https://velmora.example/cn"_s
                                 << QList<QUrl>{QUrl(u"https://velmora.example/cn"_s)};
    QTest::newRow("none") << QString() << u"网    址："_s << QList<QUrl>();
    QTest::newRow("blank") << u"  "_s << u"网    址：  "_s << QList<QUrl>();
}

// The box shows the version, the name and the setting's address, and a click on the
// address hands it to the desktop; without one nothing is opened.
void TestAbout::textsAndLink()
{
    QFETCH(QString, setting);
    QFETCH(QString, shown);
    QFETCH(QList<QUrl>, opened);
    Fixture f(setting);
    // The version label is compared against this text, so it must not be empty for that check to
    // mean anything.
    QVERIFY(!GetFileVersionText().isEmpty());
    f.openAbout([&](TAbortF *box) {
        QCOMPARE(box->windowTitle(), u"关于"_s);
        QCOMPARE(box->parentWidget(), &f.mainF);
        QCOMPARE(box->findChild<QLabel *>(u"Label1"_s)->text(), u"版本号："_s + GetFileVersionText());
        QCOMPARE(box->findChild<QLabel *>(u"Label2"_s)->text(), u"Velmora型材五金进销存管理软件"_s);
        QCOMPARE(box->findChild<QPushButton *>(u"Button1"_s)->text(), u"确定"_s);
        auto *link = box->findChild<QLabel *>(u"lblwww"_s);
        QCOMPARE(link->text(), shown);
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        // Nothing is opened before the link is clicked.
        QVERIFY(m_opened.urls.isEmpty());
        QTest::mouseClick(link, Qt::LeftButton);
    });
    QCOMPARE(m_opened.urls, opened);
    QVERIFY(f.messages.entries.isEmpty());
}

void TestAbout::linkTurnsBlueWhileHovered()
{
    Fixture f(u"www.velmora.example"_s);
    f.openAbout([&](TAbortF *box) {
        auto *link = box->findChild<QLabel *>(u"lblwww"_s);
        auto colour = [link] { return link->palette().color(QPalette::WindowText); };
        QCOMPARE(colour(), QColor(Qt::black));
        // An enter event is sent directly instead of moving a real pointer, so the colour change
        // is tested without a mouse.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), link->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(link, &enter);
        QCOMPARE(colour(), QColor(Qt::blue));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(link, &leave);
        QCOMPARE(colour(), QColor(Qt::black));
    });
    // Hovering alone opens nothing.
    QVERIFY(m_opened.urls.isEmpty());
}

QTEST_MAIN(TestAbout)
#include "dbt_maintenance_about.moc"
