/*
 * A supplier entry dialog. In Add mode each OK stores a new supplier, clears the fields for the
 * next one and remembers the new AutoID. In Edit mode the constructor loads the stored supplier,
 * and OK writes the changes against the fields first shown and then closes. If the supplier cannot
 * be read at construction, the dialog is flagged so that exec returns Rejected without showing it.
 */
#include "GysEditFrm.h"
#include "ui_GysEditFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "EnterChain.h"
#include "Messages.h"
#include "VanishedRow.h"

using namespace Qt::StringLiterals;

TGysEditF::TGysEditF(AppContext &app, Mode mode, int supplierId, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TGysEditF>())
    , m_mode(mode)
    , m_id(supplierId)
{
    m_ui->setupUi(this);
    setFixedSize(sizeHint());
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TGysEditF::btnOkClick);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &TGysEditF::close);
    // Enter moves through the five fields in this order, and Enter in edtzhje acts as OK.
    new EnterChain({m_ui->EditGys, m_ui->EditLxr, m_ui->EditLxdh, m_ui->EditLxdz, m_ui->edtzhje},
                   [this] { btnOkClick(); }, this);
    if (m_mode == Mode::Edit) {
        try {
            const std::optional<SupplierFields> stored = PartyStore(m_app.db()).supplier(m_id);
            // A missing row takes the same path as a failed read: the message is shown and exec
            // will not open the dialog.
            if (!stored)
                throw VanishedRow(u"供应商"_s);
            showFields(*stored);
        } catch (const DbError &e) {
            showFailure(m_app.messages(), e);
            m_unreadable = true;
        }
    }
    // What the dialog showed at first: an edit writes only what differs from it.
    m_shown = fields();
}

TGysEditF::~TGysEditF() = default;

int TGysEditF::exec()
{
    return m_unreadable ? int(QDialog::Rejected) : QDialog::exec();
}

void TGysEditF::setButtonCaption(const QString &caption)
{
    m_ui->btnOk->setText(caption);
}

SupplierFields TGysEditF::fields() const
{
    return {m_ui->EditGys->text(), m_ui->EditLxr->text(), m_ui->EditLxdh->text(), m_ui->EditLxdz->text(),
            m_ui->edtzhje->value()};
}

void TGysEditF::showFields(const SupplierFields &f)
{
    m_ui->EditGys->setText(f.gysmc);
    m_ui->EditLxr->setText(f.lxr);
    m_ui->EditLxdh->setText(f.lxdh);
    m_ui->EditLxdz->setText(f.lxdz);
    m_ui->edtzhje->setValue(f.zhje);
}

void TGysEditF::btnOkClick()
{
    const SupplierFields now = fields();
    // Only the name is required; the other fields may stay empty.
    if (now.gysmc.isEmpty()) {
        m_app.messages().warn(u"请填写供应商名称!"_s);
        m_ui->EditGys->setFocus();
        return;
    }
    try {
        PartyStore store(m_app.db());
        if (m_mode == Mode::Add) {
            m_lastAdded = store.addSupplier(now);
            // Continuous entry: the dialog stays open on an empty supplier.
            showFields({});
            m_ui->EditGys->setFocus();
            return;
        }
        store.updateSupplier(m_id, m_shown, now);
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        return;
    }
    // Reached only after a successful edit; a failed write returns above and leaves the dialog
    // open for another try.
    accept();
}
