/*
 * The login dialog: frameless, centred on the screen and filled with user names each time Qt
 * itself shows it. The login button and Enter in the password field both run LoginCheck::check.
 * Every failed outcome warns and clears the password for another try, while success records the
 * user in the context and accepts. The exit button rejects, and Esc is swallowed.
 */
#include "LoginFrm.h"
#include "ui_LoginFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "LoginCheck.h"
#include "Messages.h"

#include <QKeyEvent>
#include <QScreen>

using namespace Qt::StringLiterals;

TLoginF::TLoginF(AppContext &app, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TLoginF>())
{
    m_ui->setupUi(this);
    connect(m_ui->RzToolbarButton1, &QToolButton::clicked, this, &TLoginF::RzToolbarButton1Click);
    connect(m_ui->RzToolbarButton2, &QToolButton::clicked, this, &TLoginF::RzToolbarButton2Click);
    connect(m_ui->txtPass, &QLineEdit::returnPressed, this, &TLoginF::RzToolbarButton1Click);
}

TLoginF::~TLoginF() = default;

void TLoginF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show, sent by the window system such as when a minimised window is restored,
    // skips the recentring and the refill.
    if (event->spontaneous())
        return;
    // The main window is still hidden, so the dialog is centred on the screen itself.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    FormShow();
}

void TLoginF::keyPressEvent(QKeyEvent *event)
{
    // Only the exit button leaves the program; Esc does nothing here.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void TLoginF::FormShow()
{
    FillUserNames();
    m_ui->txtPass->setFocus();
    if (m_ui->txtName->count() > 0)
        m_ui->txtName->setCurrentIndex(0);
}

void TLoginF::FillUserNames()
{
    m_ui->txtName->clear();
    try {
        // Ordered by AutoID, so index 0, chosen in FormShow, is the user with the lowest AutoID.
        QSqlQuery q = m_app.db().query(u"select uname from userInfo order by AutoID"_s);
        while (q.next())
            m_ui->txtName->addItem(q.value(0).toString());
    } catch (const DbError &e) {
        // A DbError keeps whatever names were read before it.
        m_app.messages().error(e.text());
    }
    // FormShow's setCurrentIndex(0) replaces this text whenever a name was read, so it stays only
    // when the list is empty.
    m_ui->txtName->setEditText(u"经理"_s);
}

void TLoginF::RzToolbarButton1Click()
{
    LoginResult result;
    try {
        result = LoginCheck::check(m_app.db(), m_app.passwords(), m_ui->txtName->currentText(),
                                   m_ui->txtPass->text());
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    switch (result.outcome) {
    case LoginResult::Outcome::UnknownName:
        m_app.messages().warn(u"用户名不存在,请重新输入!"_s);
        // An unknown name clears both fields; the other failures clear only the password.
        m_ui->txtName->setEditText(QString());
        m_ui->txtPass->clear();
        m_ui->txtName->setFocus();
        return;
    case LoginResult::Outcome::WrongPassword:
        m_app.messages().warn(u"密码不正确!"_s);
        m_ui->txtPass->clear();
        m_ui->txtPass->setFocus();
        return;
    case LoginResult::Outcome::UnreadablePassword:
        m_app.messages().warn(u"该用户保存的密码无法识别,请联系管理员重新设置密码!"_s);
        m_ui->txtPass->clear();
        m_ui->txtPass->setFocus();
        return;
    case LoginResult::Outcome::NoCipherKey:
        m_app.messages().warn(m_app.passwords().noKeyText());
        m_ui->txtPass->clear();
        m_ui->txtPass->setFocus();
        return;
    case LoginResult::Outcome::Ok:
        m_app.setLogin(result.userId, result.trueName);
        accept();
        return;
    }
}

void TLoginF::RzToolbarButton2Click()
{
    reject();
}
