/*
 * A dialog that changes the logged-in user's password. The stored password is read once, the old
 * password typed is checked against it through the application's password checker, and the new
 * password is accepted only when both entries agree. The stored value is then handed to the write
 * as the value expected in the row, so a password changed elsewhere in the meantime is refused
 * like a wrong old password.
 */
#include "PassEditFrm.h"
#include "ui_PassEditFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Messages.h"
#include "UserStore.h"
#include "VanishedRow.h"

using namespace Qt::StringLiterals;

TPassEditF::TPassEditF(AppContext &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TPassEditF>())
{
    m_ui->setupUi(this);
    // Keeps the dialog at the size it was designed with.
    setFixedSize(size());
    // Enter moves from the old password to the new one, then to the confirmation; Enter there
    // submits like OK.
    connect(m_ui->txtOldPass, &QLineEdit::returnPressed, m_ui->txtNewPass, qOverload<>(&QWidget::setFocus));
    connect(m_ui->txtNewPass, &QLineEdit::returnPressed, m_ui->txtNewPassSure, qOverload<>(&QWidget::setFocus));
    connect(m_ui->txtNewPassSure, &QLineEdit::returnPressed, this, &TPassEditF::btnOkClick);
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TPassEditF::btnOkClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &TPassEditF::reject);
}

TPassEditF::~TPassEditF() = default;

void TPassEditF::btnOkClick()
{
    // Shared by a wrong old password and by a write refused because the stored password changed
    // meanwhile.
    const auto refuseOldPassword = [this] {
        m_app.messages().warn(u"旧密码不正确,请重新输入!"_s);
        m_ui->txtOldPass->clear();
        m_ui->txtOldPass->setFocus();
    };
    try {
        const UserStore users(m_app.db());
        const int userId = m_app.LoginUserID();
        const std::optional<QString> stored = users.storedPassword(userId);
        // A missing row means the logged-in user was deleted; VanishedRow names that user.
        if (!stored)
            throw VanishedRow(u"用户"_s, m_app.LoginUserName());
        // Only Match goes on; every other verdict warns and leaves the dialog open.
        switch (m_app.passwords().check(*stored, m_ui->txtOldPass->text())) {
        case UserPasswords::Verdict::Match:
            break;
        case UserPasswords::Verdict::Unreadable:
            m_app.messages().warn(u"该用户保存的密码无法识别,请联系管理员重新设置密码!"_s);
            return;
        case UserPasswords::Verdict::NoKey:
            m_app.messages().warn(m_app.passwords().noKeyText());
            return;
        case UserPasswords::Verdict::Mismatch:
            refuseOldPassword();
            return;
        }
        // The two new entries are compared only after the old password has matched.
        if (m_ui->txtNewPass->text() != m_ui->txtNewPassSure->text()) {
            m_app.messages().warn(u"新密码与确认密码不一致,请重新输入!"_s);
            m_ui->txtNewPass->clear();
            m_ui->txtNewPassSure->clear();
            m_ui->txtNewPass->setFocus();
            return;
        }
        // Changed on another workstation since it was read: the old password typed is no longer it.
        if (!users.setPassword(userId, m_app.LoginUserName(), m_ui->txtNewPass->text(), *stored)) {
            refuseOldPassword();
            return;
        }
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        return;
    }
    // Reached only when no branch returned, that is, after setPassword succeeded.
    m_app.messages().info(u"密码修改成功!"_s);
    accept();
}
