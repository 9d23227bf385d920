#pragma once

#include "Choosers.h"
#include "DataTable.h"

#include <QDialog>

#include <memory>
#include <optional>

class AppContext;
class DataGrid;
class StockListModel;
namespace Ui {
class TKczhcxF;
}

// 库存统计: the stock rows with their product, series, maker and warehouse, row by row
// or summed over the warehouses. With the right "库存数据导入导出" the quantity and
// actual weight can be corrected in the grid, and the list exported to and read back
// from a workbook. Opened as a chooser, "选择" hands the focused stock row's id over.
class TKczhcxF : public QDialog
{
    Q_OBJECT
public:
    explicit TKczhcxF(AppContext &app, QWidget *owner = nullptr);
    ~TKczhcxF() override;

    // "1" profiles only, "2" hardware only, else both; set before the window is shown.
    QString KindFilter;
    // Shows "选择"; each pick is handed to onPick, and with returnOnChoose the first
    // one also closes the window and is kept as chosen().
    void setChooser(Choosers::StockPick onPick, bool returnOnChoose);
    std::optional<int> chosen() const { return m_chosen; }

    void RunQuery();
    void btnCalcClick();
    void btnChooseClick();
    // Writes the shown rows to the file; false when nothing was written.
    bool exportTo(const QString &fileName);
    // Reads the rows back with the parameters, then lists again when they were written.
    void importFrom(const StockImportParams &params);

    const DataTable &result() const;
    DataGrid *grid() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void applyView();
    void applyColumns();
    void cbbCJChange();
    void chkSumClick();
    void btnExportClick();
    void BtnImportClick();
    void updateEditable();

    AppContext &m_app;
    std::unique_ptr<Ui::TKczhcxF> m_ui;
    std::unique_ptr<StockListModel> m_model;
    // The rows as listed, to tell which ones the user changed.
    DataTable m_loaded;
    int m_shownKind = 1;
    bool m_shownGrouped = false;
    bool m_shown = false;
    bool m_mayCorrect = false;
    Choosers::StockPick m_onPick;
    bool m_returnOnChoose = false;
    std::optional<int> m_chosen;
};
