#include "PldrApplication.h"

#include "Db.h"
#include "Messages.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

PldrApplication::PldrApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(u"pldr"_s);
    // No display name: Qt would append it to the caption of every window.
    setApplicationVersion(QStringLiteral(PLDR_VERSION_TEXT));
    // Dates and numbers as a Chinese user writes them, whatever the system's locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Qt's own texts (Yes/No, the print and file dialogs) in Chinese, as the rest of the program.
    auto *translator = new QTranslator(this);
    if (translator->load(u"qtbase_zh_CN"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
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
