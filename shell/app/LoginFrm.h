#pragma once

#include <QDialog>

#include <memory>

namespace Ui { class TLoginF; }

class AppContext;

// The login window: the name of a user and its password. Accepted after a
// successful login; rejected when the user leaves the program.
class TLoginF : public QDialog
{
    Q_OBJECT
public:
    explicit TLoginF(AppContext &app, QWidget *parent = nullptr);
    ~TLoginF() override;

    void FillUserNames();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormShow();
    void RzToolbarButton1Click();
    void RzToolbarButton2Click();

    AppContext &m_app;
    std::unique_ptr<Ui::TLoginF> m_ui;
};
