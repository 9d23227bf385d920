/*
 * Runs backup or restore in one dialog, fixed by the Mode given at construction. The mode picks
 * the captions and, for a backup, a default name of "备份" followed by today's date as eight digits.
 * The place combo shows each DatabaseCopy place with native separators and keeps the place itself
 * as item data. The target file is that data joined with the typed name. The work runs under a
 * progress scope, and a DbError is shown as an error message.
 */
#include "SjkFrm.h"
#include "ui_SjkFrm.h"

#include "AppContext.h"
#include "DatabaseCopy.h"
#include "Db.h"
#include "Messages.h"
#include "Progress.h"

#include <QDate>
#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

TSjkF::TSjkF(AppContext &app, Mode mode, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_app(app)
    , m_mode(mode)
    , m_ui(std::make_unique<Ui::TSjkF>())
{
    m_ui->setupUi(this);
    setFixedSize(size());
    m_ui->Label1->setText(u"备份文件所在目录:"_s);
    if (mode == Mode::Backup) {
        setWindowTitle(u"数据库备份"_s);
        m_ui->btnOk->setText(u"数据备份"_s);
        m_ui->GroupBox1->setTitle(u"数据备份"_s);
        m_ui->Edit1->setText(u"备份"_s + QDate::currentDate().toString(u"yyyyMMdd"_s));
    } else {
        setWindowTitle(u"数据库还原"_s);
        m_ui->btnOk->setText(u"数据还原"_s);
        m_ui->GroupBox1->setTitle(u"数据还原"_s);
        m_ui->Edit1->clear();
    }
    FillDriveList();
    if (m_ui->ComboBox1->count() > 0)
        m_ui->ComboBox1->setCurrentIndex(0);
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TSjkF::btnOkClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &TSjkF::close);
}

TSjkF::~TSjkF() = default;

void TSjkF::FillDriveList()
{
    // Every place ends with "/", so btnOkClick can append the typed name without adding a
    // separator.
    for (const QString &place : DatabaseCopy::places(m_app.paths().BackupPath))
        m_ui->ComboBox1->addItem(QDir::toNativeSeparators(place), place);
}

void TSjkF::btnOkClick()
{
    if (m_ui->Edit1->text().isEmpty()) {
        m_app.messages().warn(u"请填写文件路径!"_s);
        m_ui->Edit1->setFocus();
        return;
    }
    // Uses the item data rather than the shown text, so the path keeps "/" separators. Example:
    // place "D:/" with name "x.bak" gives "D:/x.bak".
    const QString file = m_ui->ComboBox1->currentData().toString() + m_ui->Edit1->text();
    if (m_mode == Mode::Backup)
        runBackup(file);
    else
        runRestore(file);
}

void TSjkF::runBackup(const QString &file)
{
    // The question is asked only when the file already exists; a new file is written without
    // asking.
    if (QFile::exists(file)
        && !m_app.messages().show(Messages::Icon::Question, u"提示！"_s,
                                  u"注意：被覆盖的文件将不能恢复，您真的确认备份吗？"_s, true))
        return;
    try {
        // The progress scope is destroyed at the end of the try block, so it ends before any error
        // or success message appears.
        ProgressScope progress(m_app.progress(), u"备份数据，请稍候..."_s);
        DatabaseCopy::backup(m_app.db(), file);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_app.messages().info(u"备份数据库成功！"_s);
}

void TSjkF::runRestore(const QString &file)
{
    // Both confirmations must be answered yes. The second one warns that no other client may be
    // connected.
    if (!m_app.messages().ask(u"您确认要数据还原吗？"_s, u"提示"_s)
        || !m_app.messages().ask(
            u"还原后当前数据文件将被重写！确认要还原吗？请确保没有其他客户端连接到数据库"_s, u"提示"_s))
        return;
    try {
        ProgressScope progress(m_app.progress(), u"还原数据，请稍候..."_s);
        DatabaseCopy::restore(m_app, file);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    // Success is reported through warn rather than info, which draws attention to the replaced
    // data.
    m_app.messages().warn(u"数据库还原成功"_s);
}
