#pragma once

#include <QString>
#include <QStringList>

// Adds the names (without folder) of the entries of folder that match mask, folders
// included, to list in the order the file system gives them. A missing folder adds
// nothing. Always returns true.
bool ListFiles(const QString &folder, const QString &mask, QStringList &list);
