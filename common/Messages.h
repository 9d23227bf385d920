#pragma once

#include <QString>

class QWidget;

// The message boxes of the program. Windows show every message through this service
// with the caption and icon their Part gives; tests put a recorder in its place that
// captures the texts and answers the questions.
class Messages
{
public:
    enum class Icon { None, Information, Warning, Question, Critical };
    enum class Answer { Yes, No, Cancel };

    virtual ~Messages() = default;

    // Shows one box; returns true when a Yes/No box was answered Yes (and always for OK).
    virtual bool show(Icon icon, const QString &caption, const QString &text, bool yesNo) = 0;

    void warn(const QString &text, const QString &caption = QStringLiteral("提示"))
    {
        show(Icon::Warning, caption, text, false);
    }
    void info(const QString &text, const QString &caption = QStringLiteral("提示"))
    {
        show(Icon::Information, caption, text, false);
    }
    void error(const QString &text, const QString &caption = QStringLiteral("错误"))
    {
        show(Icon::Critical, caption, text, false);
    }
    // A box without an icon under the program's own title.
    void plain(const QString &text) { show(Icon::None, QString(), text, false); }
    bool ask(const QString &text, const QString &caption = QStringLiteral("询问"))
    {
        return show(Icon::Question, caption, text, true);
    }
    // A question that Enter answers Yes, where Yes is the step the person came to take.
    virtual bool askDefaultYes(const QString &text, const QString &caption = QStringLiteral("询问"))
    {
        return ask(text, caption);
    }
    // A Yes/No/Cancel box; closing it answers Cancel.
    virtual Answer askYesNoCancel(const QString &text, const QString &caption = QStringLiteral("询问"),
                                  Icon icon = Icon::None)
    {
        return show(icon, caption, text, true) ? Answer::Yes : Answer::No;
    }
};

// Message boxes on the screen, each owned by and centred on the window it belongs
// to: the dialog that is running, else the active window.
class WidgetMessages : public Messages
{
public:
    // programTitle is the caption of a box that has none of its own.
    explicit WidgetMessages(const QString &programTitle = QString());
    bool show(Icon icon, const QString &caption, const QString &text, bool yesNo) override;
    bool askDefaultYes(const QString &text, const QString &caption) override;
    Answer askYesNoCancel(const QString &text, const QString &caption, Icon icon) override;

private:
    QString m_programTitle;
};

// Moves the top-level window so that it is centred on the window of owner, or on the
// screen when owner is missing or not shown yet (the main window stays hidden until
// the login), and kept on that screen.
void centreWindow(QWidget *window, const QWidget *owner);
