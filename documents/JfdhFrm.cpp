/*
 * Shows one customer's name, available points, the points rule's rate and the customer's exchange
 * history, then lets the user exchange points for money or delete a past exchange. The name and
 * points are read once, in the constructor, through a fresh PointsExchange on the context's
 * database. From then on the available-points label serves as the working balance: RzBitBtn1Click
 * checks the entered points against it, and RzBitBtn2Click adds any refunded points to it. If that
 * first read fails, m_unreadable is set and exec returns Rejected without showing the window.
 */
#include "JfdhFrm.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DataTableModel.h"
#include "Db.h"
#include "Messages.h"
#include "NumberInput.h"
#include "Money.h"
#include "PointsExchange.h"
#include "VanishedRow.h"
#include "ui_JfdhFrm.h"

using namespace Qt::StringLiterals;

namespace {

// Column order of the table returned by PointsExchange::history; the labels, hidden columns,
// formats and footers in LoadExchangeHistory all index by it.
enum Column { ColAutoID, ColKhid, ColKhmc, ColDhrq, ColDhjf, ColDqdhje, ColBz };

QString plainNumber(double value)
{
    // Fifteen significant digits in 'g' form drop trailing zeros, so 2.5 shows as "2.5" and 100 as
    // "100".
    return QString::number(value, 'g', 15);
}

// "1分=0.5元" and the money of the exchange need the rule's money per point.
const QString noRule = u"没有设置会员积分规则(每分兑换金额),无法兑换积分!"_s;

} // namespace

TJfdhF::TJfdhF(AppContext &app, int customerId, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint
                         | Qt::WindowCloseButtonHint)
    , m_app(app)
    , m_customerId(customerId)
    , m_ui(std::make_unique<Ui::TJfdhF>())
    , m_model(new DataTableModel(this))
{
    m_ui->setupUi(this);
    // The exchange date starts at today; only its date part is used when the exchange is written.
    m_ui->DateTimeEditDhrq->setDate(QDate::currentDate());
    m_ui->cxGrid1->setModel(m_model);

    connect(m_ui->EditDhjf, &QLineEdit::textChanged, this, &TJfdhF::EditDhjfChange);
    connect(m_ui->RzBitBtn1, &QPushButton::clicked, this, &TJfdhF::RzBitBtn1Click);
    connect(m_ui->RzBitBtn2, &QPushButton::clicked, this, &TJfdhF::RzBitBtn2Click);
    connect(m_ui->RzBitBtn3, &QPushButton::clicked, this, &TJfdhF::close);

    // On a DbError the name and points labels are left unset, but FormShow and LoadExchangeHistory
    // still run; exec then refuses to open.
    try {
        PointsExchange exchange(m_app.db());
        m_ui->cmbKh->setText(exchange.customerName(m_customerId));
        m_ui->labKyjf->setText(plainNumber(exchange.availablePoints(m_customerId)));
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        m_unreadable = true;
    }
    FormShow();
    LoadExchangeHistory();
}

TJfdhF::~TJfdhF() = default;

int TJfdhF::exec()
{
    // Rejected is returned straight away when the constructor could not read the customer, so the
    // caller sees a cancelled dialog.
    return m_unreadable ? int(QDialog::Rejected) : QDialog::exec();
}

void TJfdhF::FormShow()
{
    // With no money-per-point rule the rate label is cleared; for example, a rate of 0.5 shows
    // "1分=0.5元".
    const std::optional<double> rate = m_app.pointsRule().moneyPerPoint;
    m_ui->labDhbl->setText(rate ? u"1分="_s + plainNumber(*rate) + u"元"_s : QString());
}

