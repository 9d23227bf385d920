#pragma once

#include "DataTableModel.h"

#include <QDialog>

class AppContext;
class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QToolButton;

// 出入库明细表: the purchase and sales lines of one kind of goods in one list by date,
// with signed quantities and amounts, filtered by product, warehouse, date range and
// supplier or customer.
class TCRKMXBFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TCRKMXBFrm(AppContext &app, QWidget *owner = nullptr);
    ~TCRKMXBFrm() override;

    // The product filter's product, as the product chooser hands it over.
    void setChosenProduct(int productId, const QString &name);
    const QString &ChosenProductID() const { return m_chosenProductId; }
    void BtnSearchClick();
    // Writes the selected rows, else all, to the file; false when nothing was written.
    bool exportTo(const QString &fileName);
    const DataTable &result() const { return m_model.table(); }
    DataGrid *grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btn1Click();
    void btnExportClick();

    AppContext &m_app;
    QRadioButton *m_profile;
    QRadioButton *m_hardware;
    QCheckBox *m_productOn;
    QLineEdit *m_product;
    QToolButton *m_chooseProduct;
    QCheckBox *m_warehouseOn;
    QComboBox *m_warehouse;
    QCheckBox *m_datesOn;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QCheckBox *m_supplierOn;
    QComboBox *m_supplier;
    QCheckBox *m_customerOn;
    QComboBox *m_customer;
    DataGrid *m_grid;
    DataTableModel m_model;
    QString m_chosenProductId;
};
