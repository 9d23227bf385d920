/*
 * Edits one customer in three modes. Add stores each entered customer and clears the form for the
 * next one, Edit writes the changes, and View only displays. The constructor reads the stored
 * customer through PartyStore and keeps a snapshot in m_shown. A failed read sets m_unreadable, so
 * exec never opens the dialog. fields() and showFields() map between the widgets and
 * CustomerFields, and btnOkClick checks the name and the uniqueness of the mnemonic code before
 * writing.
 */
#include "KeHuEditFrm.h"
#include "ui_KeHuEditFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "EnterChain.h"
#include "Messages.h"
#include "VanishedRow.h"
#include "functionUnt.h"

using namespace Qt::StringLiterals;

TKeHuEditF::TKeHuEditF(AppContext &app, Mode mode, int customerId, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TKeHuEditF>())
    , m_mode(mode)
    , m_id(customerId)
{
    m_ui->setupUi(this);
    setFixedSize(sizeHint());
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TKeHuEditF::btnOkClick);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &TKeHuEditF::close);
    connect(m_ui->Edit1, &QLineEdit::editingFinished, this, &TKeHuEditF::Edit1Exit);
    new EnterChain({m_ui->Edit1, m_ui->Edit2, m_ui->Edit3, m_ui->Edit4, m_ui->Edit5, m_ui->Edit6, m_ui->Edit7,
                    m_ui->Edit8},
                   [this] { btnOkClick(); }, this);
    // btnOkClick also returns at once in View, so pressing Enter at the end of the chain cannot
    // save either.
    m_ui->btnOk->setEnabled(m_mode != Mode::View);
    if (m_mode != Mode::Add) {
        try {
            const std::optional<CustomerFields> stored = PartyStore(m_app.db()).customer(m_id);
            if (!stored)
                throw VanishedRow(u"客户"_s);
            showFields(*stored);
            m_shown = *stored;
        } catch (const DbError &e) {
            showFailure(m_app.messages(), e);
            // The error has been shown here, so exec returns Rejected without opening a dialog
            // that shows nothing.
            m_unreadable = true;
        }
    }
    // What the dialog showed at first (the amount as the field rounds it): an edit
    // writes only what differs from it.
    const bool zjmIsNull = m_shown.zjmIsNull;
    // The snapshot is taken from the widgets, so fields() later returns equal values for anything
    // untouched. zjmIsNull has no widget, so the stored flag is carried over. In Add mode m_shown
    // starts as a default CustomerFields, so the snapshot is the empty form.
    m_shown = fields();
    m_shown.zjmIsNull = zjmIsNull;
}

TKeHuEditF::~TKeHuEditF() = default;

int TKeHuEditF::exec()
{
    // Gives the caller the same result as a cancelled dialog, so its reload-and-select code runs
    // unchanged.
    return m_unreadable ? int(QDialog::Rejected) : QDialog::exec();
}

CustomerFields TKeHuEditF::fields() const
{
    CustomerFields f;
    f.dwmc = m_ui->Edit1->text();
    f.lxdh = m_ui->Edit2->text();
    f.zhje = m_ui->Edit3->value();
    f.cz = m_ui->Edit4->text();
    f.jlr = m_ui->Edit5->text();
    f.sj = m_ui->Edit6->text();
    f.lxr = m_ui->Edit7->text();
    f.yx = m_ui->Edit8->text();
    f.accountDate = m_ui->edtAccountDate->optionalDate();
    f.zjm = m_ui->edtZJM->text().trimmed();
    return f;
}

void TKeHuEditF::showFields(const CustomerFields &f)
{
    m_ui->Edit1->setText(f.dwmc);
    m_ui->Edit2->setText(f.lxdh);
    m_ui->Edit3->setValue(f.zhje);
    m_ui->Edit4->setText(f.cz);
    m_ui->Edit5->setText(f.jlr);
    m_ui->Edit6->setText(f.sj);
    m_ui->Edit7->setText(f.lxr);
    m_ui->Edit8->setText(f.yx);
    m_ui->edtAccountDate->setOptionalDate(f.accountDate);
    m_ui->edtZJM->setText(f.zjm);
}

void TKeHuEditF::Edit1Exit()
{
    const QString name = m_ui->Edit1->text().trimmed();
    // Fills the code only while it is empty, so a typed or stored code is never overwritten by a
    // later change of name.
    if (!name.isEmpty() && m_ui->edtZJM->text().trimmed().isEmpty())
        m_ui->edtZJM->setText(GetPinyinInitials(name, true, 20));
}

void TKeHuEditF::btnOkClick()
{
    if (m_mode == Mode::View)
        return;
    const CustomerFields now = fields();
    if (now.dwmc.isEmpty()) {
        m_app.messages().warn(u"请填写单位名称!"_s);
        m_ui->Edit1->setFocus();
        return;
    }
    try {
        PartyStore store(m_app.db());
        // In Add mode no own id is passed, so any customer already holding the code counts. In
        // Edit the customer's own id is passed, so keeping its own code is not a duplicate.
        const std::optional<int> ownId = m_mode == Mode::Add ? std::nullopt : std::optional<int>(m_id);
        if (store.IsZjmDuplicate(now.zjm, ownId)) {
            m_app.messages().warn(u"助记码重复!"_s);
            m_ui->edtZJM->setFocus();
            return;
        }
        if (m_mode == Mode::Add) {
            // The new id is kept for the list to select. The dialog is not accepted, so exec ends
            // only when the user closes it.
            m_lastAdded = store.addCustomer(now);
            // Continuous entry: the dialog stays open on an empty customer.
            showFields({});
            m_ui->Edit1->setFocus();
            return;
        }
        // A DbError leaves the dialog open with the typed values; only a successful update reaches
        // accept.
        store.updateCustomer(m_id, m_shown, now);
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        return;
    }
    accept();
}
