/*
 * Sets the program's names and version, and overrides notify so that a DbError or std::exception
 * thrown by an event handler is shown through m_messages, when set, instead of propagating out of
 * notify.
 */
#include "PldrApplication.h"

#include "Db.h"
#include "Messages.h"

using namespace Qt::StringLiterals;

PldrApplication::PldrApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(u"pldr"_s);
    setApplicationDisplayName(u"Velmora型材五金进销存软件"_s);
    setApplicationVersion(QStringLiteral(PLDR_VERSION_TEXT));
}

bool PldrApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError &e) {
        if (m_messages)
            m_messages->error(e.text());
    } catch (const std::exception &e) {
        if (m_messages)
            m_messages->error(QString::fromUtf8(e.what()));
    }
    // A caught exception reports the event as not handled.
    return false;
}