void TJfdhF::LoadExchangeHistory()
{
    try {
        DataTable table = PointsExchange(m_app.db()).history(m_customerId);
        const QStringList labels{u"AutoID"_s, u"khid"_s, u"khmc"_s, u"兑换日期"_s, u"兑换积分"_s, u"本次兑换金额"_s,
                                 u"备注"_s};
        // Labels are set only on columns the table actually has, so a result with fewer columns is
        // never indexed past its end.
        for (int c = 0; c < labels.size() && c < table.columnCount(); ++c)
            table.setLabel(c, labels[c]);
        m_model->setTable(std::move(table));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    // Columns are hidden, formatted and given footers only after a successful load; on an error
    // the method has already returned and the grid keeps its earlier setup.
    for (int c : {ColAutoID, ColKhid, ColKhmc})
        m_ui->cxGrid1->setColumnHidden(c, true);
    m_ui->cxGrid1->setColumnFormat(ColDqdhje, u"0.00"_s);
    m_ui->cxGrid1->setFooter(ColDhrq, DataGrid::Footer::Count);
    m_ui->cxGrid1->setFooter(ColDhjf, DataGrid::Footer::Sum);
    m_ui->cxGrid1->setFooter(ColDqdhje, DataGrid::Footer::Sum);
    // Selecting the first row gives RzBitBtn2Click a current row without a click.
    if (m_model->rowCount() > 0)
        m_ui->cxGrid1->selectRow(0);
}

void TJfdhF::EditDhjfChange()
{
    const QString text = m_ui->EditDhjf->text().trimmed();
    // An emptied box leaves the last money figure in LabRMB.
    if (text.isEmpty())
        return;
    const NumberInput::Reading points = NumberInput::read(text);
    const std::optional<double> rate = m_app.pointsRule().moneyPerPoint;
    // The money is cleared when the text is not a number or no rate exists; otherwise it comes
    // from PointsExchange::money.
    m_ui->LabRMB->setText(points.isNumber() && rate ? plainNumber(PointsExchange::money(points.value, *rate)) : QString());
}

void TJfdhF::RzBitBtn1Click()
{
    // Checks run in order (customer, a positive number, no more than the shown balance, a rule
    // present), and the first one that fails warns and stops.
    if (m_ui->cmbKh->text().isEmpty()) {
        m_app.messages().warn(u"请选择一个客户!"_s);
        return;
    }
    const NumberInput::Reading read = NumberInput::read(m_ui->EditDhjf->text());
    const double points = read.value;
    if (!read.isNumber() || points <= 0) {
        m_app.messages().warn(u"请输入一个有效的兑换积分数!"_s);
        return;
    }
    // The balance is read back from the label, so it includes refunds added after deletions in
    // this dialog.
    const double available = m_ui->labKyjf->text().toDouble();
    // Both sides are compared after Money::round, so exchanging exactly the whole balance is not
    // refused over a tiny binary difference.
    if (Money::round(points) > Money::round(available)) {
        m_app.messages().warn(PointsExchange::overdrawn(available));
        return;
    }
    const std::optional<double> rate = m_app.pointsRule().moneyPerPoint;
    if (!rate) {
        m_app.messages().warn(noRule);
        return;
    }
    const double money = PointsExchange::money(points, *rate);
    const QString lineBreak = u"\n\r"_s;
    if (!m_app.messages().ask(u"兑换信息:"_s + lineBreak + u"["_s + m_ui->cmbKh->text() + u"]兑换["_s
                              + plainNumber(points) + u"]分"_s + lineBreak + u"["_s + plainNumber(money) + u"]元"_s
                              + lineBreak + u"您确定兑换吗?"_s))
        return;
    try {
        // The exchange is stamped at midnight of the chosen day, and the name and money shown in
        // the question are passed along.
        const PointsExchange::Result result = PointsExchange(m_app.db()).exchange(
            m_customerId, m_ui->cmbKh->text(), QDateTime(m_ui->DateTimeEditDhrq->date(), QTime(0, 0)), points, money,
            m_ui->EditBz->text());
        if (!result.done()) {
            // Another workstation's exchange or execution left fewer points than shown.
            m_app.messages().warn(result.refusal);
            // After a refusal the label is re-read from the database, so the next attempt is
            // checked against the real balance; the dialog stays open.
            m_ui->labKyjf->setText(plainNumber(PointsExchange(m_app.db()).availablePoints(m_customerId)));
            return;
        }
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        return;
    }
    m_app.messages().info(u"积分成功兑换!"_s);
    // The dialog closes with Accepted only after a written exchange and its message.
    accept();
}

void TJfdhF::RzBitBtn2Click()
{
    const QModelIndex current = m_ui->cxGrid1->currentIndex();
    if (m_model->rowCount() == 0 || !current.isValid()) {
        m_app.messages().warn(u"请选择一个兑换积分记录!"_s);
        return;
    }
    // sourceRow maps the grid's row to the model table's row before the AutoID is read.
    const int row = m_ui->cxGrid1->sourceRow(current.row());
    const int id = m_model->table().value(row, ColAutoID).toInt();
    const QString lineBreak = u"\n\r"_s;
    // Yes deletes and refunds, No deletes without a refund, and Cancel stops before anything is
    // written.
    const Messages::Answer answer = m_app.messages().askYesNoCancel(
        u"删除兑换积分信息,是否要退还积分?"_s + lineBreak + u"  是:删除兑换积分信息,退还积分."_s + lineBreak
        + u"  否:删除兑换积分信息,不退还积分."_s + lineBreak + u"  取消:取消删除操作."_s);
    if (answer == Messages::Answer::Cancel)
        return;
    try {
        const double refunded = PointsExchange(m_app.db()).remove(id, answer == Messages::Answer::Yes);
        // The refund is added to the shown balance instead of being re-read; for example, 120
        // shown plus 30 refunded shows 150.
        if (refunded != 0)
            m_ui->labKyjf->setText(plainNumber(m_ui->labKyjf->text().toDouble() + refunded));
    } catch (const VanishedRow &e) {
        showFailure(m_app.messages(), e);
        // A record that is already gone is reported and the history reloaded so it disappears;
        // other database errors leave the list as it is.
        LoadExchangeHistory();
        return;
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_app.messages().info(u"删除成功!"_s);
    LoadExchangeHistory();
}
