/*
 * Implements the close-box filter in two builds chosen by PLDR_HAVE_XCB. With XCB, forDisplay
 * looks up the two window-manager atoms on the program's X11 connection and gives no filter when
 * either is missing. nativeEventFilter then matches each client message against those atoms and
 * the watched window, and it acts only while a modal window is active. Without XCB, readsX11 says
 * false, forDisplay gives nothing and the filter passes every event on.
 */
#include "CloseBoxFilter.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#ifdef PLDR_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#endif

CloseBoxFilter::CloseBoxFilter(QWidget &window, quint32 protocols, quint32 deleteWindow)
    : m_window(&window)
    , m_protocols(protocols)
    , m_deleteWindow(deleteWindow)
{
}

#ifdef PLDR_HAVE_XCB

bool CloseBoxFilter::readsX11()
{
    return true;
}

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // With only_if_exists set, an atom the server does not know comes back as XCB_ATOM_NONE
    // instead of being created; the reply is allocated by XCB, so it is freed with std::free, and
    // a failed request also yields NONE.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, true, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

} // namespace

std::unique_ptr<CloseBoxFilter> CloseBoxFilter::forDisplay(QWidget &window)
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return {};
    const xcb_atom_t protocols = atom(x11->connection(), "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(x11->connection(), "WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE)
        return {};
    return std::make_unique<CloseBoxFilter>(window, protocols, deleteWindow);
}

bool CloseBoxFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !m_window || !QApplication::activeModalWidget())
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The mask clears the flag bit marking an event sent by another client, so a sent close
    // request still matches.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *request = static_cast<const xcb_client_message_event_t *>(message);
    const QWindow *window = m_window->windowHandle();
    if (request->format != 32 || request->type != m_protocols || request->data.data32[0] != m_deleteWindow
        || !window || request->window != window->winId())
        return false;
    // Not from inside the window system's event handling: the close asks questions.
    QWidget *target = m_window;
    QMetaObject::invokeMethod(target, [target] { target->close(); }, Qt::QueuedConnection);
    // Returning true tells Qt the event is handled, so it does not process the request itself.
    return true;
}

#else

bool CloseBoxFilter::readsX11()
{
    return false;
}

std::unique_ptr<CloseBoxFilter> CloseBoxFilter::forDisplay(QWidget &)
{
    return {};
}

bool CloseBoxFilter::nativeEventFilter(const QByteArray &, void *, qintptr *)
{
    return false;
}

#endif
