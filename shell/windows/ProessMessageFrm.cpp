/*
 * A frameless, always-on-top progress window that centres itself over the main window, shows a
 * message and turns a spinner. The twelve spinner frames are drawn once at construction. A timer
 * started on each show steps through them and is stopped on close.
 */
#include "ProessMessageFrm.h"

#include "ui_ProessMessageFrm.h"

#include <QCoreApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A ring of dots with one bright dot going round: the busy picture.
QList<QPixmap> spinnerFrames(int size, const QColor &color)
{
    constexpr int dots = 12;
    QList<QPixmap> frames;
    for (int frame = 0; frame < dots; ++frame) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double radius = size * 0.38;
        for (int dot = 0; dot < dots; ++dot) {
            const double angle = 2 * M_PI * dot / dots;
            QColor c = color;
            // Brightness grows forward round the ring from the frame's own dot. In frame 0, dot 0
            // has alpha 0.15, dot 1 about 0.23 and dot 11 the full 1.0, so the bright dot advances
            // one place per frame.
            c.setAlphaF(0.15 + 0.85 * ((dot - frame + dots) % dots) / double(dots - 1));
            p.setBrush(c);
            // Angle 0 is at the top and y grows downward, so the dots run clockwise.
            p.drawEllipse(QPointF(size / 2.0 + radius * std::sin(angle), size / 2.0 - radius * std::cos(angle)),
                          size * 0.07, size * 0.07);
        }
        frames << pixmap;
    }
    return frames;
}

} // namespace

TProessMessageFrm::TProessMessageFrm(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_ui(std::make_unique<Ui::TProessMessageFrm>())
{
    m_ui->setupUi(this);
    m_frames = spinnerFrames(m_ui->RxGIFAnimator1->width(), palette().color(QPalette::Highlight));
    // At 80 ms per frame, one turn of twelve frames takes about a second.
    m_animation.setInterval(80);
    connect(&m_animation, &QTimer::timeout, this, &TProessMessageFrm::nextFrame);
}

TProessMessageFrm::~TProessMessageFrm() = default;

void TProessMessageFrm::showProgress()
{
    // Centred on the main window only while it is visible, otherwise on the screen's available
    // area.
    const QWidget *over = parentWidget() && parentWidget()->isVisible() ? parentWidget() : nullptr;
    const QRect area = over ? over->frameGeometry() : screen()->availableGeometry();
    move(area.center() - rect().center());
    show();
}

void TProessMessageFrm::UpdateMessage(const QString &text)
{
    m_ui->Label1->setText(text);
    repaint();
    QCoreApplication::processEvents();
}

void TProessMessageFrm::hideProgress()
{
    hide();
}

QString TProessMessageFrm::message() const
{
    return m_ui->Label1->text();
}

void TProessMessageFrm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TProessMessageFrm::closeEvent(QCloseEvent *event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TProessMessageFrm::FormShow()
{
    m_ui->ProgressBar1->hide();
    // Reset on every show, so a previous operation's text and bar do not carry over.
    m_ui->ProgressBar1->setMinimum(0);
    m_ui->ProgressBar1->setValue(0);
    m_ui->Label1->setText(u"正在处理，请稍候..."_s);
    m_animation.start();
}

void TProessMessageFrm::FormClose()
{
    m_animation.stop();
}

void TProessMessageFrm::nextFrame()
{
    m_frame = (m_frame + 1) % int(m_frames.size());
    m_ui->RxGIFAnimator1->setPixmap(m_frames.at(m_frame));
}
