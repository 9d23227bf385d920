/*
 * Keeps report state for the whole run. The name prompt and the high-resolution printer are
 * created on first use and kept afterwards. print() shows the print dialog until one dialog has
 * been accepted, and again whenever the printer is set to write to a file.
 */
#include "ReportSession.h"

#include "InputNameFrm.h"
#include "ReportTemplate.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>

using namespace Qt::StringLiterals;

ReportSession::ReportSession(Messages &messages)
    : m_messages(messages)
{
}

ReportSession::~ReportSession() = default;

TInputNameF &ReportSession::inputName()
{
    if (!m_inputName)
        m_inputName = std::make_unique<TInputNameF>(m_messages);
    return *m_inputName;
}

QPrinter &ReportSession::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

QString ReportSession::print(const QString &templateHtml, const ReportData &data, QWidget *parent)
{
    // Printed at once, a report would silently replace the file the last one went to.
    if (!m_printDialogShown || !printer().outputFileName().isEmpty()) {
        QPrintDialog dialog(&printer(), parent);
        // A cancel returns an empty text, the same as success, and leaves m_printDialogShown
        // unchanged.
        if (dialog.exec() != QDialog::Accepted)
            return {};
        m_printDialogShown = true;
    }
    const QString error = ReportTemplate::print(templateHtml, data, printer());
    if (error.isEmpty())
        announcePrinted();
    return error;
}

void ReportSession::announcePrinted()
{
    const QString target = printer().outputFileName();
    // The status text names the printer, or the file path with native separators.
    emit printed(target.isEmpty() ? u"报表已打印到打印机[%1]"_s.arg(printer().printerName())
                                  : u"报表已打印到文件[%1]"_s.arg(QDir::toNativeSeparators(target)));
}
