#include "HyjfSetFrm.h"
#include "ui_HyjfSetFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Messages.h"
#include "NumberEdit.h"
#include "NumberInput.h"
#include "RuleStore.h"

using namespace Qt::StringLiterals;

namespace {

// Empty text, or text that is not a number, counts as 0, which the rule refuses.
double typed(const QLineEdit *edit)
{
    if (const std::optional<QVariant> shown = NumberEdit::unchanged(edit))
        return shown->toDouble();
    const NumberInput::Reading r = NumberInput::read(edit->text());
    return r.isNumber() ? r.value : 0;
}

} // namespace

THyjfSetF::THyjfSetF(AppContext &app, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
    , m_ui(std::make_unique<Ui::THyjfSetF>())
{
    m_ui->setupUi(this);
    setFixedSize(sizeHint());
    connect(m_ui->RzBitBtn1, &QPushButton::clicked, this, &THyjfSetF::RzBitBtn1Click);
    try {
        const PointsRuleRow rule = RuleStore(m_app.db()).points();
        NumberEdit::show(m_ui->EditA, rule.Heavy);
        NumberEdit::show(m_ui->EditB, rule.fentormb);
        m_rule = rule;
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

THyjfSetF::~THyjfSetF() = default;

void THyjfSetF::RzBitBtn1Click()
{
    const double heavy = typed(m_ui->EditA);
    if (!(heavy > 0)) {
        m_app.messages().warn(u"请填写正确的信息!"_s);
        m_ui->EditA->setFocus();
        return;
    }
    const double fentormb = typed(m_ui->EditB);
    if (!(fentormb > 0)) {
        m_app.messages().warn(u"请填写正确的信息!"_s);
        m_ui->EditB->setFocus();
        return;
    }
    try {
        RuleStore(m_app.db()).savePoints(heavy, fentormb, m_rule);
        // Only a stored rule is cached: sales would otherwise earn points by a rule
        // the database does not hold.
        m_app.loadPointsRule();
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    accept();
}
