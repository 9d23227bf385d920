/*
 * A reminder popup at the bottom right of the screen that closes itself ten seconds after each
 * show. setReminders fills only the lines with a non-zero count. Clicking a filled line checks the
 * user's right and emits a signal, which showReminderPopup connects to opening the settlement or
 * stock warning window.
 */
#include "ShowMessageUnt.h"

#include "AppContext.h"
#include "Reminders.h"
#include "WindowRegistry.h"

#include "ui_ShowMessageUnt.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

using namespace Qt::StringLiterals;

TShowMessageFrm::TShowMessageFrm(AppContext &app, QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TShowMessageFrm>())
    , m_time1(new QTimer(this))
{
    m_ui->setupUi(this);
    m_time1->setObjectName(u"time1"_s);
    // Single-shot and restarted by each showEvent, it closes the popup once.
    m_time1->setInterval(10000);
    m_time1->setSingleShot(true);
    connect(m_time1, &QTimer::timeout, this, &TShowMessageFrm::time1Timer);
    // QLabels have no click signal, so the filter turns a left-button release on them into one.
    for (QLabel *line : {m_ui->lblJS, m_ui->lblMin, m_ui->lblMax})
        line->installEventFilter(this);
    FormCreate();
}

TShowMessageFrm::~TShowMessageFrm() = default;

void TShowMessageFrm::FormCreate()
{
    m_ui->lblJS->clear();
    m_ui->lblMin->clear();
    m_ui->lblMax->clear();
    m_customerIds.clear();
    m_customerIdList.clear();
    placeAtBottomRight();
}

void TShowMessageFrm::setReminders(const ReminderCounts &counts)
{
    // The ids are dropped when no customer is due.
    m_customerIds = counts.dueCustomers > 0 ? counts.customerIds : QString();
    m_customerIdList = counts.dueCustomers > 0 ? counts.customerIdList : QList<int>();
    // A zero count leaves its line empty, which the event filter treats as not clickable.
    if (counts.dueCustomers > 0)
        m_ui->lblJS->setText(u"有[%1]个客户需要近期结算！"_s.arg(counts.dueCustomers));
    if (counts.belowMin > 0)
        m_ui->lblMin->setText(u"有[%1]种物资库存低于预警！"_s.arg(counts.belowMin));
    if (counts.aboveMax > 0)
        m_ui->lblMax->setText(u"有[%1]种物资库存高于预警！"_s.arg(counts.aboveMax));
}

void TShowMessageFrm::placeAtBottomRight()
{
    const QScreen *where = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect available = where->availableGeometry();
    // The frame is known only once the window is shown; until then its size stands in.
    const QSize outer = frameGeometry().size().expandedTo(size());
    // QRect's right and bottom are the last pixel, hence the +1: with a 1920-wide area and a
    // 300-wide frame, x is 1620.
    move(available.right() + 1 - outer.width(), available.bottom() + 1 - outer.height());
}

void TShowMessageFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Placed again once shown, when the real frame size is known.
    placeAtBottomRight();
    m_time1->start();
}

void TShowMessageFrm::closeEvent(QCloseEvent *event)
{
    m_time1->stop();
    QDialog::closeEvent(event);
}

bool TShowMessageFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const auto *line = qobject_cast<QLabel *>(watched);
        // An empty line has nothing to click.
        if (line && !line->text().isEmpty()) {
            if (line == m_ui->lblJS)
                lblJSClick();
            else if (line == m_ui->lblMin)
                lblMinClick();
            else if (line == m_ui->lblMax)
                lblMaxClick();
            // The click is consumed, so the label does not handle it further.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TShowMessageFrm::time1Timer()
{
    close();
}

void TShowMessageFrm::lblJSClick()
{
    if (m_app.checkPermission(u"结算"_s))
        emit settlementRequested(m_customerIdList);
}

void TShowMessageFrm::lblMinClick()
{
    if (m_app.checkPermission(u"库存预警查询"_s))
        emit stockWarningRequested(1);
}

void TShowMessageFrm::lblMaxClick()
{
    if (m_app.checkPermission(u"库存预警查询"_s))
        emit stockWarningRequested(2);
}

void showReminderPopup(AppContext &app, QWidget *mainWindow, const ReminderCounts &counts)
{
    // Owned by the main window; closing only hides it.
    auto *popup = new TShowMessageFrm(app, mainWindow);
    popup->setReminders(counts);
    // With the popup as context, the connection ends with the popup; app is captured by reference
    // and must outlive it.
    QObject::connect(popup, &TShowMessageFrm::settlementRequested, popup, [&app, popup](const QList<int> &ids) {
        const bool wasOpen = app.windows().isOpen(WindowKind::Settlement);
        WindowRequest request;
        request.ids = ids;
        // The popup closes only if the settlement window opened and was not open before; otherwise
        // it stays.
        if (app.windows().open(WindowKind::Settlement, request, popup->parentWidget()) && !wasOpen)
            popup->close();
    });
    // The popup goes first, so the modal query is not left under a window that stays on top.
    QObject::connect(popup, &TShowMessageFrm::stockWarningRequested, popup, [&app, popup](int limitItem) {
        WindowRequest request;
        request.preset.insert(u"limitItem"_s, limitItem);
        popup->close();
        app.windows().open(WindowKind::StockWarningQuery, request, popup->parentWidget());
    });
    // Showing the popup places it and starts the close timer.
    popup->show();
}
