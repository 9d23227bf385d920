#pragma once

#include "RuleStore.h"

#include <QDialog>

#include <memory>
#include <optional>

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
    // The rule as it was read: a save writes what was changed since.
    std::optional<PointsRuleRow> m_rule;
};
