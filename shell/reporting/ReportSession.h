#pragma once

#include <QObject>
#include <QString>

#include <memory>

class Messages;
class QPrinter;
class QWidget;
class TInputNameF;
struct ReportData;

// What the report template manager keeps from one print request to the next for
// the rest of the run: the name prompt with its last answer, and the printer with
// the settings chosen in the print dialog, which is shown only for the first print
// to a printer.
class ReportSession : public QObject
{
    Q_OBJECT
public:
    explicit ReportSession(Messages &messages);
    ~ReportSession() override;

    TInputNameF &inputName();
    QPrinter &printer();

    // Prints the filled template: through the print dialog the first time and whenever
    // the output goes to a file, else at once. Returns an empty text when printed or
    // cancelled, else why it failed.
    QString print(const QString &templateHtml, const ReportData &data, QWidget *parent);
    // Says where the printer's last print went, for a print that did not come through
    // print(): the one the print preview's own button starts.
    void announcePrinted();

signals:
    // After each print, where it went, as a text for the status bar.
    void printed(const QString &where);

private:
    Messages &m_messages;
    std::unique_ptr<TInputNameF> m_inputName;
    std::unique_ptr<QPrinter> m_printer;
    bool m_printDialogShown = false;
};
