/*
 * Sets up the application, widget messages and a no-op progress, passes them to the main form,
 * then runs the event loop.
 */
#include "AppContext.h"
#include "MainFrm.h"
#include "Messages.h"
#include "PldrApplication.h"
#include "Progress.h"

int main(int argc, char *argv[])
{
    PldrApplication app(argc, argv);
    WidgetMessages messages;
    app.setMessages(&messages);
    NullProgress progress;
    AppContext context(messages, progress);

    TMainF mainF(context);
    if (mainF.FormCreate(QCoreApplication::applicationDirPath()) == TMainF::StartUp::Quit)
        return 0;
    // Maximized only if FormCreate left the form hidden.
    if (!mainF.isVisible())
        mainF.showMaximized();
    return app.exec();
}
