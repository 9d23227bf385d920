#pragma once

#include "Choosers.h"
#include "DocumentLines.h"
#include "TransferStore.h"
#include "WindowRequest.h"

#include <QDialog>
#include <QVariant>

#include <memory>

namespace Ui { class TDbdEditF; }
namespace DocumentEditing { class NumberRefusals; }

class AppContext;
class DataGrid;
class DocumentLinesModel;

// The transfer document editor: goods moved from a source to a destination
// warehouse, in profile and hardware lines priced for display from the source
// warehouse's stock. Held in memory and written by 保存 in one transaction; stock moves
// only when the document is executed from the transfer list.
class TDbdEditF : public QDialog
{
    Q_OBJECT
public:
    TDbdEditF(AppContext &app, const WindowRequest &request, QWidget *owner = nullptr);
    ~TDbdEditF() override;

    int EditMode() const { return m_editMode; }
    int DocID() const { return m_header.id; }
    const DocumentLines &lines() const { return m_lines; }
    const TransferHeader &header() const { return m_header; }
    // Opens nothing when the document could not be read (deleted on another
    // workstation); the reason has been shown already.
    int exec() override;

public slots:
    void AddChosenProfile(const ProductRow &product);
    void AddChosenHardware(const ProductRow &product);
    // A stock row picked in the stock chooser; an id without a row adds nothing.
    void AddStockProfile(int kcInfoId);
    void AddStockHardware(int kcInfoId);
    // Closing with unsaved changes asks first.
    void reject() override;

private:
    void setUpGrids();
    void LoadLines();
    void FillCodeLists();
    void btnCkClick();
    void RzToolButton5Click();
    void btnAddClick();
    void RzToolButton1Click();
    void RzToolButton3Click();
    void RzToolButton4Click();
    void btnDelClick();
    void RzToolButton2Click();
    void profileEdited(int row, int column);
    void hardwareEdited(int row, int column);
    void profileCodeEntered(int row);
    void hardwareCodeEntered(int row);
    void profileFocusChanged(const QModelIndex &current, const QModelIndex &previous);
    void CalcProfileLine(int row);
    void CalcHardwareLine(int row);
    void DropEmptyLines();
    // What a save would write, to tell unsaved changes.
    QVariantList savedState() const;
    void btnSaveClick();
    bool sourceChosen() const;
    QString stockFigure(int row, const QString &pattern) const;
    void finishEditing();
    void focusLine(DataGrid *grid, int row, const QString &column);
    void appendEntryLine(DataGrid *grid);

    AppContext &m_app;
    std::unique_ptr<Ui::TDbdEditF> m_ui;
    int m_editMode = 1;
    bool m_unreadable = false;
    TransferHeader m_header;
    DocumentLines m_lines;
    DocumentLinesModel *m_profileModel = nullptr;
    DocumentLinesModel *m_hardwareModel = nullptr;
    DocumentEditing::NumberRefusals *m_refusals = nullptr;
    QVariantList m_savedState;
    // The codes stocked at the source warehouse, offered in both code columns.
    QStringList m_codes;
};
