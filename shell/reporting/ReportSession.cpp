#include "ReportSession.h"

#include "InputNameFrm.h"
#include "ReportTemplate.h"

#include <QPrintDialog>
#include <QPrinter>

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
    if (!m_printDialogShown) {
        QPrintDialog dialog(&printer(), parent);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        m_printDialogShown = true;
    }
    return ReportTemplate::print(templateHtml, data, printer());
}
