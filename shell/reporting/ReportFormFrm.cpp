/*
 * Manages report templates in one modal dialog. run builds the dialog for one request, stores the
 * report data and the folder, and calls exec. The first non-spontaneous show sets the model
 * template path, creates the folder and fills the list. Each tree row shows the template name and
 * stores its file name under UserRole. focusedTemplate rebuilds an Entry from the current row, so
 * every command acts on the row in focus. Print, preview and design sort the master rows by the
 * name's suffix first. Create, rename and delete change the file through ReportFolder and then
 * update only the affected row.
 */
#include "ReportFormFrm.h"

#include "AppContext.h"
#include "GridExport.h"
#include "InputNameFrm.h"
#include "Messages.h"
#include "ReportSession.h"
#include "ReportSort.h"
#include "TemplateEditorFrm.h"

#include "ui_ReportFormFrm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QShowEvent>
#include <QPrinter>
#include <QScreen>
#include <QStyle>

using namespace Qt::StringLiterals;

TReportFormF::TReportFormF(AppContext &app, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TReportFormF>())
    , m_folder(QString())
{
    m_ui->setupUi(this);
    // Pairs each tool button with the standard style icon it shows.
    const std::pair<QToolButton *, QStyle::StandardPixmap> glyphs[] = {
        {m_ui->RzToolButton1, QStyle::SP_DialogSaveButton}, {m_ui->RzToolButton2, QStyle::SP_FileDialogContentsView},
        {m_ui->RzToolButton4, QStyle::SP_FileDialogDetailedView}, {m_ui->RzToolButton3, QStyle::SP_DialogOpenButton},
        {m_ui->RzToolButton6, QStyle::SP_FileIcon}, {m_ui->RzToolButton7, QStyle::SP_FileLinkIcon},
        {m_ui->RzToolButton8, QStyle::SP_TrashIcon}, {m_ui->RzToolButton9, QStyle::SP_DialogCloseButton},
    };
    for (const auto &[button, glyph] : glyphs)
        button->setIcon(style()->standardIcon(glyph));
    connect(m_ui->RzToolButton1, &QToolButton::clicked, this, &TReportFormF::RzToolButton1Click);
    connect(m_ui->RzToolButton2, &QToolButton::clicked, this, &TReportFormF::RzToolButton2Click);
    connect(m_ui->RzToolButton4, &QToolButton::clicked, this, &TReportFormF::RzToolButton4Click);
    connect(m_ui->RzToolButton3, &QToolButton::clicked, this, &TReportFormF::RzToolButton3Click);
    connect(m_ui->RzToolButton6, &QToolButton::clicked, this, &TReportFormF::RzToolButton6Click);
    connect(m_ui->RzToolButton7, &QToolButton::clicked, this, &TReportFormF::RzToolButton7Click);
    connect(m_ui->RzToolButton8, &QToolButton::clicked, this, &TReportFormF::RzToolButton8Click);
    connect(m_ui->RzToolButton9, &QToolButton::clicked, this, &TReportFormF::RzToolButton9Click);
}

TReportFormF::~TReportFormF() = default;

void TReportFormF::run(AppContext &app, QWidget *owner, const QString &reportName, const QString &folder,
                       ReportData data)
{
    TReportFormF form(app, owner);
    form.setWindowTitle(u"打印标签管理器-"_s + reportName);
    form.setReportData(std::move(data));
    // The folder path is built with a trailing "/" under ReportPath.
    form.setReportDir(app.paths().ReportPath + folder + u'/');
    form.exec();
}

void TReportFormF::setReportDir(const QString &folder)
{
    m_folder = ReportFolder(folder);
}

void TReportFormF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is restored
    // after being minimised. Only the show caused by exec refills the list, so restoring the
    // window keeps the focused row.
    if (!event->spontaneous())
        FormShow();
}

void TReportFormF::FormShow()
{
    // The model file that create() copies for each new template.
    m_templateFile = m_app.paths().ReportPath + ReportTemplate::modelFileName();
    m_folder.ensureExists();
    ListTemplates();
}

