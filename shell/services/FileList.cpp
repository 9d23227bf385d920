#include "FileList.h"

#include <QDir>

bool ListFiles(const QString &folder, const QString &mask, QStringList &list)
{
    const QDir dir(folder);
    if (!dir.exists())
        return true;
    // Name filters match without regard to case, as the masks of the original platform did.
    list << dir.entryList({mask}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                          QDir::Unsorted);
    return true;
}
