/*
 * Fills combo boxes from name lists; clearing first keeps earlier items from piling up.
 */
#include "PickListCombos.h"

#include "Lookups.h"

#include <QComboBox>

void setComboItems(QComboBox *combo, const QStringList &items)
{
    combo->clear();
    combo->addItems(items);
}

void FillMakerCombo(const Db &db, QComboBox *combo)
{
    setComboItems(combo, Lookups(db).makerNames());
}
