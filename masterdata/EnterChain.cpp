/*
 * Installs itself as an event filter on each listed field; Return or Enter in one of them moves
 * the focus to the next field, or runs onLast in the last one, and the key is consumed.
 */
#include "EnterChain.h"

#include <QKeyEvent>

EnterChain::EnterChain(const QList<QWidget *> &fields, std::function<void()> onLast, QObject *parent)
    : QObject(parent)
    , m_onLast(std::move(onLast))
{
    for (QWidget *field : fields) {
        m_fields << field;
        field->installEventFilter(this);
    }
}

bool EnterChain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Keys sent to a widget that is not in the list pass on unhandled.
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i] != watched)
            continue;
        if (i + 1 < m_fields.size())
            m_fields[i + 1]->setFocus(Qt::TabFocusReason);
        else if (m_onLast)
            m_onLast();
        return true;
    }
    return false;
}
