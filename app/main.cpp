#include "AppContext.h"
#include "Demonstration.h"
#include "DocumentWindows.h"
#include "MainFrm.h"
#include "MasterdataWindows.h"
#include "Messages.h"
#include "PldrApplication.h"
#include "ProessMessageFrm.h"
#include "QueryWindows.h"

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    PldrApplication app(argc, argv);
    // The application title: the caption of a message box that has none of its own.
    WidgetMessages messages(u"Velmora型材五金进销存软件"_s);
    app.setMessages(&messages);
    NullProgress noProgress;
    AppContext context(messages, noProgress);

    TMainF mainF(context);
    registerMasterdataWindows(context);
    registerDocumentWindows(context);
    registerQueryWindows(context);
    // The one progress window of the run, hidden until a long operation shows it.
    TProessMessageFrm progress(&mainF);
    context.setProgress(progress);
    const AppPaths paths = AppPaths::forUser(QCoreApplication::applicationDirPath());
    // --demo: the demonstration shop in its own folder, never the user's database.
    const bool demonstration = app.arguments().contains(u"--demo"_s);
    const TMainF::StartUp startUp = demonstration ? Demonstration::start(mainF, paths) : mainF.FormCreate(paths);
    if (startUp == TMainF::StartUp::Quit)
        return 0;
    if (!mainF.isVisible())
        mainF.showMaximized();
    return app.exec();
}
