#pragma once

#include <QString>

// The folders of the program, each with a trailing "/".
struct AppPaths
{
    QString AppPath;       // the folder of the program file
    QString DataPath;      // AppPath + "data/": the embedded database files
    QString ReportPath;    // AppPath + "report/": the report template folders
    QString TempPath;      // AppPath + "temp/": report exports
    QString BackupPath;    // AppPath + "../数据库备份/"

    static AppPaths forProgramFolder(const QString &folder);
};
