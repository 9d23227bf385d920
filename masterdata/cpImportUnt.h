#pragma once

#include <QDialog>

#include <memory>

#include "ProductImport.h"

namespace Ui { class TcpImportFrm; }

class AppContext;

// Appends the products of an Excel sheet to one series, with the column of each field
// set in the dialog. Returns Accepted only after an import has run to its end.
class TcpImportFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TcpImportFrm(AppContext &app, QWidget *parent = nullptr);
    ~TcpImportFrm() override;

    // 1 profiles, 2 hardware.
    void setKind(int kind);
    ProductImportLayout importLayout() const;

    void LoadMakers();
    void LoadSeries();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnOKClick();
    void btnFileClick();
    // Empty when the products were imported, else why not.
    QString runImport(const QString &fileName, int seriesId, int kind);

    AppContext &m_app;
    std::unique_ptr<Ui::TcpImportFrm> m_ui;
};
