/*
 * Runs the product import dialog: the kind combo (cbbCP) fills the maker list, picking a maker
 * fills the series list, and OK checks the file and series before runImport reads the sheet and
 * inserts its rows. The kind passed everywhere is the kind combo's index plus one, so the maker
 * query, the series query and the insert all see 1 or 2. Both lists carry the record id as item
 * data, and reloading one list empties the list below it, so a series of another maker or kind
 * cannot stay selected. Database errors while loading the lists are shown as messages and leave
 * the lists empty or partly filled.
 */
#include "cpImportUnt.h"
#include "ui_cpImportUnt.h"

#include "AppContext.h"
#include "Db.h"
#include "Messages.h"
#include "Progress.h"
#include "WorkbookReader.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QShowEvent>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

TcpImportFrm::TcpImportFrm(AppContext &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TcpImportFrm>())
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The dialog takes the size of its layout and cannot be resized by the user.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Index -1 comes from an empty or reset list; loading makers for it would query a kind of 0.
    connect(m_ui->cbbCP, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            LoadMakers();
    });
    // LoadMakers blocks this combo's signals, so the series are loaded only when a maker is really
    // picked.
    connect(m_ui->cbbCJ, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            LoadSeries();
    });
    connect(m_ui->btnOK, &QPushButton::clicked, this, &TcpImportFrm::btnOKClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnFile, &QToolButton::clicked, this, &TcpImportFrm::btnFileClick);
}

TcpImportFrm::~TcpImportFrm() = default;

void TcpImportFrm::setKind(int kind)
{
    // Kind 2 selects the second entry; any other value selects the first. The maker list reloads
    // only if the index actually changes; the first load comes from showEvent.
    m_ui->cbbCP->setCurrentIndex(kind == 2 ? 1 : 0);
}

ProductImportLayout TcpImportFrm::importLayout() const
{
    // Each spin box gives the sheet column of one product field; firstRow is the sheet row where
    // the products start.
    ProductImportLayout l;
    l.xcdm = m_ui->seDM->value();
    l.pm = m_ui->seMC->value();
    l.gg = m_ui->seGG->value();
    l.bh = m_ui->seBH->value();
    l.ys = m_ui->seYS->value();
    l.bzfs = m_ui->seBZFS->value();
    l.dw = m_ui->seDW->value();
    l.dbzzs = m_ui->seDBZS->value();
    l.mz = m_ui->seMZ->value();
    l.MaxSL = m_ui->seKCSX->value();
    l.MinSL = m_ui->seKCXX->value();
    l.lsdj = m_ui->seLSDJ->value();
    l.firstRow = m_ui->seBegin->value();
    return l;
}

void TcpImportFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows the program asks for reload the makers; a spontaneous show, such as restoring a
    // minimized window, keeps the current picks.
    if (!event->spontaneous())
        LoadMakers();
}

