/*
 * Shows the program's message boxes as modal QMessageBox dialogs and centres windows on their
 * owners. Each WidgetMessages method builds a CentredMessageBox owned by boxOwner(), fills in the
 * icon, caption and text through prepare, sets the buttons, and maps the result of exec() to the
 * Messages answer. An empty caption falls back to the program title given at construction.
 * centreWindow runs from the box's showEvent, once its frame size is known.
 */
#include "Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

// Its size is known only once it is shown, so it is centred then.
class CentredMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        // The parent is the widget boxOwner() chose; when there is none, the box is centred on the
        // screen.
        centreWindow(this, parentWidget());
    }
};

} // namespace

void centreWindow(QWidget *window, const QWidget *owner)
{
    const QWidget *ownerWindow = owner ? owner->window() : nullptr;
    // Without an owner the primary screen is used; without any screen the window stays where it
    // is.
    QScreen *screen = ownerWindow ? ownerWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect area = ownerWindow && ownerWindow->isVisible() ? ownerWindow->frameGeometry() : available;
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    // Clamps the window into the available area: on a 1920-wide screen starting at 0, a 400-wide
    // frame with its left edge at -50 moves to 0. qMax comes last, so a window wider than the
    // screen keeps its left edge visible.
    frame.moveLeft(qMax(available.left(), qMin(frame.left(), available.right() - frame.width() + 1)));
    frame.moveTop(qMax(available.top(), qMin(frame.top(), available.bottom() - frame.height() + 1)));
    window->move(frame.topLeft());
}

WidgetMessages::WidgetMessages(const QString &programTitle)
    : m_programTitle(programTitle)
{
}

namespace {

void prepare(QMessageBox &box, Messages::Icon icon, const QString &caption, const QString &text)
{
    switch (icon) {
    case Messages::Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Messages::Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Messages::Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Messages::Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Messages::Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    box.setWindowTitle(caption);
    // A lone carriage return breaks the line in a Windows message box; here only "\n" does.
    QString shown = text;
    // "\r\n" is replaced first, so it gives one line break rather than two.
    shown.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    box.setText(shown);
}

QWidget *boxOwner()
{
    QWidget *owner = QApplication::activeModalWidget();
    // A running dialog comes first, so the box sits over that dialog and not over the window
    // behind it.
    return owner ? owner : QApplication::activeWindow();
}

} // namespace

Messages::Answer WidgetMessages::askYesNoCancel(const QString &text, const QString &caption, Icon icon)
{
    CentredMessageBox box(boxOwner());
    prepare(box, icon, caption.isEmpty() ? m_programTitle : caption, text);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Enter and Escape both answer Cancel.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Any result other than Yes or No, such as closing the box, counts as Cancel.
    default: return Answer::Cancel;
    }
}

bool WidgetMessages::askDefaultYes(const QString &text, const QString &caption)
{
    CentredMessageBox box(boxOwner());
    prepare(box, Icon::Question, caption.isEmpty() ? m_programTitle : caption, text);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool WidgetMessages::show(Icon icon, const QString &caption, const QString &text, bool yesNo)
{
    CentredMessageBox box(boxOwner());
    prepare(box, icon, caption.isEmpty() ? m_programTitle : caption, text);
    if (yesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // Any result other than No counts as true, so an OK-only box always returns true.
    return box.exec() != QMessageBox::No;
}
