#pragma once

#include <QDialog>

#include <memory>

namespace Ui { class TSjkF; }

class AppContext;

// Backup of the database to a file and restore from one: one dialog, set up for
// either by the menu command that opens it.
class TSjkF : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Backup, Restore };

    TSjkF(AppContext &app, Mode mode, QWidget *parent = nullptr);
    ~TSjkF() override;

private:
    void FillDriveList();
    void btnOkClick();
    void runBackup(const QString &file);
    void runRestore(const QString &file);

    AppContext &m_app;
    Mode m_mode;
    std::unique_ptr<Ui::TSjkF> m_ui;
};
