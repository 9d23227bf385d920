#pragma once

#include <QStringList>

class Db;
class QComboBox;

// Replaces the items of combo by items, as a window copies a cached pick list.
void setComboItems(QComboBox *combo, const QStringList &items);
// Fills combo with every maker name, of both kinds.
void FillMakerCombo(const Db &db, QComboBox *combo);
