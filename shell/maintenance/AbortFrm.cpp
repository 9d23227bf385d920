/*
 * Builds the about dialog from its designer form, with version and web address. An event filter
 * turns the address label into a link: blue while hovered, black otherwise. A left click released
 * over it opens the address through QDesktopServices.
 */
#include "AbortFrm.h"
#include "ui_AbortFrm.h"

#include "AppContext.h"
#include "functionUnt.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

using namespace Qt::StringLiterals;

TAbortF::TAbortF(AppContext &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TAbortF>())
{
    m_ui->setupUi(this);
    // Fixed to the laid-out size, so the box cannot be resized.
    setFixedSize(size());
    m_ui->Label1->setText(u"版本号："_s + GetFileVersionText());
    m_ui->lblwww->setText(u"网    址："_s + m_app.settings().webAddress);
    // Enter, leave and release events of the label arrive in eventFilter.
    m_ui->lblwww->installEventFilter(this);
    setLinkColour(Qt::black);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TAbortF::close);
}

TAbortF::~TAbortF() = default;

bool TAbortF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->lblwww) {
        switch (event->type()) {
        case QEvent::Enter:
            setLinkColour(Qt::blue);
            break;
        case QEvent::Leave:
            setLinkColour(Qt::black);
            break;
        case QEvent::MouseButtonRelease:
            // The release must fall inside the label, so pressing and dragging off it opens
            // nothing.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
                && m_ui->lblwww->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                lblwwwClick();
            break;
        default:
            break;
        }
    }
    // Events are passed on, never consumed.
    return QDialog::eventFilter(watched, event);
}

void TAbortF::lblwwwClick()
{
    const QString address = m_app.settings().webAddress.trimmed();
    // A blank address opens nothing. fromUserInput also takes an address without a scheme.
    if (address.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

void TAbortF::setLinkColour(const QColor &colour)
{
    QPalette palette = m_ui->lblwww->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_ui->lblwww->setPalette(palette);
}
