#include "PldrApplication.h"

#include "Db.h"
#include "Messages.h"
#include "QtTranslations.h"

#include <QLocale>

using namespace Qt::StringLiterals;

PldrApplication::PldrApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(u"pldr"_s);
    // No display name: Qt would append it to the caption of every window.
    setApplicationVersion(QStringLiteral(PLDR_VERSION_TEXT));
    // Dates and numbers as a Chinese user writes them, whatever the system's locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    installQtTranslations(*this);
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
    return false;
}
