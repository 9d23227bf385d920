#pragma once

#include "DocumentEditor.h"
#include "PurchaseStore.h"

#include <memory>

namespace Ui { class TRkdEditF; }

// The purchase document editor: the header of goods received from a supplier and
// its profile and hardware lines; the actual total weight is spread over the profile
// lines. Opened in add mode with a prepared header, or in edit or view mode on a
// document id.
class TRkdEditF : public DocumentEditor
{
    Q_OBJECT
public:
    TRkdEditF(AppContext &app, const WindowRequest &request, QWidget *owner = nullptr);
    ~TRkdEditF() override;

    const PurchaseHeader &header() const { return m_header; }

public slots:
    void SetWarehouse(int id);
    void SetSupplier(int id);

private:
    QVariantList savedState() const override;
    void btnSaveClick() override;
    void computeLine(ProductKind kind, int row) override;
    void spreadWeight(double actualTotal) override;
    double documentTotal() const override;

    std::unique_ptr<Ui::TRkdEditF> m_ui;
    PurchaseHeader m_header;
};
