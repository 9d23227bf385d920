/*
 * Dialog that collects a workbook path, a first and last row and three column letters, opens the
 * active sheet limited to those rows and columns, and passes it to MaterialImport::run with FCkid
 * as the warehouse id. RzPanel1 is shown while the import runs; a database error or a returned
 * problem is shown and the dialog stays open, success accepts it.
 */
#include "ImportCaiLiaoFrm.h"
#include "ui_ImportCaiLiaoFrm.h"

#include "Db.h"
#include "MaterialImport.h"
#include "Messages.h"
#include "WorkbookReader.h"

#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

TImportCaiLiaoF::TImportCaiLiaoF(Db &db, Messages &messages, const QString &ckid, QWidget *parent)
    : QDialog(parent)
    , FCkid(ckid)
    , ui(std::make_unique<Ui::TImportCaiLiaoF>())
    , m_db(db)
    , m_messages(messages)
{
    ui->setupUi(this);
    setFixedSize(size());
    QStringList letters;
    // The 26 letters A to Z, so a combo index is the 0-based column: the defaults A, O and L are
    // 0, 14 and 11.
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        letters << QString(QChar(c));
    for (QComboBox *list : {ui->idComboBox, ui->kcslComboBox, ui->MzComboBox})
        list->addItems(letters);
    ui->idComboBox->setCurrentText(u"A"_s);
    ui->kcslComboBox->setCurrentText(u"O"_s);
    ui->MzComboBox->setCurrentText(u"L"_s);
    ui->RzPanel1->hide();
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TImportCaiLiaoF::SpeedButton1Click);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TImportCaiLiaoF::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TImportCaiLiaoF::~TImportCaiLiaoF() = default;

void TImportCaiLiaoF::SpeedButton1Click()
{
    QFileDialog OpenDlg(this, u"请选择要导入EXCEL文件"_s, QString(), u"Excel文件 (*.xls *.xlsx)"_s);
    OpenDlg.setObjectName(u"OpenDlg"_s);
    OpenDlg.setFileMode(QFileDialog::ExistingFile);
    if (OpenDlg.exec() == QDialog::Accepted && !OpenDlg.selectedFiles().isEmpty())
        ui->Edit1->setText(OpenDlg.selectedFiles().constFirst());
}

void TImportCaiLiaoF::BitBtn1Click()
{
    const QString file = ui->Edit1->text();
    if (!QFileInfo(file).isFile()) {
        m_messages.warn(u"请选择材料EXCEL文件!"_s);
        return;
    }
    // An index below 0 means no letter is selected.
    if (ui->idComboBox->currentIndex() < 0) {
        m_messages.warn(u"请选择对应的id列"_s);
        return;
    }
    if (ui->kcslComboBox->currentIndex() < 0) {
        m_messages.warn(u"请选择对应的kcsl列"_s);
        return;
    }
    if (ui->MzComboBox->currentIndex() < 0) {
        m_messages.warn(u"请选择对应的mz列"_s);
        return;
    }
    MaterialImport::Columns columns;
    columns.id = ui->idComboBox->currentIndex();
    columns.count = ui->kcslComboBox->currentIndex();
    columns.weight = ui->MzComboBox->currentIndex();

    WorkbookReader::Range range;
    range.firstRow = ui->SpinEdit1->value();
    range.lastRow = ui->SpinEdit2->value();
    // The reader counts columns from 1, so O (index 14) becomes 15; run also adds 1 when it reads
    // cells.
    range.columns = {columns.id + 1, columns.count + 1, columns.weight + 1};
    WorkbookReader sheet;
    // open returns an error text; any non-empty text means the sheet could not be loaded.
    if (!sheet.open(file, WorkbookReader::Sheet::Active, range).isEmpty()) {
        m_messages.warn(u"加载材料EXCEL文件出错!"_s);
        return;
    }
    ui->RzPanel1->show();
    // Painted at once so the panel is visible while run blocks the event loop.
    ui->RzPanel1->repaint();
    QString problem;
    try {
        // Non-numeric FCkid text gives 0, which run then reports as a missing warehouse.
        problem = MaterialImport::run(m_db, FCkid.toInt(), sheet, ui->SpinEdit1->value(), ui->SpinEdit2->value(),
                                      columns);
    } catch (const DbError &e) {
        ui->RzPanel1->hide();
        m_messages.error(e.text());
        return;
    }
    ui->RzPanel1->hide();
    if (!problem.isEmpty()) {
        m_messages.warn(problem);
        return;
    }
    m_messages.info(u"导入完成！"_s);
    accept();
}
