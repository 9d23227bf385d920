#pragma once

#include <QDialog>

#include <memory>

namespace Ui { class TPassEditF; }

class AppContext;

// Changes the password of the logged-in user: the old password first, the new one
// twice. An empty new password is allowed.
class TPassEditF : public QDialog
{
    Q_OBJECT
public:
    explicit TPassEditF(AppContext &app, QWidget *parent = nullptr);
    ~TPassEditF() override;

private:
    void btnOkClick();

    AppContext &m_app;
    std::unique_ptr<Ui::TPassEditF> m_ui;
};
