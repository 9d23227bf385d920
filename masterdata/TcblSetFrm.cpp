#include "TcblSetFrm.h"
#include "ui_TcblSetFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Messages.h"
#include "RuleStore.h"

#include <QDoubleValidator>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

QString shown(const QVariant &value)
{
    return value.isNull() ? QString() : QString::number(value.toDouble(), 'g', 15);
}

QVariant typed(const QLineEdit *edit)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    return ok ? QVariant(value) : QVariant();
}

} // namespace

TTcblSetF::TTcblSetF(AppContext &app, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TTcblSetF>())
{
    m_ui->setupUi(this);
    setFixedSize(sizeHint());
    for (QLineEdit *edit : {m_ui->RzDBEdit1, m_ui->RzDBEdit2, m_ui->RzDBEdit3, m_ui->RzDBEdit4}) {
        auto *validator = new QDoubleValidator(edit);
        validator->setLocale(QLocale::c());
        edit->setValidator(validator);
    }
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TTcblSetF::btnOkClick);
    connect(m_ui->BtnCancel, &QPushButton::clicked, this, &TTcblSetF::close);
    try {
        const CommissionRuleRow rule = RuleStore(m_app.db()).commission();
        m_tcfs = rule.tcfs;
        m_ui->RzRadioButton1->setChecked(!m_tcfs.isNull() && m_tcfs.toInt() == 1);
        m_ui->RzRadioButton2->setChecked(!m_tcfs.isNull() && m_tcfs.toInt() == 2);
        m_ui->RzDBEdit1->setText(shown(rule.xs1));
        m_ui->RzDBEdit2->setText(shown(rule.tc1));
        m_ui->RzDBEdit3->setText(shown(rule.xs2));
        m_ui->RzDBEdit4->setText(shown(rule.tc2));
        m_loaded = true;
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

TTcblSetF::~TTcblSetF() = default;

void TTcblSetF::btnOkClick()
{
    if (!m_loaded)
        return;
    CommissionRuleRow row;
    // Neither method selected keeps the stored one.
    row.tcfs = m_ui->RzRadioButton1->isChecked() ? QVariant(1)
        : m_ui->RzRadioButton2->isChecked()      ? QVariant(2)
                                                 : m_tcfs;
    row.xs1 = typed(m_ui->RzDBEdit1);
    row.tc1 = typed(m_ui->RzDBEdit2);
    row.xs2 = typed(m_ui->RzDBEdit3);
    row.tc2 = typed(m_ui->RzDBEdit4);
    try {
        RuleStore(m_app.db()).saveCommission(row);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_app.messages().info(u"业务员提成比例修改成功!"_s);
    accept();
}