void TReportFormF::ListTemplates()
{
    m_ui->cxTreeList1->clear();
    for (const ReportFolder::Entry &entry : m_folder.list())
        addRow(entry);
    // Focuses the first row, so the commands have a target straight away.
    if (m_ui->cxTreeList1->topLevelItemCount() > 0)
        m_ui->cxTreeList1->setCurrentItem(m_ui->cxTreeList1->topLevelItem(0));
    enableTemplateButtons();
}

void TReportFormF::enableTemplateButtons()
{
    const bool any = m_ui->cxTreeList1->topLevelItemCount() > 0;
    // Covers print, preview, design and export. Rename and delete stay enabled but return early
    // when no row is focused.
    for (QToolButton *button : {m_ui->RzToolButton1, m_ui->RzToolButton2, m_ui->RzToolButton4, m_ui->RzToolButton3})
        button->setEnabled(any);
}

void TReportFormF::addRow(const ReportFolder::Entry &entry)
{
    auto *item = new QTreeWidgetItem(m_ui->cxTreeList1, {entry.name});
    // Stores the file name as found on disk, so path() uses the real case of the name even when it
    // differs from name + ".html".
    item->setData(0, Qt::UserRole, entry.fileName);
}

std::optional<ReportFolder::Entry> TReportFormF::focusedTemplate() const
{
    const QTreeWidgetItem *item = m_ui->cxTreeList1->currentItem();
    if (!item)
        return std::nullopt;
    return ReportFolder::Entry{item->text(0), item->data(0, Qt::UserRole).toString()};
}

