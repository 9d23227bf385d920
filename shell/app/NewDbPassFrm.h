#pragma once

#include <QDialog>

#include <memory>

namespace Ui { class TNewDbPassF; }

class AppContext;

// Asks, when a new database is created, for the password of its built-in user
// "经理", typed twice.
class TNewDbPassF : public QDialog
{
    Q_OBJECT
public:
    explicit TNewDbPassF(AppContext &app, QWidget *parent = nullptr);
    ~TNewDbPassF() override;

    QString password() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnOkClick();

    AppContext &m_app;
    std::unique_ptr<Ui::TNewDbPassF> m_ui;
};
