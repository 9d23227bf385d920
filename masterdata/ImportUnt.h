#pragma once

#include <QDialog>

#include <memory>

#include "Choosers.h"

namespace Ui { class TImportFrm; }

class AppContext;

// Collects the workbook, the rows and the columns of a stock import; the stock query
// runs the import itself.
class TImportFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TImportFrm(AppContext &app, QWidget *parent = nullptr);
    ~TImportFrm() override;

    StockImportParams params() const;

private:
    void btnFileClick();
    void btnOkClick();

    AppContext &m_app;
    std::unique_ptr<Ui::TImportFrm> m_ui;
};
