#pragma once

#include <QApplication>

class Messages;

// The application object. Slots catch their own errors; this is the last net for an
// error that one of them let through, which is shown instead of ending the program.
class PldrApplication : public QApplication
{
public:
    PldrApplication(int &argc, char **argv);
    void setMessages(Messages *messages) { m_messages = messages; }
    bool notify(QObject *receiver, QEvent *event) override;

private:
    Messages *m_messages = nullptr;
};
