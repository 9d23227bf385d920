#include "CostEditFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Messages.h"
#include "NumberInput.h"
#include "TextLimits.h"
#include "VanishedRow.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TCostEditF::TCostEditF(AppContext &app, const CostRow &row, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint
                         | Qt::WindowCloseButtonHint)
    , m_app(app)
    , m_row(row)
    , m_name(new QLineEdit(row.name, this))
    , m_date(new QDateEdit(row.date.date(), this))
    , m_amount(new QLineEdit(this))
    , m_remark(new QPlainTextEdit(row.remark, this))
{
    setWindowTitle(u"其它费用编辑"_s);
    m_name->setObjectName(u"RzDBEdit1"_s);
    m_name->setMaxLength(TextLimits::forColumn(u"Cost", u"CostType"));
    m_date->setObjectName(u"RzDBDateTimeEdit1"_s);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(u"yyyy-MM-dd"_s);
    m_amount->setObjectName(u"RzDBEdit2"_s);
    m_remark->setObjectName(u"RzDBMemo1"_s);
    if (row.id != 0)
        m_amount->setText(QString::number(row.amount, 'g', 15));
    auto *ok = new QPushButton(u"确定"_s, this);
    ok->setObjectName(u"btnOk"_s);
    ok->setAutoDefault(false);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(u"费用名称"_s, this), 0, 0);
    layout->addWidget(m_name, 0, 1);
    layout->addWidget(new QLabel(u"日期"_s, this), 0, 2);
    layout->addWidget(m_date, 0, 3);
    layout->addWidget(new QLabel(u"金额"_s, this), 1, 0);
    layout->addWidget(m_amount, 1, 1);
    layout->addWidget(new QLabel(u"费用说明"_s, this), 2, 0);
    layout->addWidget(m_remark, 2, 1, 1, 3);
    layout->addWidget(ok, 3, 3);
    resize(643, 210);
    connect(ok, &QPushButton::clicked, this, &TCostEditF::btnOkClick);
}

TCostEditF::~TCostEditF() = default;

void TCostEditF::btnOkClick()
{
    if (m_name->text().isEmpty()) {
        m_app.messages().warn(u"请填写费用名称"_s);
        m_name->setFocus();
        return;
    }
    const QString amountText = m_amount->text().trimmed();
    if (amountText.isEmpty()) {
        m_app.messages().warn(u"请填写金额"_s);
        m_amount->setFocus();
        return;
    }
    QString refusal;
    const std::optional<double> amount = NumberInput::field(amountText, u"金额"_s, &refusal);
    if (!amount) {
        m_app.messages().warn(refusal);
        m_amount->setFocus();
        return;
    }
    if (TextLimits::refused(m_app.messages(), u"费用说明"_s, m_remark->toPlainText(), u"Cost", u"remark"))
        return;
    CostRow row = m_row;
    row.name = m_name->text();
    // The box shows the day; the time of the row stays.
    const QTime time = m_row.date.isValid() ? m_row.date.time() : QTime(0, 0);
    row.date = QDateTime(m_date->date(), time);
    row.amount = *amount;
    row.remark = m_remark->toPlainText();
    try {
        row.id = OtherCosts(m_app.db()).save(row);
    } catch (const VanishedRow &e) {
        // Nothing is left to edit; the list behind reloads without the cost.
        showFailure(m_app.messages(), e);
        reject();
        return;
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        return;
    }
    m_row = row;
    m_app.messages().info(u"保存成功!"_s);
    accept();
}
