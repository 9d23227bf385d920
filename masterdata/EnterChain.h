#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Enter in one field of a dialog moves the focus to the next, as the dialogs of
// this program have always done; Enter in the last field runs the dialog's action.
class EnterChain : public QObject
{
public:
    EnterChain(const QList<QWidget *> &fields, std::function<void()> onLast, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> m_fields;
    std::function<void()> m_onLast;
};
