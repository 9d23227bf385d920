#include "RecordingMessages.h"

bool RecordingMessages::show(Icon icon, const QString &caption, const QString &text, bool yesNo)
{
    entries.append({icon, caption, text});
    if (!yesNo)
        return true;
    return answers.isEmpty() ? false : answers.takeFirst();
}

QStringList RecordingMessages::texts() const
{
    QStringList result;
    for (const Entry &e : entries)
        result << e.text;
    return result;
}
