/*
 * Records every box in entries, in call order, and answers from scripted lists that are used front
 * first: answers for Yes/No questions and choices for Yes/No/Cancel.
 */
#include "RecordingMessages.h"

bool RecordingMessages::show(Icon icon, const QString &caption, const QString &text, bool yesNo)
{
    entries.append({icon, caption, text, false});
    if (!yesNo)
        return true;
    // show and askDefaultYes draw from one answers list, so questions are answered in call order.
    return answers.isEmpty() ? false : answers.takeFirst();
}

bool RecordingMessages::askDefaultYes(const QString &text, const QString &caption)
{
    entries.append({Icon::Question, caption, text, true});
    return answers.isEmpty() ? false : answers.takeFirst();
}

Messages::Answer RecordingMessages::askYesNoCancel(const QString &text, const QString &caption, Icon icon)
{
    entries.append({icon, caption, text, false});
    return choices.isEmpty() ? Answer::Cancel : choices.takeFirst();
}

QStringList RecordingMessages::texts() const
{
    QStringList result;
    for (const Entry &e : entries)
        result << e.text;
    return result;
}
