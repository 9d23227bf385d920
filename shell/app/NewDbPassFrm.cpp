/*
 * Collects the new manager password in a dialog that accepts only when the first field is
 * non-empty and both fields match, after which the caller reads password(); Return in the first
 * field moves to the confirmation field and Return there acts as OK.
 */
#include "NewDbPassFrm.h"
#include "ui_NewDbPassFrm.h"

#include "AppContext.h"
#include "Messages.h"

#include <QShowEvent>

using namespace Qt::StringLiterals;

TNewDbPassF::TNewDbPassF(AppContext &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TNewDbPassF>())
{
    m_ui->setupUi(this);
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TNewDbPassF::btnOkClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // qOverload<> picks the argument-less setFocus, since QWidget::setFocus is overloaded.
    connect(m_ui->txtPass, &QLineEdit::returnPressed, m_ui->txtPassSure, qOverload<>(&QWidget::setFocus));
    connect(m_ui->txtPassSure, &QLineEdit::returnPressed, this, &TNewDbPassF::btnOkClick);
}

TNewDbPassF::~TNewDbPassF() = default;

void TNewDbPassF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Asked while the main window is still hidden: on the screen's centre then.
    if (!event->spontaneous())
        centreWindow(this, parentWidget());
}

QString TNewDbPassF::password() const
{
    return m_ui->txtPass->text();
}

void TNewDbPassF::btnOkClick()
{
    if (m_ui->txtPass->text().isEmpty()) {
        // Everybody could log in as the holder of every right.
        m_app.messages().warn(u"经理的密码不能为空,请输入密码!"_s);
        m_ui->txtPass->setFocus();
        return;
    }
    if (m_ui->txtPass->text() != m_ui->txtPassSure->text()) {
        m_app.messages().warn(u"两次输入的密码不一致,请重新输入!"_s);
        // On a mismatch both fields are emptied, so the password is typed twice afresh rather than
        // corrected in one field.
        m_ui->txtPass->clear();
        m_ui->txtPassSure->clear();
        m_ui->txtPass->setFocus();
        return;
    }
    accept();
}
