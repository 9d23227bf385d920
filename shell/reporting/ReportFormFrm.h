#pragma once

#include "ReportFolder.h"
#include "ReportTemplate.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui { class TReportFormF; }

class AppContext;
class QTextDocument;

// The report template manager: lists the templates of one report folder and prints,
// previews, designs or exports one of them with the data of the print request; it
// also creates, renames and deletes templates. One window per print request.
class TReportFormF : public QDialog
{
    Q_OBJECT
public:
    explicit TReportFormF(AppContext &app, QWidget *owner = nullptr);
    ~TReportFormF() override;

    // A print request: the manager captioned "打印标签管理器-" + reportName on the
    // templates of ReportPath + folder, shown modally and freed.
    static void run(AppContext &app, QWidget *owner, const QString &reportName, const QString &folder,
                    ReportData data);

    void setReportData(ReportData data) { m_data = std::move(data); }
    const ReportData &reportData() const { return m_data; }
    void setReportDir(const QString &folder);
    QString ReportDir() const { return m_folder.folder(); }
    const QString &TemplateFile() const { return m_templateFile; }

    void ListTemplates();
    // The text of the focused template; none, after saying so, when its file is gone.
    std::optional<QString> LoadTemplate();
    // Sorts the master rows as the focused template's name asks.
    void ApplySortSuffix();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void RzToolButton1Click();
    void RzToolButton2Click();
    void RzToolButton4Click();
    void RzToolButton3Click();
    void RzToolButton6Click();
    void RzToolButton7Click();
    void RzToolButton8Click();
    void RzToolButton9Click();

    std::optional<ReportFolder::Entry> focusedTemplate() const;
    void addRow(const ReportFolder::Entry &entry);
    // The commands that act on a template need one in the list.
    void enableTemplateButtons();
    // The focused template to print, after the master is sorted by its name's suffix.
    std::optional<QString> templateToPrint();

    AppContext &m_app;
    std::unique_ptr<Ui::TReportFormF> m_ui;
    ReportData m_data;
    ReportFolder m_folder;
    QString m_templateFile;
};
