/*
 * A payment dialog for one document. It shows the document's number and open amount, recomputes
 * the remaining open amount from the settled amount and discount as they are edited, and on 确定
 * validates the input and passes one SettlementPayment to Settlement::confirm. m_result holds what
 * confirm returned, and the dialog accepts only when it came back with no refusal. A vanished
 * document or a refusal rejects the dialog; any other database error keeps it open for another
 * try.
 */
#include "JsEditFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Messages.h"
#include "Money.h"
#include "NumberInput.h"
#include "TextLimits.h"
#include "VanishedRow.h"
#include "ui_JsEditFrm.h"

#include <QKeyEvent>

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
    // Money is always shown in fixed form with two decimals.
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
    , m_ui(std::make_unique<Ui::TJsEditF>())
{
    m_ui->setupUi(this);
    m_ui->RzDBEdit1->setText(number);
    // Before anything is entered, the open amount shown is the whole open amount passed in.
    m_ui->EditWjsje->setText(money(orderTotal));
    m_ui->RzDBDateTimeEdit1->setDate(QDate::currentDate());

    // Both amount boxes recompute the open amount when editing ends, and they are filtered so that
    // Enter moves on.
    for (QLineEdit *edit : {m_ui->EditJsje, m_ui->EditYhje}) {
        connect(edit, &QLineEdit::editingFinished, this, &TJsEditF::EditJsjeExit);
        edit->installEventFilter(this);
    }
    // The button is filtered as well, so Enter on it confirms.
    m_ui->RzBitBtn1->installEventFilter(this);
    connect(m_ui->RzBitBtn1, &QPushButton::clicked, this, &TJsEditF::RzBitBtn1Click);
    connect(m_ui->RzBitBtn2, &QPushButton::clicked, this, &TJsEditF::reject);
}

TJsEditF::~TJsEditF() = default;

bool TJsEditF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in an amount goes on to 确定, and Enter there presses it: no mouse needed.
        if (watched == m_ui->RzBitBtn1 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            RzBitBtn1Click();
            return true;
        }
        // Any other watched object is one of the two amount boxes. The button case is checked
        // first; otherwise Enter on the button would only recompute and give itself focus again.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditJsjeExit();
            m_ui->RzBitBtn1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TJsEditF::EditJsjeExit()
{
    // For example, 1000 open, 600 settled and a 50 discount show 350.00.
    m_ui->EditWjsje->setText(money(m_orderTotal - shownValue(m_ui->EditJsje) - shownValue(m_ui->EditYhje)));
}

void TJsEditF::RzBitBtn1Click()
{
    // The shown open amount is brought up to date first, so it matches the amounts being
    // confirmed.
    EditJsjeExit();
    QString refusal;
    // The account moves by the amount settled, so it must be given.
    const std::optional<double> amount = NumberInput::field(m_ui->EditJsje->text(), u"结算金额"_s, &refusal, std::nullopt);
    if (!amount) {
        m_app.messages().warn(refusal);
        m_ui->EditJsje->setFocus();
        return;
    }
    // The discount starts empty: left so, there is none.
    const std::optional<double> discount = NumberInput::field(m_ui->EditYhje->text(), u"优惠金额"_s, &refusal, 0.0);
    if (!discount) {
        m_app.messages().warn(refusal);
        m_ui->EditYhje->setFocus();
        return;
    }
    if (const QString negative = Settlement::amountRefusal(*amount, *discount); !negative.isEmpty()) {
        m_app.messages().warn(negative);
        (Money::round(*amount) < 0 ? m_ui->EditJsje : m_ui->EditYhje)->setFocus();
        return;
    }
    // The remark is checked against the limit for jsInfo.bz; a refusal stops the payment with the
    // dialog still open.
    if (TextLimits::refused(m_app.messages(), u"备注"_s, m_ui->RzDBRichEdit1->toPlainText(), u"jsInfo", u"bz"))
        return;
    SettlementPayment payment;
    payment.type = m_docType;
    payment.orderId = m_orderId;
    // The open amount is the one the dialog was opened with, not a fresh read.
    payment.shownOpen = m_orderTotal;
    payment.amount = *amount;
    payment.discount = *discount;
    payment.method = m_ui->RzDBComboBox1->currentText();
    // The chosen day is combined with the current time of day.
    payment.date = QDateTime(m_ui->RzDBDateTimeEdit1->date(), QTime::currentTime());
    payment.remark = m_ui->RzDBRichEdit1->toPlainText();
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
        // A refusal is shown and the dialog rejected; the caller reads result() only after
        // Accepted.
        reject();
        return;
    }
    accept();
}
