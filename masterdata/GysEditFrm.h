#pragma once

#include "PartyStore.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui { class TGysEditF; }

class AppContext;

// Adds suppliers one after another, or edits one.
class TGysEditF : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add = 1, Edit = 2 };

    TGysEditF(AppContext &app, Mode mode, int supplierId, QWidget *owner = nullptr);
    ~TGysEditF() override;

    Mode EditMode() const { return m_mode; }
    void setButtonCaption(const QString &caption);
    // The supplier added last in this opening.
    std::optional<int> lastAddedId() const { return m_lastAdded; }

    void btnOkClick();
    // Opens nothing when the supplier to edit could not be read (deleted on another
    // workstation); the reason has been shown already.
    int exec() override;

private:
    SupplierFields fields() const;
    void showFields(const SupplierFields &fields);

    AppContext &m_app;
    std::unique_ptr<Ui::TGysEditF> m_ui;
    Mode m_mode;
    bool m_unreadable = false;
    int m_id;
    SupplierFields m_shown;
    std::optional<int> m_lastAdded;
};
