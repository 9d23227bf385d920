#pragma once

#include "Messages.h"

#include <QList>
#include <QStringList>

// Stands in for the message boxes: records every box and answers the Yes/No
// questions from a script (No once the script is used up), so no test waits.
class RecordingMessages : public Messages
{
public:
    struct Entry
    {
        Icon icon;
        QString caption;
        QString text;
        // A question Enter answers Yes.
        bool defaultYes = false;
    };

    bool show(Icon icon, const QString &caption, const QString &text, bool yesNo) override;
    bool askDefaultYes(const QString &text, const QString &caption) override;
    Answer askYesNoCancel(const QString &text, const QString &caption, Icon icon) override;

    QList<Entry> entries;
    QList<bool> answers;
    // The answers of Yes/No/Cancel boxes (Cancel once used up).
    QList<Answer> choices;

    QStringList texts() const;
    void clear() { entries.clear(); }
};