std::optional<QString> TReportFormF::LoadTemplate()
{
    const std::optional<ReportFolder::Entry> entry = focusedTemplate();
    if (!entry)
        return std::nullopt;
    QFile file(m_folder.path(*entry));
    // A missing or unreadable file is reported here, and nullopt makes every caller stop.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        m_app.messages().warn(u"报表文件不存在！"_s);
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

void TReportFormF::ApplySortSuffix()
{
    const std::optional<ReportFolder::Entry> entry = focusedTemplate();
    if (!entry)
        return;
    // Example: "销售单_按客户 DESC" sorts by 客户, descending. A name without "_按" leaves the rows as they
    // are. A bad suffix gives a warning, but the command goes on with the rows unsorted.
    const std::optional<QString> sortText = ReportSort::sortTextOf(entry->name);
    if (sortText && !ReportSort::sortTable(m_data.master, *sortText))
        m_app.messages().warn(u"后缀名错误!"_s);
}

std::optional<QString> TReportFormF::templateToPrint()
{
    if (!focusedTemplate())
        return std::nullopt;
    // The sort is applied to m_data itself, so it carries over to later commands in this window.
    ApplySortSuffix();
    return LoadTemplate();
}

void TReportFormF::RzToolButton1Click()
{
    const std::optional<QString> html = templateToPrint();
    if (!html)
        return;
    // An empty text means the report was either printed or cancelled in the print dialog.
    const QString error = m_app.reportSession().print(*html, m_data, this);
    if (!error.isEmpty())
        m_app.messages().error(error);
}

void TReportFormF::RzToolButton2Click()
{
    const std::optional<QString> html = templateToPrint();
    if (!html)
        return;
    // The preview uses the session's printer, so settings chosen in its page setup carry over to
    // later prints.
    QPrintPreviewDialog preview(&m_app.reportSession().printer(), this);
    preview.setWindowTitle(windowTitle());
    // Large enough to read a page at once, over most of the screen.
    const QRect screen = (window()->screen() ? window()->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // Uses 90% of the available area, centred. Example: a 1920x1040 area gives a 1728x936 preview.
    preview.resize(screen.size() * 0.9);
    preview.move(screen.center() - preview.rect().center());
    // "fitWidthAction" is the object name of the preview's fit-width action. If it is not found,
    // the preview keeps its default zoom.
    if (auto *fitWidth = preview.findChild<QAction *>(u"fitWidthAction"_s))
        fitWidth->trigger();
    // The preview paints through here too; the last paint is the print, if any.
    QString error;
    // error is captured by reference and overwritten on each paint, so only the last render's
    // result is checked after exec.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this, &html, &error](QPrinter *printer) { error = ReportTemplate::print(*html, m_data, *printer); });
    // The preview is accepted once its own print button has printed.
    if (preview.exec() != QDialog::Accepted)
        return;
    // This print did not go through ReportSession::print, so the status text is announced here.
    if (error.isEmpty())
        m_app.reportSession().announcePrinted();
    else
        m_app.messages().error(error);
}

void TReportFormF::RzToolButton4Click()
{
    const std::optional<ReportFolder::Entry> entry = focusedTemplate();
    if (!entry)
        return;
    ApplySortSuffix();
    // The template is loaded only to confirm that its file can be read; the editor opens the file
    // by its path.
    if (!LoadTemplate())
        return;
    TTemplateEditorF editor(m_app.messages(), m_folder.path(*entry), m_data, this);
    editor.exec();
}

void TReportFormF::RzToolButton3Click()
{
    if (!focusedTemplate())
        return;
    // Export skips ApplySortSuffix, so the rows keep the order left by earlier commands.
    const std::optional<QString> html = LoadTemplate();
    if (!html)
        return;
    const QString tempPath = m_app.paths().TempPath;
    QDir().mkpath(tempPath);
    // Each export overwrites the same Temp.xlsx in TempPath. mkpath creates any missing levels of
    // that folder first.
    const QString fileName = tempPath + u"Temp.xlsx"_s;
    QStringList warnings;
    const QString error = ReportTemplate::exportToExcel(*html, m_data, fileName, &warnings);
    if (!error.isEmpty()) {
        m_app.messages().error(error);
        return;
    }
    ShowExportWarnings(m_app, warnings);
    OpenExportedFile(m_app, fileName);
}

void TReportFormF::RzToolButton6Click()
{
    const std::optional<QString> name = m_app.reportSession().inputName().ask(u"新建报表"_s, u"新的报表名称"_s);
    if (!name)
        return;
    switch (m_folder.create(*name, m_templateFile)) {
    case ReportFolder::Result::Exists:
        m_app.messages().warn(u"报表已经存在，不能新建！"_s);
        break;
    case ReportFolder::Result::Failed:
        m_app.messages().warn(u"新建失败，请确认文件名是否合法！"_s);
        break;
    case ReportFolder::Result::Done:
        // Appends the row without listing the folder again, and re-enables the buttons because the
        // list may have been empty before.
        addRow({*name, *name + ReportFolder::extension()});
        enableTemplateButtons();
        break;
    }
}

void TReportFormF::RzToolButton7Click()
{
    const std::optional<ReportFolder::Entry> entry = focusedTemplate();
    if (!entry)
        return;
    const std::optional<QString> name =
        m_app.reportSession().inputName().ask(u"报表重命名"_s, u"新的报表名称"_s, entry->name);
    // A cancelled prompt or an unchanged name stops before any file work is done.
    if (!name || *name == entry->name)
        return;
    switch (m_folder.rename(*entry, *name)) {
    case ReportFolder::Result::Exists:
        m_app.messages().warn(u"报表已经存在，不能重命名！"_s);
        break;
    case ReportFolder::Result::Failed:
        m_app.messages().warn(u"重命名失败，请确认文件名是否合法！"_s);
        break;
    case ReportFolder::Result::Done: {
        // The prompt is modal, so the current item is still the renamed one. Its text and stored
        // file name are updated to match the new file.
        QTreeWidgetItem *item = m_ui->cxTreeList1->currentItem();
        item->setText(0, *name);
        item->setData(0, Qt::UserRole, *name + ReportFolder::extension());
        break;
    }
    }
}

void TReportFormF::RzToolButton8Click()
{
    const std::optional<ReportFolder::Entry> entry = focusedTemplate();
    if (!entry)
        return;
    if (!m_app.messages().ask(u"真的要删除当前报表吗？删除后不可恢复！！"_s, u"提示"_s))
        return;
    if (m_folder.remove(*entry)) {
        // Deleting the item removes its row from the tree. enableTemplateButtons then disables the
        // buttons if that was the last row.
        delete m_ui->cxTreeList1->currentItem();
        enableTemplateButtons();
    } else
        m_app.messages().warn(u"删除失败！"_s);
}

void TReportFormF::RzToolButton9Click()
{
    close();
}