// The lists carry the ids, so two makers or series of one name stay apart.
void TcpImportFrm::LoadMakers()
{
    // Without the blocker, clear() and the reset to -1 would fire the maker signal while no maker
    // is current. The series list is cleared directly, since any series belongs to the old maker.
    const QSignalBlocker blockMakers(m_ui->cbbCJ);
    m_ui->cbbCJ->clear();
    m_ui->cbbXL->clear();
    try {
        QSqlQuery q = m_app.db().query(u"select AutoID, cjmc from cjInfo where lx = ? order by AutoID"_s,
                                       {m_ui->cbbCP->currentIndex() + 1});
        while (q.next())
            m_ui->cbbCJ->addItem(q.value(1).toString(), q.value(0).toInt());
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    // No maker is preselected, so the user must pick one and the series list stays empty until
    // then.
    m_ui->cbbCJ->setCurrentIndex(-1);
}

void TcpImportFrm::LoadSeries()
{
    const QSignalBlocker blockSeries(m_ui->cbbXL);
    m_ui->cbbXL->clear();
    try {
        QSqlQuery q = m_app.db().query(
            u"select AutoID, xlmc from xlInfo where cjInfoId = ? and xl = ? order by AutoID"_s,
            {m_ui->cbbCJ->currentData().toInt(), m_ui->cbbCP->currentIndex() + 1});
        while (q.next())
            m_ui->cbbXL->addItem(q.value(1).toString(), q.value(0).toInt());
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    // No series is preselected, so OK refuses to import until the user picks one.
    m_ui->cbbXL->setCurrentIndex(-1);
}

void TcpImportFrm::btnFileClick()
{
    const QString current = m_ui->edtFile->text().trimmed();
    // The file dialog opens in the folder of the file already typed, else in the configured export
    // path.
    const QString folder = current.isEmpty() ? m_app.paths().ExportPath : QFileInfo(current).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, windowTitle(), folder,
                                                        u"Excel文件(*.xls);;Excel文件(*.xlsx)"_s);
    // A cancelled dialog returns an empty name and keeps what was typed.
    if (!chosen.isEmpty())
        m_ui->edtFile->setText(QDir::toNativeSeparators(chosen));
}

void TcpImportFrm::btnOKClick()
{
    Messages &messages = m_app.messages();
    const QString fileName = m_ui->edtFile->text().trimmed();
    // The trimmed text must name an existing regular file; a folder fails this test as well.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
        messages.error(u"导入文件不存在！"_s);
        return;
    }
    // A series removed since the list was loaded is told by the import, which writes nothing then.
    const int seriesId = m_ui->cbbXL->currentIndex() < 0 ? 0 : m_ui->cbbXL->currentData().toInt();
    if (seriesId == 0) {
        messages.error(u"必须指定系列！"_s);
        return;
    }
    // Declining the confirmation leaves the dialog open without importing.
    if (!messages.ask(u"请不要重复导入数据！确认导入？"_s, u"提示"_s))
        return;

    // Keeps OK from being pressed again while the import runs.
    m_ui->btnOK->setEnabled(false);
    QString error;
    {
        // Gone before any box says why the import stopped: it stays on top and would cover it.
        ProgressScope progress(m_app.progress(), u"导入数据中，请稍候..."_s);
        error = runImport(fileName, seriesId, m_ui->cbbCP->currentIndex() + 1);
    }
    // OK is enabled again before any message, so the user can correct the input and retry.
    m_ui->btnOK->setEnabled(true);
    if (!error.isEmpty()) {
        messages.error(error);
        return;
    }
    // The dialog closes with Accepted only after an import without error.
    accept();
}

QString TcpImportFrm::runImport(const QString &fileName, int seriesId, int kind)
{
    const ProductImportLayout layout = importLayout();
    // The rows end at the first blank name.
    WorkbookReader::Range range;
    range.firstRow = layout.firstRow;
    // The column order here follows the field order of ProductImportLayout.
    range.columns = {layout.xcdm, layout.pm, layout.gg, layout.bh, layout.ys, layout.bzfs, layout.dw,
                     layout.dbzzs, layout.mz, layout.MaxSL, layout.MinSL, layout.lsdj};
    // Reading ends at the first row, from firstRow on, whose product name column is blank.
    range.stopColumn = layout.pm;
    range.stopFrom = layout.firstRow;
    WorkbookReader sheet;
    // Only the first sheet of the workbook is read.
    QString error = sheet.open(fileName, WorkbookReader::Sheet::First, range);
    if (!error.isEmpty())
        return error;
    const QList<ImportedProduct> products = ProductImport::readRows(sheet, layout, &error);
    // A row error from readRows returns before the insert, so nothing is written.
    if (!error.isEmpty())
        return error;
    try {
        ProductImport::insert(m_app.db(), products, seriesId, kind, m_app.progress());
    } catch (const DbError &e) {
        // A database error from the insert becomes the returned message, which btnOKClick shows
        // after the progress has closed.
        return e.text();
    }
    return {};
}
