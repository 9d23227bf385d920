#pragma once

#include "OtherCosts.h"

#include <QDialog>

#include <memory>

class AppContext;

namespace Ui { class TCostEditF; }

// Edits one other cost. Only "确定" writes it; closing the dialog any other way
// leaves the table as it was.
class TCostEditF : public QDialog
{
    Q_OBJECT
public:
    TCostEditF(AppContext &app, const CostRow &row, QWidget *owner = nullptr);
    ~TCostEditF() override;

    // The row as saved; its id is set once "确定" has written it.
    const CostRow &row() const { return m_row; }

private:
    void btnOkClick();

    AppContext &m_app;
    CostRow m_row;
    std::unique_ptr<Ui::TCostEditF> m_ui;
};
