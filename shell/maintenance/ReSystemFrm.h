#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui { class TReSystemF; }

class AppContext;

// Empties the documents and stock before the system goes into use, and on request the
// master tables whose keep box is unticked.
class TReSystemF : public QDialog
{
    Q_OBJECT
public:
    explicit TReSystemF(AppContext &app, QWidget *parent = nullptr);
    ~TReSystemF() override;

    // The statements the ticked boxes call for, in the order they run.
    QStringList statements() const;

private:
    void RzBitBtn1Click();

    AppContext &m_app;
    std::unique_ptr<Ui::TReSystemF> m_ui;
};
