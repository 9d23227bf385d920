/*
 * A modal one-line prompt: ask sets the caption, the question and optionally the text, then exec
 * waits until BitBtn1Click accepts a non-empty trimmed answer or BitBtn2 rejects.
 */
#include "InputNameFrm.h"

#include "Messages.h"

#include "ui_InputNameFrm.h"

using namespace Qt::StringLiterals;

TInputNameF::TInputNameF(Messages &messages, QWidget *parent)
    : QDialog(parent)
    , m_messages(messages)
    , m_ui(std::make_unique<Ui::TInputNameF>())
{
    m_ui->setupUi(this);
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, &TInputNameF::BitBtn1Click);
    connect(m_ui->Edit1, &QLineEdit::returnPressed, this, &TInputNameF::BitBtn1Click);
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TInputNameF::~TInputNameF() = default;

std::optional<QString> TInputNameF::ask(const QString &caption, const QString &question,
                                        const std::optional<QString> &initial)
{
    setWindowTitle(caption);
    m_ui->Label1->setText(question);
    // Without initial, the field keeps the answer the previous ask left in it.
    if (initial)
        m_ui->Edit1->setText(*initial);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return answer();
}

QString TInputNameF::answer() const
{
    return m_ui->Edit1->text();
}

void TInputNameF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TInputNameF::FormActivate()
{
    m_ui->Edit1->setFocus();
    // Selected, so typing replaces the old answer.
    m_ui->Edit1->selectAll();
}

void TInputNameF::BitBtn1Click()
{
    // Written back trimmed, so answer() and the next ask see the trimmed text.
    m_ui->Edit1->setText(m_ui->Edit1->text().trimmed());
    if (m_ui->Edit1->text().isEmpty()) {
        // The dialog stays open, and the question text names what is missing.
        m_messages.warn(u"请输入"_s + m_ui->Label1->text());
        return;
    }
    accept();
}
