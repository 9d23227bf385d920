/*
 * Builds every folder from the program folder, adding "/" only when missing: "/opt/x" gives
 * DataPath "/opt/x/data/".
 */
#include "AppPaths.h"

using namespace Qt::StringLiterals;

AppPaths AppPaths::forProgramFolder(const QString &folder)
{
    AppPaths p;
    p.AppPath = folder.endsWith(u'/') ? folder : folder + u'/';
    p.DataPath = p.AppPath + u"data/"_s;
    p.ReportPath = p.AppPath + u"report/"_s;
    p.TempPath = p.AppPath + u"temp/"_s;
    p.BackupPath = p.AppPath + u"../数据库备份/"_s;
    return p;
}
