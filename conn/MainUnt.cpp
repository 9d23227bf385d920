/*
 * The conn dialog. The constructor builds the form, connects its buttons and fills the widgets
 * from the loaded settings through FormCreate(). Showing the dialog centres it and sets which
 * widgets are enabled. Test and OK both read the widgets back through fields(): Test connects with
 * them, and OK writes them and closes the dialog only when that succeeded.
 */
#include "MainUnt.h"
#include "ui_MainUnt.h"

#include "Messages.h"

#include <QApplication>
#include <QDir>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace {

const QString sqliteName = u"SQLite"_s;

// The wait cursor for as long as it lives.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TForm1::TForm1(Messages &messages, const AppPaths &paths, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_messages(messages)
    , m_paths(paths)
    , m_ui(std::make_unique<Ui::TForm1>())
{
    m_ui->setupUi(this);
    // The larger of the designed and suggested size is fixed, so the dialog cannot be made smaller
    // than its contents.
    setFixedSize(sizeHint().expandedTo(size()));
    connect(m_ui->chkmini, &QCheckBox::clicked, this, &TForm1::chkminiClick);
    // Changing the provider enables or disables the same widgets as the check box does.
    connect(m_ui->cmbProvider, &QComboBox::currentIndexChanged, this, &TForm1::chkminiClick);
    connect(m_ui->btnTest, &QPushButton::clicked, this, &TForm1::btnTestClick);
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TForm1::btnOkClick);
    // As the close box: nothing is written.
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system; only the program's own show centres the
    // dialog and updates the enabled widgets.
    if (!event->spontaneous())
        FormShow();
}

void TForm1::FormCreate()
{
    ConnFields::Loaded loaded = ConnFields::Loaded::Ok;
    QString portProblem;
    const ConnFields f = ConnFields::load(m_paths.userConnIni(), m_paths.defaultConnIni(), &loaded, &portProblem);
    // When the file is missing or unreadable, the widgets keep their designed values.
    if (loaded == ConnFields::Loaded::Missing) {
        m_messages.error(u"连接设置文件不存在！"_s);
        return;
    }
    if (loaded == ConnFields::Loaded::Unreadable) {
        m_messages.error(u"无法读取连接设置文件%1！"_s.arg(QDir::toNativeSeparators(m_paths.userConnIni())));
        return;
    }
    // An empty provider is the embedded database; one the dialog does not know stays
    // unchosen and is not written.
    const QString provider = f.provider.trimmed().isEmpty() ? sqliteName : f.provider.trimmed();
    // The match ignores case. An unknown provider gives index -1, so no item is chosen and
    // fields() leaves the provider empty.
    m_ui->cmbProvider->setCurrentIndex(m_ui->cmbProvider->findText(provider, Qt::MatchFixedString));
    m_ui->edtUser->setText(f.user);
    m_ui->edtPassword->setText(f.pass);
    m_ui->edtIP->setText(f.server);
    m_ui->chkmini->setChecked(f.instance);
    m_ui->sePort->setValue(f.port);
    if (!portProblem.isEmpty())
        m_messages.error(portProblem);
}

void TForm1::FormShow()
{
    centreWindow(this, nullptr);
    chkminiClick();
}

void TForm1::chkminiClick()
{
    // The embedded database has no server to name.
    const bool server = m_ui->cmbProvider->currentText() != sqliteName;
    for (QWidget *w : {static_cast<QWidget *>(m_ui->lbl1), static_cast<QWidget *>(m_ui->edtIP),
                       static_cast<QWidget *>(m_ui->lbl2), static_cast<QWidget *>(m_ui->edtUser),
                       static_cast<QWidget *>(m_ui->lbl3), static_cast<QWidget *>(m_ui->edtPassword),
                       static_cast<QWidget *>(m_ui->chkmini)})
        w->setEnabled(server);
    // The port is used only for a named instance, so it can be edited only then.
    m_ui->sePort->setEnabled(server && m_ui->chkmini->isChecked());
}

ConnFields TForm1::fields() const
{
    ConnFields f;
    if (m_ui->cmbProvider->currentIndex() >= 0)
        f.provider = m_ui->cmbProvider->currentText();
    f.server = m_ui->edtIP->text();
    f.instance = m_ui->chkmini->isChecked();
    f.port = m_ui->sePort->value();
    f.user = m_ui->edtUser->text();
    f.pass = m_ui->edtPassword->text();
    return f;
}

ConnSettings TForm1::GetConnectionString() const
{
    return fields().testSettings();
}

void TForm1::btnTestClick()
{
    m_ui->btnTest->setText(u"测试中..."_s);
    m_ui->btnTest->setEnabled(false);
    // The test blocks the event loop, so the new label is painted now or it would never be seen.
    m_ui->btnTest->repaint();
    QString failure;
    {
        // Only while connecting: the message box that follows has the normal cursor.
        WaitCursor wait;
        failure = testConnection(GetConnectionString(), m_paths.DataPath);
    }
    if (failure.isEmpty())
        m_messages.info(u"测试连接成功！"_s);
    else
        m_messages.error(u"测试连接失败！\r\r错误信息：%1"_s.arg(failure));
    // The button is restored whether the test succeeded or not.
    m_ui->btnTest->setText(u"测试连接"_s);
    m_ui->btnTest->setEnabled(true);
}

void TForm1::btnOkClick()
{
    const QString failure = fields().save(m_paths.userConnIni(), m_paths.defaultConnIni());
    if (!failure.isEmpty()) {
        m_messages.error(failure);
        return;
    }
    // The dialog closes only after the file was written; on failure it stays open with the values
    // entered.
    accept();
}
