#pragma once

#include <QDialog>

#include <memory>

namespace Ui { class TAbortF; }

class AppContext;

// The about box: the program's version, its name and the maker's web address.
class TAbortF : public QDialog
{
    Q_OBJECT
public:
    explicit TAbortF(AppContext &app, QWidget *parent = nullptr);
    ~TAbortF() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lblwwwClick();
    void setLinkColour(const QColor &colour);

    AppContext &m_app;
    std::unique_ptr<Ui::TAbortF> m_ui;
};
