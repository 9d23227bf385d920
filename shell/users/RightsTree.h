#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rights a user can hold, in groups. The names are those the rights check is
// asked for; the group names are stored like the rights but asked for by nothing.
struct RightsGroup
{
    QString name;
    QStringList rights;
};

const QList<RightsGroup> &rightsTree();
// Every group and right name in tree order: each group followed by its rights.
QStringList allRightNames();
