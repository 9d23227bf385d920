#pragma once

#include <QString>

// The folders of the program, each with a trailing "/". The program folder holds
// only what was delivered (it may be the build tree or a read-only install); what
// the user makes lives in the user's configuration and data folders.
struct AppPaths
{
    QString AppPath;       // the folder of the program file: delivered files
    QString ConfigPath;    // the user's configuration folder: the user's conn.ini
    QString UserPath;      // the user's data folder
    QString DataPath;      // UserPath + "data/": the embedded database files
    QString ReportPath;    // UserPath + "report/": the report template folders
    QString TempPath;      // UserPath + "temp/": report exports
    QString ExportPath;    // UserPath + "导出/": where grid exports are offered
    QString BackupPath;    // UserPath + "数据库备份/"

    QString userConnIni() const { return ConfigPath + QStringLiteral("conn.ini"); }
    QString defaultConnIni() const { return AppPath + QStringLiteral("conn.ini"); }
    QString deliveredReportPath() const { return AppPath + QStringLiteral("report/"); }

    // The platform's folders for the user: ~/.config/pldr/ and ~/.local/share/pldr/
    // on Linux, named the same for every program of the system.
    static AppPaths forUser(const QString &programFolder);
    static AppPaths forFolders(const QString &programFolder, const QString &configFolder, const QString &userFolder);
    // Everything in one folder.
    static AppPaths forProgramFolder(const QString &folder);

    // Creates the user's data folders, readable by the owner only, and copies each
    // delivered report template that the user's folder lacks; a template the user has
    // is never replaced. Returns an empty text, or what could not be done.
    QString prepareUserFolders() const;
};
