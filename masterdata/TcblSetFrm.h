#pragma once

#include "RuleStore.h"

#include <QDialog>
#include <QVariant>

#include <memory>

namespace Ui { class TTcblSetF; }

class AppContext;

// Sets the salesman commission rule: by weight or by amount, each with a threshold
// and a rate.
class TTcblSetF : public QDialog
{
    Q_OBJECT
public:
    explicit TTcblSetF(AppContext &app, QWidget *owner = nullptr);
    ~TTcblSetF() override;

    void btnOkClick();

private:
    AppContext &m_app;
    std::unique_ptr<Ui::TTcblSetF> m_ui;
    bool m_loaded = false;
    QVariant m_tcfs;
    // The rule as it was read: a save writes what was changed since.
    CommissionRuleRow m_rule;
};
