/*
 * Runs the template designer dialog. The constructor loads the file into the source editor,
 * renders it in the design editor and lists one token per field of each bound data set. html()
 * decides which editor's text counts; tabChanged() carries edits across when the tab switches.
 * save() and done() compare that text with m_savedText, the content as last loaded or saved, to
 * tell whether anything is left to write.
 */
#include "TemplateEditorFrm.h"

#include "Messages.h"
#include "ReportTemplate.h"

#include "ui_TemplateEditorFrm.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

TTemplateEditorF::TTemplateEditorF(Messages &messages, const QString &fileName, const ReportData &data,
                                   QWidget *parent)
    : QDialog(parent)
    , m_messages(messages)
    , m_ui(std::make_unique<Ui::TTemplateEditorF>())
    , m_fileName(fileName)
{
    m_ui->setupUi(this);
    setWindowTitle(u"报表设计 - "_s + QFileInfo(fileName).completeBaseName());
    QFont font(ReportTemplate::fontFamily());
    font.setPointSizeF(10);
    m_ui->edtDesign->document()->setDefaultFont(font);

    // A data set whose table pointer is null is skipped, so the list offers only fields of tables
    // that are there.
    const std::pair<QString, const DataTable *> sets[] = {
        {u"RMDBDataSet1"_s, &data.master},
        {u"RMDBDataSet2"_s, data.detailTable()},
        {u"RMDBDataSetSystemInfo"_s, data.printSettings ? &*data.printSettings : nullptr},
    };
    for (const auto &[name, table] : sets) {
        if (!table)
            continue;
        for (const QString &field : table->fields())
            m_ui->lstFields->addItem(u"{{"_s + name + u'.' + field + u"}}"_s);
    }

    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly))
        m_ui->edtSource->setPlainText(QString::fromUtf8(file.readAll()));
    // Taken from the editor rather than the file bytes, so it compares like for like with html().
    // A file that cannot be opened leaves both empty, and the dialog starts unmodified.
    m_savedText = m_ui->edtSource->toPlainText();
    m_ui->edtDesign->setHtml(m_savedText);
    // With the flag cleared, html() keeps returning the source text until the design view itself
    // is edited.
    m_ui->edtDesign->document()->setModified(false);

    connect(m_ui->lstFields, &QListWidget::itemDoubleClicked, this, &TTemplateEditorF::insertField);
    connect(m_ui->btnInsert, &QPushButton::clicked, this, &TTemplateEditorF::insertField);
    connect(m_ui->btnSave, &QPushButton::clicked, this, &TTemplateEditorF::save);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->tabs, &QTabWidget::currentChanged, this, &TTemplateEditorF::tabChanged);
}

TTemplateEditorF::~TTemplateEditorF() = default;

QString TTemplateEditorF::html() const
{
    // The designed document is written out only once it was changed, so a template
    // keeps its own HTML until then.
    const bool designed = m_ui->tabs->currentWidget() != m_ui->tabSource && m_ui->edtDesign->document()->isModified();
    return designed ? m_ui->edtDesign->toHtml() : m_ui->edtSource->toPlainText();
}

bool TTemplateEditorF::save()
{
    const QString text = html();
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        m_messages.error(u"无法保存报表文件 %1: %2"_s.arg(m_fileName, file.errorString()));
        return false;
    }
    m_savedText = text;
    return true;
}

bool TTemplateEditorF::isModified() const
{
    return html() != m_savedText;
}

void TTemplateEditorF::done(int result)
{
    // A refused or failed save keeps the dialog open; answering no to the question closes it
    // without saving.
    if (isModified() && m_messages.ask(u"报表已修改，是否保存？"_s) && !save())
        return;
    QDialog::done(result);
}

void TTemplateEditorF::insertField()
{
    const QListWidgetItem *item = m_ui->lstFields->currentItem();
    if (!item)
        return;
    if (m_ui->tabs->currentWidget() == m_ui->tabSource)
        m_ui->edtSource->insertPlainText(item->text());
    else
        m_ui->edtDesign->insertPlainText(item->text());
}

void TTemplateEditorF::tabChanged(int)
{
    // Each view takes over the changes made in the other one.
    QTextDocument *design = m_ui->edtDesign->document();
    QTextDocument *source = m_ui->edtSource->document();
    // The source is flagged as changed so that a later return to the design tab rebuilds the
    // design from it. That flag is never cleared here, so each such return rebuilds the design
    // again.
    if (m_ui->tabs->currentWidget() == m_ui->tabSource && design->isModified()) {
        m_ui->edtSource->setPlainText(m_ui->edtDesign->toHtml());
        source->setModified(true);
        design->setModified(false);
    } else if (m_ui->tabs->currentWidget() != m_ui->tabSource && source->isModified()) {
        m_ui->edtDesign->setHtml(m_ui->edtSource->toPlainText());
        // Clearing the design flag keeps html() on the source text rather than the HTML the design
        // editor would regenerate.
        design->setModified(false);
    }
}
