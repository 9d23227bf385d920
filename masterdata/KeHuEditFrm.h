#pragma once

#include "PartyStore.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui { class TKeHuEditF; }

class AppContext;

// Adds customers one after another, edits one or shows one. The mnemonic code
// defaults to the pinyin initials of the name and must be unique.
class TKeHuEditF : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add = 1, Edit = 2, View = 3 };

    TKeHuEditF(AppContext &app, Mode mode, int customerId, QWidget *owner = nullptr);
    ~TKeHuEditF() override;

    Mode EditMode() const { return m_mode; }
    std::optional<int> lastAddedId() const { return m_lastAdded; }

    void btnOkClick();
    void Edit1Exit();
    // Opens nothing when the customer to edit or show could not be read (deleted on
    // another workstation); the reason has been shown already.
    int exec() override;

private:
    CustomerFields fields() const;
    void showFields(const CustomerFields &fields);

    AppContext &m_app;
    std::unique_ptr<Ui::TKeHuEditF> m_ui;
    Mode m_mode;
    bool m_unreadable = false;
    int m_id;
    CustomerFields m_shown;
    std::optional<int> m_lastAdded;
};
