#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>

#include <memory>

class QWidget;

// Passes the window system's close request for one window on as a close() of that
// window while a modal window is open. Qt drops such a request for a window that a
// modal window blocks, so without this the main window's close box does nothing
// while a document editor is open. X11 is where a filter sees the request: Windows
// disables a blocked window, and Wayland hands out no event to filter.
class CloseBoxFilter : public QAbstractNativeEventFilter
{
public:
    // protocols and deleteWindow: the X11 atoms WM_PROTOCOLS and WM_DELETE_WINDOW.
    CloseBoxFilter(QWidget &window, quint32 protocols, quint32 deleteWindow);
    // The filter for the window on the program's X11 display; none elsewhere.
    static std::unique_ptr<CloseBoxFilter> forDisplay(QWidget &window);
    // Whether this build reads X11 events at all.
    static bool readsX11();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QPointer<QWidget> m_window;
    quint32 m_protocols;
    quint32 m_deleteWindow;
};
