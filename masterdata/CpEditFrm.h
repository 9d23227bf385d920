#pragma once

#include "ProductCatalog.h"

#include <QDialog>

#include <memory>

namespace Ui { class TCpEditF; }

class AppContext;
class QComboBox;
class QLineEdit;

// Adds products to one series one after another (the dialog stays open after each),
// edits one, or saves a copy of one into the series and closes.
class TCpEditF : public QDialog
{
    Q_OBJECT
public:
    explicit TCpEditF(AppContext &app, QWidget *parent = nullptr);
    ~TCpEditF() override;

    // 1 add or copy, 2 edit.
    int EditMode = 1;
    // The series of every product added while the dialog is open.
    int SeriesID = 0;
    // 1 profile, 2 hardware: the kind the product is saved with.
    int Kind = 1;
    // The product edited, or copied when Copying is set.
    int ProductID = 0;
    bool Copying = false;

    // The AutoID of the last product saved; 0 when none was.
    int savedProductId() const { return m_savedId; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnOkClick();
    void newRow();
    void showRow();
    // Reads the fields into m_row; false, with the reason shown, when a number does not read.
    bool readRow();

    AppContext &m_app;
    std::unique_ptr<Ui::TCpEditF> m_ui;
    ProductValues m_row;
    // The product as it was read: an edit writes what was changed since.
    std::optional<ProductValues> m_loaded;
    int m_savedId = 0;
};
