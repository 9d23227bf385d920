#include "JfdhFrm.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DataTableModel.h"
#include "Db.h"
#include "Messages.h"
#include "NumberInput.h"
#include "PointsExchange.h"
#include "TextLimits.h"
#include "VanishedRow.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

enum Column { ColAutoID, ColKhid, ColKhmc, ColDhrq, ColDhjf, ColDqdhje, ColBz };

QString plainNumber(double value)
{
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
    , m_date(new QDateEdit(this))
    , m_customer(new QLineEdit(this))
    , m_available(new QLabel(this))
    , m_points(new QLineEdit(this))
    , m_rate(new QLabel(this))
    , m_money(new QLabel(this))
    , m_remark(new QLineEdit(this))
    , m_grid(new DataGrid(this))
    , m_model(new DataTableModel(this))
{
    setWindowTitle(u"积分兑换"_s);
    m_date->setObjectName(u"DateTimeEditDhrq"_s);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(u"yyyy-MM-dd"_s);
    m_date->setDate(QDate::currentDate());
    m_customer->setObjectName(u"cmbKh"_s);
    m_customer->setEnabled(false);
    m_available->setObjectName(u"labKyjf"_s);
    m_points->setObjectName(u"EditDhjf"_s);
    m_rate->setObjectName(u"labDhbl"_s);
    m_money->setObjectName(u"LabRMB"_s);
    m_remark->setObjectName(u"EditBz"_s);
    m_remark->setMaxLength(TextLimits::forColumn(u"jfdh", u"bz"));
    m_grid->setObjectName(u"cxGrid1"_s);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(u"兑换日期:"_s, this), 0, 0);
    form->addWidget(m_date, 0, 1);
    form->addWidget(new QLabel(u"客    户:"_s, this), 0, 2);
    form->addWidget(m_customer, 0, 3);
    form->addWidget(new QLabel(u"可用积分:"_s, this), 1, 0);
    form->addWidget(m_available, 1, 1);
    form->addWidget(new QLabel(u"兑换积分:"_s, this), 1, 2);
    auto *points = new QHBoxLayout;
    points->addWidget(m_points);
    points->addWidget(new QLabel(u"分"_s, this));
    form->addLayout(points, 1, 3);
    form->addWidget(new QLabel(u"兑换比率:"_s, this), 2, 0);
    form->addWidget(m_rate, 2, 1);
    auto *money = new QHBoxLayout;
    money->addWidget(new QLabel(u"等于"_s, this));
    money->addWidget(m_money);
    money->addWidget(new QLabel(u"元"_s, this));
    money->addStretch();
    form->addLayout(money, 2, 3);
    form->addWidget(new QLabel(u"兑换备注:"_s, this), 3, 0);
    form->addWidget(m_remark, 3, 1, 1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const QList<std::pair<QString, QString>> names{
        {u"RzBitBtn1"_s, u"兑换"_s}, {u"RzBitBtn2"_s, u"删除"_s}, {u"RzBitBtn3"_s, u"关闭"_s}};
    QList<QPushButton *> made;
    for (const auto &[name, text] : names) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        buttons->addWidget(button);
        made << button;
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(486, 328);

    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);

    connect(m_points, &QLineEdit::textChanged, this, &TJfdhF::EditDhjfChange);
    connect(made[0], &QPushButton::clicked, this, &TJfdhF::RzBitBtn1Click);
    connect(made[1], &QPushButton::clicked, this, &TJfdhF::RzBitBtn2Click);
    connect(made[2], &QPushButton::clicked, this, &TJfdhF::close);

    try {
        PointsExchange exchange(m_app.db());
        m_customer->setText(exchange.customerName(m_customerId));
        m_available->setText(plainNumber(exchange.availablePoints(m_customerId)));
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
    return m_unreadable ? int(QDialog::Rejected) : QDialog::exec();
}

void TJfdhF::FormShow()
{
    const std::optional<double> rate = m_app.pointsRule().moneyPerPoint;
    m_rate->setText(rate ? u"1分="_s + plainNumber(*rate) + u"元"_s : QString());
}

void TJfdhF::LoadExchangeHistory()
{
    try {
        DataTable table = PointsExchange(m_app.db()).history(m_customerId);
        const QStringList labels{u"AutoID"_s, u"khid"_s, u"khmc"_s, u"兑换日期"_s, u"兑换积分"_s, u"本次兑换金额"_s,
                                 u"备注"_s};
        for (int c = 0; c < labels.size() && c < table.columnCount(); ++c)
            table.setLabel(c, labels[c]);
        m_model->setTable(std::move(table));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    for (int c : {ColAutoID, ColKhid, ColKhmc})
        m_grid->setColumnHidden(c, true);
    m_grid->setColumnFormat(ColDqdhje, u"0.00"_s);
    m_grid->setFooter(ColDhrq, DataGrid::Footer::Count);
    m_grid->setFooter(ColDhjf, DataGrid::Footer::Sum);
    m_grid->setFooter(ColDqdhje, DataGrid::Footer::Sum);
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
}

void TJfdhF::EditDhjfChange()
{
    const QString text = m_points->text().trimmed();
    if (text.isEmpty())
        return;
    const NumberInput::Reading points = NumberInput::read(text);
    const std::optional<double> rate = m_app.pointsRule().moneyPerPoint;
    m_money->setText(points.isNumber() && rate ? plainNumber(PointsExchange::money(points.value, *rate)) : QString());
}

void TJfdhF::RzBitBtn1Click()
{
    if (m_customer->text().isEmpty()) {
        m_app.messages().warn(u"请选择一个客户!"_s);
        return;
    }
    const NumberInput::Reading read = NumberInput::read(m_points->text());
    const double points = read.value;
    if (!read.isNumber() || points <= 0) {
        m_app.messages().warn(u"请输入一个有效的兑换积分数!"_s);
        return;
    }
    const std::optional<double> rate = m_app.pointsRule().moneyPerPoint;
    if (!rate) {
        m_app.messages().warn(noRule);
        return;
    }
    const double money = PointsExchange::money(points, *rate);
    const QString lineBreak = u"\n\r"_s;
    if (!m_app.messages().ask(u"兑换信息:"_s + lineBreak + u"["_s + m_customer->text() + u"]兑换["_s
                              + plainNumber(points) + u"]分"_s + lineBreak + u"["_s + plainNumber(money) + u"]元"_s
                              + lineBreak + u"您确定兑换吗?"_s))
        return;
    try {
        PointsExchange(m_app.db())
            .exchange(m_customerId, m_customer->text(), QDateTime(m_date->date(), QTime(0, 0)), points, money,
                      m_remark->text());
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        return;
    }
    m_app.messages().info(u"积分成功兑换!"_s);
    accept();
}

void TJfdhF::RzBitBtn2Click()
{
    const QModelIndex current = m_grid->currentIndex();
    if (m_model->rowCount() == 0 || !current.isValid()) {
        m_app.messages().warn(u"请选择一个兑换积分记录!"_s);
        return;
    }
    const int row = m_grid->sourceRow(current.row());
    const int id = m_model->table().value(row, ColAutoID).toInt();
    const QString lineBreak = u"\n\r"_s;
    const Messages::Answer answer = m_app.messages().askYesNoCancel(
        u"删除兑换积分信息,是否要退还积分?"_s + lineBreak + u"  是:删除兑换积分信息,退还积分."_s + lineBreak
        + u"  否:删除兑换积分信息,不退还积分."_s + lineBreak + u"  取消:取消删除操作."_s);
    if (answer == Messages::Answer::Cancel)
        return;
    try {
        const double refunded = PointsExchange(m_app.db()).remove(id, answer == Messages::Answer::Yes);
        if (refunded != 0)
            m_available->setText(plainNumber(m_available->text().toDouble() + refunded));
    } catch (const VanishedRow &e) {
        showFailure(m_app.messages(), e);
        LoadExchangeHistory();
        return;
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_app.messages().info(u"删除成功!"_s);
    LoadExchangeHistory();
}
