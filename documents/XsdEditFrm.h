#pragma once

#include "DocumentEditor.h"
#include "SalesStore.h"

#include <memory>

namespace Ui { class TXsdEditF; }

// The sales document editor: the header of goods sold to a customer and its profile
// and hardware lines, priced for the customer and checked against the warehouse's
// stock. Opened in add mode with a prepared header (preset xsbh, zxzt, jszt, xsrq,
// fhr, bzshl, zzl), or in edit or view mode on a document id.
class TXsdEditF : public DocumentEditor
{
    Q_OBJECT
public:
    TXsdEditF(AppContext &app, const WindowRequest &request, QWidget *owner = nullptr);
    ~TXsdEditF() override;

    const SalesHeader &header() const { return m_header; }

    // The price a new line of the product starts with, for the customer the save
    // would book the document on.
    double GetDefaultPrice(int productId) const;
    bool HasWarehouse() const;

public slots:
    void AddStockProfile(int kcInfoId) override;
    void AddStockHardware(int kcInfoId) override;
    void SetWarehouse(int id);
    void SetCustomer(int id);

private:
    void setUpHeader();
    bool profileEnter(const QModelIndex &current);
    void profileFocusChanged();
    void hardwareFocusChanged();
    // The stock row picked in the stock chooser; a failed read is shown and gives none.
    std::optional<StockPick> stockPick(int kcInfoId) const;
    double stockQuantity(int productId, std::optional<double> length) const;
    // The stock a panel shows: 0 without a stock row, where the lookup gives -1.
    QString shownStock(int productId, std::optional<double> length) const;
    // The customer the document belongs to: the chosen one while its name is still
    // shown, else the first customer of the typed name; -1 when no customer has it.
    int customerId() const;

    QVariantList savedState() const override;
    void btnSaveClick() override;
    bool mayAdd(ProductKind kind, Origin origin) override;
    void completeLine(ProductKind kind, DocumentLine &line, Origin origin) override;
    void computeLine(ProductKind kind, int row) override;
    void spreadWeight(double actualTotal) override;
    double documentTotal() const override;
    QString profileRefusal(const DocumentLine &line, QString *column) const override;

    std::unique_ptr<Ui::TXsdEditF> m_ui;
    SalesHeader m_header;
    // The customer picked in the chooser (or stored on the document) and its name.
    int m_chosenCustomerId = 0;
    QString m_chosenCustomerName;
};
