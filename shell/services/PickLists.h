#pragma once

#include <QStringList>

class AppContext;
class Db;

// The drop-down items that many windows copy: read once at start-up and read again
// when the list editors save (the code tables) or the product window closes (the
// product codes).
class PickLists
{
public:
    QStringList colors;          // an empty item first, so that "no colour" can be chosen
    QStringList packagings;
    QStringList units;
    QStringList processings;
    QStringList profileCodes;
    QStringList hardwareCodes;

    void FillColorCombo(const Db &db);
    void FillPackagingCombo(const Db &db);
    void FillUnitCombo(const Db &db);
    void FillProcessingCombo(const Db &db);
    void FillProfileCodeCombo(const Db &db);
    void FillHardwareCodeCombo(const Db &db);
};

// Fills the cached pick lists of the context at start-up, in the order the start-up
// asks for them.
void fillPickListsAtStartUp(AppContext &app);
