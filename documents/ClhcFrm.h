#pragma once

#include "MaterialSynthesis.h"

#include <QDialog>

#include <memory>

class AppContext;
class DataTableModel;
struct ProductRow;

namespace Ui { class TClhcF; }

// Material synthesis: scrap stock rows picked in the stock-row chooser are used up
// and the bars made of them, picked in the product chooser, are added to stock.
class TClhcF : public QDialog
{
    Q_OBJECT
public:
    TClhcF(AppContext &app, QWidget *owner = nullptr);
    ~TClhcF() override;

    // Called for each pick of the stock-row chooser; an unknown id adds nothing.
    void AddScrapStockRow(int kcId);
    // Called for each pick of the product chooser.
    void AddTargetProductRow(const ProductRow &product);

    QList<ScrapRow> scrapRows() const;
    QList<TargetRow> targetRows() const;

    void RzBitBtn1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cxTreeList_llDblClick();
    void cxTreeList_clDblClick();
    void cxTreeList_llEdited(const QModelIndex &index);
    void cxTreeList_clEdited(const QModelIndex &index);

    AppContext &m_app;
    std::unique_ptr<Ui::TClhcF> m_ui;
    DataTableModel *m_scrapModel;
    DataTableModel *m_targetModel;
};
