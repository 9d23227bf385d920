#pragma once

#include <QDialog>

#include <memory>

class AppContext;
class DataTableModel;

namespace Ui { class TJfdhF; }

// The points exchange of one customer: its points are exchanged for money at the
// member-points rule's rate, and an exchange can be deleted with or without giving
// the points back.
class TJfdhF : public QDialog
{
    Q_OBJECT
public:
    TJfdhF(AppContext &app, int customerId, QWidget *owner = nullptr);
    ~TJfdhF() override;

    int CustomerID() const { return m_customerId; }
    void LoadExchangeHistory();
    // Opens nothing when the customer could not be read (deleted on another
    // workstation); the reason has been shown already.
    int exec() override;

private:
    void FormShow();
    void EditDhjfChange();
    void RzBitBtn1Click();
    void RzBitBtn2Click();

    AppContext &m_app;
    int m_customerId;
    bool m_unreadable = false;
    std::unique_ptr<Ui::TJfdhF> m_ui;
    DataTableModel *m_model;
};
