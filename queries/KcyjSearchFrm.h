#pragma once

#include "DataTableModel.h"

#include <QDialog>

#include <memory>

namespace Ui { class TKcyjSearchF; }

class AppContext;
class DataGrid;

// 库存预警查询: the stock rows below their product's lower limit or above its upper
// limit, all or one of the two cases, of all warehouses or one; rows below are red.
// Listed when shown and again whenever the case or the warehouse changes.
class TKcyjSearchF : public QDialog
{
    Q_OBJECT
public:
    explicit TKcyjSearchF(AppContext &app, QWidget *owner = nullptr);
    ~TKcyjSearchF() override;

    // The case before the window is shown: 0 "全部", 1 "低于限额", 2 "高于限额".
    void setLimitItem(int item);
    void RunQuery();
    // Writes every row with the visible columns; false when nothing was written.
    bool exportTo(const QString &fileName);
    const DataTable &result() const { return m_model.table(); }
    DataGrid *grid() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnExportClick();

    AppContext &m_app;
    std::unique_ptr<Ui::TKcyjSearchF> m_ui;
    DataTableModel m_model;
};
