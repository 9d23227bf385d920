#pragma once

#include <QString>

#include <memory>

class Messages;
class QPrinter;
class QWidget;
class TInputNameF;
struct ReportData;

// What the report template manager keeps from one print request to the next for
// the rest of the run: the name prompt with its last answer, and the printer with
// the settings chosen in the print dialog, which is shown only for the first print.
class ReportSession
{
public:
    explicit ReportSession(Messages &messages);
    ~ReportSession();

    TInputNameF &inputName();
    QPrinter &printer();
    bool printDialogShown() const { return m_printDialogShown; }
    void setPrintDialogShown(bool shown) { m_printDialogShown = shown; }

    // Prints the filled template: through the print dialog the first time, at once
    // after that. Returns an empty text when printed or cancelled, else why it failed.
    QString print(const QString &templateHtml, const ReportData &data, QWidget *parent);

private:
    Messages &m_messages;
    std::unique_ptr<TInputNameF> m_inputName;
    std::unique_ptr<QPrinter> m_printer;
    bool m_printDialogShown = false;
};
