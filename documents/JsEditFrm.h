#pragma once

#include "Settlement.h"

#include <QDialog>

#include <memory>

class AppContext;

namespace Ui { class TJsEditF; }

// One payment against a document. Nothing is written unless "确定" succeeds.
class TJsEditF : public QDialog
{
    Q_OBJECT
public:
    // orderTotal is the document's open amount when the dialog is opened.
    TJsEditF(AppContext &app, const QString &docType, int orderId, const QString &number, double orderTotal,
             QWidget *owner = nullptr);
    ~TJsEditF() override;

    double OrderTotal() const { return m_orderTotal; }
    // What "确定" recorded; refusal set when it was refused.
    const SettlementResult &result() const { return m_result; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void EditJsjeExit();
    void RzBitBtn1Click();

    AppContext &m_app;
    QString m_docType;
    int m_orderId;
    double m_orderTotal;
    SettlementResult m_result;
    std::unique_ptr<Ui::TJsEditF> m_ui;
};
