#pragma once

#include "QueryWindow.h"

class QCheckBox;
class QComboBox;
class QPushButton;

// 实时库存统计: every stock row of all warehouses or of one, with its product, weight,
// the quantities still pending on unexecuted documents and what remains saleable.
// Opens empty; "汇总" fills it.
class TKcTjF : public QueryWindow
{
    Q_OBJECT
public:
    explicit TKcTjF(AppContext &app, QWidget *parent = nullptr);

protected:
    std::optional<DataTable> runQuery() override;

private:
    QCheckBox *m_warehouseOn;
    QComboBox *m_warehouse;
    QPushButton *m_summarise;
};
