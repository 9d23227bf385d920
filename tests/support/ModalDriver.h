#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts on the next modal dialog of class T as soon as it is shown, from inside its
// event loop; tests queue one driver per dialog they expect. The dialog `besides`,
// one that is open already, is passed over. A dialog that never comes leaves the
// driver polling until the test's own timeout, unless the test deletes the timer
// returned (which frees itself once it has acted).
template<class T>
QTimer *whenModal(std::function<void(T *)> action, QWidget *besides = nullptr)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, besides]() {
        T *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == besides)
            return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
    return timer;
}
