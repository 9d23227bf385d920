/*
 * Refills each cached list of PickLists from its table in AutoID order, replacing what it held.
 * fillPickListsAtStartUp runs all six on the context's database.
 */
#include "PickLists.h"

#include "AppContext.h"
#include "Db.h"
#include "Lookups.h"

using namespace Qt::StringLiterals;

void PickLists::FillColorCombo(const Db &db)
{
    colors = QStringList{QString()} + columnValues(db, u"select ysmc from ColorInfo order by AutoID"_s);
}

void PickLists::FillPackagingCombo(const Db &db)
{
    packagings = columnValues(db, u"select bzfs from BzfsInfo order by AutoID"_s);
}

void PickLists::FillUnitCombo(const Db &db)
{
    units = columnValues(db, u"select jldw from dwInfo order by AutoID"_s);
}

void PickLists::FillProcessingCombo(const Db &db)
{
    processings = columnValues(db, u"select jgyq from jgyqInfo order by AutoID"_s);
}

void PickLists::FillProfileCodeCombo(const Db &db)
{
    // Kind 1 is profile and 2 is hardware, as GetProductKind reports them; a repeated code appears
    // twice.
    profileCodes = Lookups(db).GetProductCodeList(1);
}

void PickLists::FillHardwareCodeCombo(const Db &db)
{
    hardwareCodes = Lookups(db).GetProductCodeList(2);
}

void fillPickListsAtStartUp(AppContext &app)
{
    const Db &db = app.db();
    PickLists &lists = app.pickLists();
    lists.FillColorCombo(db);
    lists.FillPackagingCombo(db);
    lists.FillUnitCombo(db);
    lists.FillProcessingCombo(db);
    lists.FillProfileCodeCombo(db);
    lists.FillHardwareCodeCombo(db);
}
