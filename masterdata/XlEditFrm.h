#pragma once

#include "ProductCatalog.h"

#include <QDialog>

#include <memory>

namespace Ui { class TXlEditF; }

class AppContext;

// Adds series one after another (the dialog stays open after each), or edits one; an
// edit may move the series to another maker.
class TXlEditF : public QDialog
{
    Q_OBJECT
public:
    explicit TXlEditF(AppContext &app, QWidget *parent = nullptr);
    ~TXlEditF() override;

    // 1 add, 2 edit.
    int EditMode = 1;
    // The maker preselected in the maker list; -1 none.
    int MakerID = -1;
    // The series being edited.
    int SeriesID = 0;
    // The kind of every series added while the dialog is open.
    int Kind = 1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnOkClick();
    void newRow();

    AppContext &m_app;
    std::unique_ptr<Ui::TXlEditF> m_ui;
    int m_xl = 1;
    // The series as it was read: an edit writes what was changed since.
    std::optional<SeriesRow> m_loaded;
};
