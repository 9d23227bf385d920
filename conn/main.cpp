#include "AppPaths.h"
#include "MainUnt.h"
#include "Messages.h"
#include "QtTranslations.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(u"conn"_s);
    installQtTranslations(app);
    WidgetMessages messages(u"Velmora型材五金进销存数据库连接设置"_s);
    TForm1 form(messages, AppPaths::forUser(QCoreApplication::applicationDirPath()));
    form.show();
    // Closing the dialog, by its button or its close box, ends the program.
    QObject::connect(&form, &QDialog::finished, &app, &QCoreApplication::quit);
    return app.exec();
}
