#include "GridEnterKey.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPersistentModelIndex>

GridEnterKey::GridEnterKey(QAbstractItemView *grid, Rule rule)
    : QObject(grid)
    , m_grid(grid)
    , m_rule(std::move(rule))
{
}

GridEnterKey *GridEnterKey::install(QAbstractItemView *grid, Rule rule)
{
    auto *filter = new GridEnterKey(grid, std::move(rule));
    grid->installEventFilter(filter);
    return filter;
}

bool GridEnterKey::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_grid || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return false;
    if (m_grid->indexWidget(current)) {
        // The key comes from the cell's editor, whose delegate has just queued the
        // commit: acting now would read the old value and reset the editor to it.
        const QPersistentModelIndex cell(current);
        QMetaObject::invokeMethod(
            this,
            [this, cell] {
                if (cell.isValid())
                    m_rule(cell);
            },
            Qt::QueuedConnection);
        return true;
    }
    return m_rule(current);
}
