#pragma once

#include <QDialog>

#include <memory>

namespace Ui { class TsjksjF; }

class AppContext;

// The small upgrade: gives the built-in user "经理" back the right to set user rights.
class TsjksjF : public QDialog
{
    Q_OBJECT
public:
    explicit TsjksjF(AppContext &app, QWidget *parent = nullptr);
    ~TsjksjF() override;

private:
    void RzBitBtn1Click();

    AppContext &m_app;
    std::unique_ptr<Ui::TsjksjF> m_ui;
};
