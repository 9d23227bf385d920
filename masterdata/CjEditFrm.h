#pragma once

#include "ProductCatalog.h"

#include <QDialog>

#include <memory>

namespace Ui { class TCjEditF; }

class AppContext;

// Adds makers one after another (the dialog stays open after each), or edits one.
class TCjEditF : public QDialog
{
    Q_OBJECT
public:
    explicit TCjEditF(AppContext &app, QWidget *parent = nullptr);
    ~TCjEditF() override;

    // 1 add, 2 edit.
    int EditMode = 1;
    // The kind ("1" or "2") of every maker added while the dialog is open.
    QString Kind = QStringLiteral("1");
    // The maker being edited.
    int MakerID = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnOkClick();
    void newRow();

    AppContext &m_app;
    std::unique_ptr<Ui::TCjEditF> m_ui;
    int m_lx = 1;
    // The maker as it was read: an edit writes what was changed since.
    std::optional<MakerRow> m_loaded;
};
