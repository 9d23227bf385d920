#include "JsEditFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Messages.h"
#include "NumberInput.h"
#include "TextLimits.h"
#include "VanishedRow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// An empty box, or one not holding a number yet, counts 0 where the open amount is shown.
double shownValue(const QLineEdit *edit)
{
    const NumberInput::Reading r = NumberInput::read(edit->text());
    return r.isNumber() ? r.value : 0;
}

QString money(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

TJsEditF::TJsEditF(AppContext &app, const QString &docType, int orderId, const QString &number, double orderTotal,
                   QWidget *owner)
    : QDialog(owner)
    , m_app(app)
    , m_docType(docType)
    , m_orderId(orderId)
    , m_orderTotal(orderTotal)
    , m_number(new QLineEdit(number, this))
    , m_amount(new QLineEdit(u"0"_s, this))
    , m_discount(new QLineEdit(this))
    , m_open(new QLineEdit(money(orderTotal), this))
    , m_method(new QComboBox(this))
    , m_date(new QDateEdit(QDate::currentDate(), this))
    , m_remark(new QPlainTextEdit(this))
{
    setWindowTitle(u"结算"_s);
    m_number->setObjectName(u"RzDBEdit1"_s);
    m_number->setEnabled(false);
    m_amount->setObjectName(u"EditJsje"_s);
    m_discount->setObjectName(u"EditYhje"_s);
    m_open->setObjectName(u"EditWjsje"_s);
    m_open->setEnabled(false);
    m_method->setObjectName(u"RzDBComboBox1"_s);
    m_method->addItems({u"现金"_s, u"转账"_s, u"抵账"_s});
    m_date->setObjectName(u"RzDBDateTimeEdit1"_s);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(u"yyyy-MM-dd"_s);
    m_remark->setObjectName(u"RzDBRichEdit1"_s);
    auto *ok = new QPushButton(u"确定"_s, this);
    ok->setObjectName(u"RzBitBtn1"_s);
    auto *close = new QPushButton(u"关闭"_s, this);
    close->setObjectName(u"RzBitBtn2"_s);
    for (QPushButton *button : {ok, close})
        button->setAutoDefault(false);
    m_ok = ok;

    auto *layout = new QGridLayout(this);
    const QList<std::pair<QString, QWidget *>> rows{
        {u"订单编号"_s, m_number}, {u"结算金额"_s, m_amount},   {u"优惠金额"_s, m_discount},
        {u"未结算金额"_s, m_open}, {u"结算方式"_s, m_method},   {u"结算日期"_s, m_date},
        {u"备    注"_s, m_remark}};
    for (int r = 0; r < rows.size(); ++r) {
        layout->addWidget(new QLabel(rows[r].first, this), r, 0);
        layout->addWidget(rows[r].second, r, 1, 1, 2);
    }
    layout->addWidget(ok, int(rows.size()), 1);
    layout->addWidget(close, int(rows.size()), 2);

    for (QLineEdit *edit : {m_amount, m_discount}) {
        connect(edit, &QLineEdit::editingFinished, this, &TJsEditF::EditJsjeExit);
        edit->installEventFilter(this);
    }
    ok->installEventFilter(this);
    connect(ok, &QPushButton::clicked, this, &TJsEditF::RzBitBtn1Click);
    connect(close, &QPushButton::clicked, this, &TJsEditF::reject);
}

TJsEditF::~TJsEditF() = default;

bool TJsEditF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in an amount goes on to 确定, and Enter there presses it: no mouse needed.
        if (watched == m_ok && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            RzBitBtn1Click();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditJsjeExit();
            m_ok->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TJsEditF::EditJsjeExit()
{
    m_open->setText(money(m_orderTotal - shownValue(m_amount) - shownValue(m_discount)));
}

void TJsEditF::RzBitBtn1Click()
{
    EditJsjeExit();
    QString refusal;
    // The account moves by the amount settled, so it must be given.
    const std::optional<double> amount = NumberInput::field(m_amount->text(), u"结算金额"_s, &refusal, std::nullopt);
    if (!amount) {
        m_app.messages().warn(refusal);
        m_amount->setFocus();
        return;
    }
    // The discount starts empty: left so, there is none.
    const std::optional<double> discount = NumberInput::field(m_discount->text(), u"优惠金额"_s, &refusal, 0.0);
    if (!discount) {
        m_app.messages().warn(refusal);
        m_discount->setFocus();
        return;
    }
    if (TextLimits::refused(m_app.messages(), u"备注"_s, m_remark->toPlainText(), u"jsInfo", u"bz"))
        return;
    SettlementPayment payment;
    payment.type = m_docType;
    payment.orderId = m_orderId;
    payment.shownOpen = m_orderTotal;
    payment.amount = *amount;
    payment.discount = *discount;
    payment.method = m_method->currentText();
    payment.date = QDateTime(m_date->date(), QTime::currentTime());
    payment.remark = m_remark->toPlainText();
    try {
        m_result = Settlement(m_app.db()).confirm(payment);
    } catch (const VanishedRow &e) {
        // Nothing is left to settle here; the window behind reloads its orders.
        showFailure(m_app.messages(), e);
        reject();
        return;
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    if (!m_result.refusal.isEmpty()) {
        m_app.messages().warn(m_result.refusal);
        reject();
        return;
    }
    accept();
}
