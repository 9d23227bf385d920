#pragma once

#include <QDialog>

#include <memory>

namespace Ui { class THyjfSetF; }

class AppContext;

// Sets the member-points rule, and the program's cached copy of it once it is stored.
class THyjfSetF : public QDialog
{
    Q_OBJECT
public:
    explicit THyjfSetF(AppContext &app, QWidget *owner = nullptr);
    ~THyjfSetF() override;

    void RzBitBtn1Click();

private:
    AppContext &m_app;
    std::unique_ptr<Ui::THyjfSetF> m_ui;
};
