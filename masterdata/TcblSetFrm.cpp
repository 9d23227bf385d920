/*
 * Dialog for the salesman commission rule. The constructor reads the rule through RuleStore,
 * checks the weight or amount button by tcfs, shows the four numbers and keeps the rule as read.
 * On OK each box is read through typed; the first bad box stops the save with a warning and focus
 * on it. The row is then saved against the kept rule, so only changed values are written; if the
 * rule could not be read, OK does nothing.
 */
#include "TcblSetFrm.h"
#include "ui_TcblSetFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Messages.h"
#include "NumberEdit.h"
#include "NumberInput.h"
#include "RuleStore.h"

#include <QDoubleValidator>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// An emptied box leaves the column empty; anything else must be a number. Nothing
// is returned, and *refusal says why, when it is not.
std::optional<QVariant> typed(const QLineEdit *edit, const QString &field, QString *refusal)
{
    // A value NumberEdit::unchanged gives for the box is used as it is, without reading the text
    // again.
    if (const std::optional<QVariant> shown = NumberEdit::unchanged(edit))
        return shown;
    const NumberInput::Reading r = NumberInput::read(edit->text());
    // A blank box gives a null, which leaves the column empty.
    if (r.isBlank())
        return QVariant();
    if (r.isNumber())
        return QVariant(r.value);
    *refusal = NumberInput::refusal(field, edit->text(), r.kind);
    return std::nullopt;
}

} // namespace

TTcblSetF::TTcblSetF(AppContext &app, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TTcblSetF>())
{
    m_ui->setupUi(this);
    setFixedSize(sizeHint());
    // The C locale makes the validators take '.' as the decimal point whatever the system locale.
    for (QLineEdit *edit : {m_ui->RzDBEdit1, m_ui->RzDBEdit2, m_ui->RzDBEdit3, m_ui->RzDBEdit4}) {
        auto *validator = new QDoubleValidator(edit);
        validator->setLocale(QLocale::c());
        edit->setValidator(validator);
    }
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TTcblSetF::btnOkClick);
    connect(m_ui->BtnCancel, &QPushButton::clicked, this, &TTcblSetF::close);
    try {
        const CommissionRuleRow rule = RuleStore(m_app.db()).commission();
        // Kept for the save, which compares against it to write only what changed.
        m_rule = rule;
        m_tcfs = rule.tcfs;
        // A tcfs that is null or neither 1 nor 2 leaves both buttons unchecked.
        m_ui->RzRadioButton1->setChecked(!m_tcfs.isNull() && m_tcfs.toInt() == 1);
        m_ui->RzRadioButton2->setChecked(!m_tcfs.isNull() && m_tcfs.toInt() == 2);
        NumberEdit::show(m_ui->RzDBEdit1, rule.xs1);
        NumberEdit::show(m_ui->RzDBEdit2, rule.tc1);
        NumberEdit::show(m_ui->RzDBEdit3, rule.xs2);
        NumberEdit::show(m_ui->RzDBEdit4, rule.tc2);
        // Set only after every read and display succeeded.
        m_loaded = true;
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

TTcblSetF::~TTcblSetF() = default;

void TTcblSetF::btnOkClick()
{
    // A dialog whose rule was not read saves nothing, so its empty boxes cannot overwrite the
    // stored rule.
    if (!m_loaded)
        return;
    CommissionRuleRow row;
    // Neither method selected keeps the stored one.
    row.tcfs = m_ui->RzRadioButton1->isChecked() ? QVariant(1)
        : m_ui->RzRadioButton2->isChecked()      ? QVariant(2)
                                                 : m_tcfs;
    const struct
    {
        QLineEdit *edit;
        QString field;
        QVariant *value;
    } numbers[] = {{m_ui->RzDBEdit1, u"销售吨数"_s, &row.xs1}, {m_ui->RzDBEdit2, u"每吨提成"_s, &row.tc1},
                   {m_ui->RzDBEdit3, u"销售金额"_s, &row.xs2}, {m_ui->RzDBEdit4, u"提成比例"_s, &row.tc2}};
    for (const auto &n : numbers) {
        QString refusal;
        const std::optional<QVariant> value = typed(n.edit, n.field, &refusal);
        if (!value) {
            m_app.messages().warn(refusal);
            n.edit->setFocus();
            return;
        }
        *n.value = *value;
    }
    try {
        // Passing m_rule writes only the values changed since the dialog opened.
        RuleStore(m_app.db()).saveCommission(row, m_rule);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_app.messages().info(u"业务员提成比例修改成功!"_s);
    accept();
}
