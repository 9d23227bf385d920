/*
 * Loads Qt's qtbase_zh_CN translation from Qt's translations folder and installs it; the
 * application owns the translator.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

bool installQtTranslations(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(u"qtbase_zh_CN"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Never installed, so it is freed here.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
