#pragma once

#include "DocumentEditor.h"
#include "TransferStore.h"

#include <memory>

namespace Ui { class TDbdEditF; }

// The transfer document editor: goods moved from a source to a destination
// warehouse, in profile and hardware lines priced for display from the source
// warehouse's stock. Held in memory and written by 保存 in one transaction; stock moves
// only when the document is executed from the transfer list.
class TDbdEditF : public DocumentEditor
{
    Q_OBJECT
public:
    TDbdEditF(AppContext &app, const WindowRequest &request, QWidget *owner = nullptr);
    ~TDbdEditF() override;

    const TransferHeader &header() const { return m_header; }

public slots:
    void AddStockProfile(int kcInfoId) override;
    void AddStockHardware(int kcInfoId) override;

private:
    void FillCodeLists();
    // The source (调出) or the destination (调入) warehouse.
    void setWarehouse(bool source, int id);
    void profileFocusChanged(const QModelIndex &current, const QModelIndex &previous);
    void DropEmptyLines();
    bool sourceChosen() const;
    QString stockFigure(int row, const QString &pattern) const;

    QVariantList savedState() const override;
    void btnSaveClick() override;
    bool mayAdd(ProductKind kind, Origin origin) override;
    void completeLine(ProductKind kind, DocumentLine &line, Origin origin) override;
    void computeLine(ProductKind kind, int row) override;
    QStringList codeItems(ProductKind kind) const override;

    std::unique_ptr<Ui::TDbdEditF> m_ui;
    TransferHeader m_header;
    // The codes stocked at the source warehouse, offered in both code columns.
    QStringList m_codes;
};
