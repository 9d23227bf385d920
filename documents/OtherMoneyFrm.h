#pragma once

#include "OtherCosts.h"

#include <QDialog>

#include <memory>

class AppContext;
class DataTableModel;

namespace Ui { class TOtherMoneyF; }

// The list of other costs with its filter, print and export; costs are added and
// changed in TCostEditF.
class TOtherMoneyF : public QDialog
{
    Q_OBJECT
public:
    TOtherMoneyF(AppContext &app, QWidget *owner = nullptr);
    ~TOtherMoneyF() override;

    // Shows the costs the filter selects; the last filter is kept for reloads.
    void LoadCosts(const CostFilter &filter);
    const DataTable &costs() const;

    void btnAddClick();
    void btnEditClick();
    void btnDelClick();
    void btnExportClick();
    void btnPrintClick();
    void RzBitBtn1Click();
    void RzBitBtn2Click();

private:
    int currentId() const;
    QString currentName() const;

    AppContext &m_app;
    CostFilter m_filter;
    std::unique_ptr<Ui::TOtherMoneyF> m_ui;
    DataTableModel *m_model;
};
