#include "AppContext.h"
#include "MainFrm.h"
#include "Messages.h"
#include "PldrApplication.h"
#include "ProessMessageFrm.h"

int main(int argc, char *argv[])
{
    PldrApplication app(argc, argv);
    WidgetMessages messages;
    app.setMessages(&messages);
    NullProgress noProgress;
    AppContext context(messages, noProgress);

    TMainF mainF(context);
    // The one progress window of the run, hidden until a long operation shows it.
    TProessMessageFrm progress(&mainF);
    context.setProgress(progress);
    if (mainF.FormCreate(AppPaths::forUser(QCoreApplication::applicationDirPath())) == TMainF::StartUp::Quit)
        return 0;
    if (!mainF.isVisible())
        mainF.showMaximized();
    return app.exec();
}
