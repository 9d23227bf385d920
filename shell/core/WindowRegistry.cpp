#include "WindowRegistry.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <memory>

namespace {

// Marks the MDI sub-window with the kind it was opened for.
const char kindProperty[] = "pldrWindowKind";

} // namespace

WindowRegistry::WindowRegistry(AppContext &app)
    : m_app(app)
{
}

WindowRegistry::~WindowRegistry() = default;

void WindowRegistry::registerDialog(WindowKind kind, DialogFactory factory)
{
    m_entries.insert(kind, Entry{std::move(factory), {}});
    emit registrationsChanged();
}

void WindowRegistry::registerMdiChild(WindowKind kind, ChildFactory factory)
{
    m_entries.insert(kind, Entry{{}, std::move(factory)});
    emit registrationsChanged();
}

void WindowRegistry::registerDialog(WindowKind kind, PlainDialogFactory factory)
{
    registerDialog(kind, [factory = std::move(factory)](AppContext &app, QWidget *owner, const WindowRequest &) {
        return factory(app, owner);
    });
}

void WindowRegistry::registerMdiChild(WindowKind kind, PlainChildFactory factory)
{
    registerMdiChild(kind, [factory = std::move(factory)](AppContext &app, QWidget *parent, const WindowRequest &) {
        return factory(app, parent);
    });
}

bool WindowRegistry::isRegistered(WindowKind kind) const
{
    return m_entries.contains(kind);
}

bool WindowRegistry::isOpen(WindowKind kind) const
{
    if (!m_area)
        return false;
    const QList<QMdiSubWindow *> open = m_area->subWindowList(QMdiArea::CreationOrder);
    return std::any_of(open.begin(), open.end(), [kind](const QMdiSubWindow *sub) {
        // A closed window stays in the list, hidden, until it has been deleted.
        const QVariant openKind = sub->property(kindProperty);
        return !sub->isHidden() && openKind.isValid() && openKind.toInt() == int(kind);
    });
}

void WindowRegistry::setHost(QWidget *mainWindow, QMdiArea *area)
{
    m_mainWindow = mainWindow;
    m_area = area;
}

bool WindowRegistry::open(WindowKind kind, QWidget *owner)
{
    return exec(kind, WindowRequest(), owner).has_value();
}

bool WindowRegistry::open(WindowKind kind, const WindowRequest &request, QWidget *owner)
{
    return exec(kind, request, owner).has_value();
}

std::optional<int> WindowRegistry::exec(WindowKind kind, const WindowRequest &request, QWidget *owner)
{
    const auto it = m_entries.constFind(kind);
    if (it == m_entries.constEnd())
        return std::nullopt;
    if (it->child) {
        if (!openMdiChild(kind, it->child, request))
            return std::nullopt;
        return int(QDialog::Accepted);
    }
    // The factory is copied: the dialog may register windows while it is open.
    const DialogFactory factory = it->dialog;
    const std::unique_ptr<QDialog> dialog(factory(m_app, owner ? owner : m_mainWindow.data(), request));
    if (!dialog)
        return std::nullopt;
    if (!request.caption.isEmpty())
        dialog->setWindowTitle(request.caption);
    return dialog->exec();
}

void WindowRegistry::announceDocumentsChanged(WindowKind list)
{
    emit documentsChanged(list);
}

bool WindowRegistry::openMdiChild(WindowKind kind, const ChildFactory &factory, const WindowRequest &request)
{
    if (!m_area)
        return false;
    const QList<QMdiSubWindow *> open = m_area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *sub : open) {
        // A closed window stays in the list, hidden, until it has been deleted.
        const QVariant openKind = sub->property(kindProperty);
        if (!sub->isHidden() && openKind.isValid() && openKind.toInt() == int(kind)) {
            m_area->setActiveSubWindow(sub);
            sub->raise();
            if (sub->widget())
                sub->widget()->setFocus();
            return true;
        }
    }
    QWidget *widget = factory(m_app, m_area, request);
    if (!widget)
        return false;
    // The size a window asked for, or else its layout's, is lost in the sub-window,
    // which would open too small to show the columns; it stays within the area.
    const QSize wanted = widget->testAttribute(Qt::WA_Resized) ? widget->size().expandedTo(widget->sizeHint())
                                                                : widget->sizeHint();
    QMdiSubWindow *sub = m_area->addSubWindow(widget);
    const QSize frame = sub->size() - sub->contentsRect().size();
    sub->resize((wanted + frame).boundedTo(m_area->viewport()->size()));
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setProperty(kindProperty, int(kind));
    sub->show();
    // Placed by the area, a large window may reach past its edge: it moves back in.
    const QRect area = m_area->viewport()->rect();
    if (!area.contains(sub->geometry()))
        sub->move(std::max(0, std::min(sub->x(), area.width() - sub->width())),
                  std::max(0, std::min(sub->y(), area.height() - sub->height())));
    m_area->setActiveSubWindow(sub);
    widget->setFocus();
    return true;
}

void closeWindowOf(QWidget *widget)
{
    QWidget *frame = widget->parentWidget();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(frame))
        sub->close();
    else if (auto *dialog = qobject_cast<QDialog *>(frame))
        dialog->reject();
    else
        widget->close();
}
