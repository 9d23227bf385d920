/*
 * Edits one cost row in a dialog. The constructor fills the boxes from the given row. OK checks
 * the name, the amount and the remark length, then builds the changed row and saves it through
 * OtherCosts. On success it keeps the result in m_row and accepts.
 */
#include "CostEditFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Messages.h"
#include "NumberInput.h"
#include "TextLimits.h"
#include "VanishedRow.h"
#include "ui_CostEditFrm.h"

using namespace Qt::StringLiterals;

TCostEditF::TCostEditF(AppContext &app, const CostRow &row, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint
                         | Qt::WindowCloseButtonHint)
    , m_app(app)
    , m_row(row)
    , m_ui(std::make_unique<Ui::TCostEditF>())
{
    m_ui->setupUi(this);
    m_ui->RzDBEdit1->setText(row.name);
    m_ui->RzDBDateTimeEdit1->setDate(row.date.date());
    m_ui->RzDBMemo1->setPlainText(row.remark);
    // A row with id 0 is new and leaves the amount box empty; 'g' with 15 digits shows, for
    // example, 12.5 as "12.5".
    if (row.id != 0)
        m_ui->RzDBEdit2->setText(QString::number(row.amount, 'g', 15));
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TCostEditF::btnOkClick);
}

TCostEditF::~TCostEditF() = default;

void TCostEditF::btnOkClick()
{
    if (m_ui->RzDBEdit1->text().isEmpty()) {
        m_app.messages().warn(u"请填写费用名称"_s);
        m_ui->RzDBEdit1->setFocus();
        return;
    }
    const QString amountText = m_ui->RzDBEdit2->text().trimmed();
    if (amountText.isEmpty()) {
        m_app.messages().warn(u"请填写金额"_s);
        m_ui->RzDBEdit2->setFocus();
        return;
    }
    QString refusal;
    // NumberInput::field gives nullopt and fills refusal when the text is not accepted as the
    // amount.
    const std::optional<double> amount = NumberInput::field(amountText, u"金额"_s, &refusal);
    if (!amount) {
        m_app.messages().warn(refusal);
        m_ui->RzDBEdit2->setFocus();
        return;
    }
    if (TextLimits::refused(m_app.messages(), u"费用说明"_s, m_ui->RzDBMemo1->toPlainText(), u"Cost", u"remark"))
        return;
    CostRow row = m_row;
    row.name = m_ui->RzDBEdit1->text();
    // The box shows the day; the time of the row stays.
    const QTime time = m_row.date.isValid() ? m_row.date.time() : QTime(0, 0);
    row.date = QDateTime(m_ui->RzDBDateTimeEdit1->date(), time);
    row.amount = *amount;
    row.remark = m_ui->RzDBMemo1->toPlainText();
    try {
        // An id of 0 marks a new cost, so no previous row is passed; the id that save returns is
        // kept in the row.
        row.id = OtherCosts(m_app.db()).save(row, m_row.id != 0 ? std::optional<CostRow>(m_row) : std::nullopt);
    } catch (const VanishedRow &e) {
        // Nothing is left to edit; the list behind reloads without the cost.
        showFailure(m_app.messages(), e);
        reject();
        return;
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        return;
    }
    // m_row takes the new values only after a successful save.
    m_row = row;
    m_app.messages().info(u"保存成功!"_s);
    accept();
}
