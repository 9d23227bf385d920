/*
 * Clears the system before use, once the user confirms. statements() reads the keep boxes at the
 * moment of the click and builds the statement list. RzBitBtn1Click asks first, runs every
 * statement inside one transaction and commits. It then reports either success or the database's
 * message. The dialog shows a standard warning icon and a note drawn in tooltip colours.
 */
#include "ReSystemFrm.h"
#include "ui_ReSystemFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Messages.h"
#include "Transaction.h"

#include <QStyle>

using namespace Qt::StringLiterals;

TReSystemF::TReSystemF(AppContext &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TReSystemF>())
{
    m_ui->setupUi(this);
    // Fixes the dialog at the size it was designed with, so it cannot be resized.
    setFixedSize(size());
    m_ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    QPalette memo = m_ui->RzMemo1->palette();
    memo.setColor(QPalette::Base, memo.color(QPalette::ToolTipBase));
    memo.setColor(QPalette::Text, memo.color(QPalette::ToolTipText));
    m_ui->RzMemo1->setPalette(memo);
    connect(m_ui->RzBitBtn1, &QPushButton::clicked, this, &TReSystemF::RzBitBtn1Click);
    connect(m_ui->RzBitBtn2, &QPushButton::clicked, this, &TReSystemF::close);
}

TReSystemF::~TReSystemF() = default;

// Deletes the master tables whose keep box is unticked, sets zhje to 0 on the kept supplier and
// customer tables, and then always empties the document and stock tables. Example: with only
// CheckBoxKH ticked, there are 9 master deletes, the KeHuInfo update and the 8 document deletes,
// 18 statements in all.
QStringList TReSystemF::statements() const
{
    QStringList sql;
    if (!m_ui->CheckBoxGYS->isChecked())
        sql << u"delete from gysInfo"_s;
    if (!m_ui->CheckBoxDW->isChecked())
        sql << u"delete from dwInfo"_s;
    if (!m_ui->CheckBoxYS->isChecked())
        sql << u"delete from colorInfo"_s;
    if (!m_ui->CheckBoxBZFS->isChecked())
        sql << u"delete from bzfsInfo"_s;
    if (!m_ui->CheckBoxKH->isChecked())
        sql << u"delete from KeHuInfo"_s;
    if (!m_ui->CheckBoxJGYQ->isChecked())
        sql << u"delete from jgyqInfo"_s;
    if (!m_ui->CheckBoxCK->isChecked())
        sql << u"delete from ckInfo"_s;
    // The product box covers three tables at once: cjInfo, xlInfo and cpInfo.
    if (!m_ui->CheckBoxCP->isChecked())
        sql << u"delete from cjInfo"_s << u"delete from xlInfo"_s << u"delete from cpInfo"_s;
    // Kept gysInfo and KeHuInfo rows stay, but their zhje values are reset to 0.
    if (m_ui->CheckBoxGYS->isChecked())
        sql << u"update gysInfo set zhje=0"_s;
    if (m_ui->CheckBoxKH->isChecked())
        sql << u"update KeHuInfo set zhje=0"_s;
    sql << u"delete from xsd_c"_s << u"delete from xsd_m"_s << u"delete from rkd_c"_s << u"delete from rkd_m"_s
        << u"delete from dbd_c"_s << u"delete from dbd_m"_s << u"delete from jsInfo"_s << u"delete from kcinfo"_s;
    return sql;
}

void TReSystemF::RzBitBtn1Click()
{
    if (!m_app.messages().ask(u"建议初始化前备份数据库,\n数据库初始化将清楚系统内所有数据.\n是否继续?"_s))
        return;
    // All or nothing: a half-emptied database would keep documents whose masters are gone.
    try {
        // A throw from any statement skips commit(), so tx goes out of scope uncommitted and the
        // catch reports the failure.
        Transaction tx(m_app.db());
        for (const QString &sql : statements())
            m_app.db().exec(sql);
        tx.commit();
    } catch (const DbError &e) {
        m_app.messages().warn(u"数据初始化失败!\n"_s + e.text());
        return;
    }
    m_app.messages().info(u"数据初始化完成!"_s);
}
