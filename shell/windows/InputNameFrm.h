#pragma once

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui { class TInputNameF; }

class Messages;

// The one-line name prompt, alive for the whole run: it keeps the last answer for the
// next question that does not bring a text of its own. Accepted only with a
// non-empty, trimmed answer.
class TInputNameF : public QDialog
{
    Q_OBJECT
public:
    explicit TInputNameF(Messages &messages, QWidget *parent = nullptr);
    ~TInputNameF() override;

    // Shows the prompt with its caption and question, the answer field holding
    // initial or, without one, the last answer. The trimmed answer, or none when
    // the user cancelled.
    std::optional<QString> ask(const QString &caption, const QString &question,
                               const std::optional<QString> &initial = std::nullopt);
    QString answer() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BitBtn1Click();
    void FormActivate();

    Messages &m_messages;
    std::unique_ptr<Ui::TInputNameF> m_ui;
};
