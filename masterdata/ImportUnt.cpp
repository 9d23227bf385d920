/*
 * Collects a stock import's workbook path and its row and column numbers in a dialog of fixed
 * size, and hands them out through params(). The dialog accepts only once the typed path names an
 * existing file; reading the workbook is left to the caller.
 */
#include "ImportUnt.h"
#include "ui_ImportUnt.h"

#include "AppContext.h"
#include "Messages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>

using namespace Qt::StringLiterals;

TImportFrm::TImportFrm(AppContext &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TImportFrm>())
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_ui->btnFile, &QToolButton::clicked, this, &TImportFrm::btnFileClick);
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TImportFrm::btnOkClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TImportFrm::~TImportFrm() = default;

// Reads the widgets at call time, so it is meant to be called after exec returns Accepted. The
// path is trimmed the same way btnOkClick checked it.
StockImportParams TImportFrm::params() const
{
    StockImportParams p;
    p.file = m_ui->edtFile->text().trimmed();
    p.firstRow = m_ui->seBegin->value();
    p.lastRow = m_ui->seEnd->value();
    p.idColumn = m_ui->seID->value();
    p.quantityColumn = m_ui->seKCSL->value();
    p.weightColumn = m_ui->seSJZL->value();
    return p;
}

// Starts where the program's own exports are offered, since an export of the stock
// query is what is usually read back.
void TImportFrm::btnFileClick()
{
    const QString chosen = QFileDialog::getOpenFileName(this, windowTitle(), m_app.paths().ExportPath,
                                                        u"Excel文件(*.xls *.xlsx)"_s);
    // A cancelled file dialog returns an empty string, which leaves the typed path as it was.
    if (!chosen.isEmpty())
        m_ui->edtFile->setText(QDir::toNativeSeparators(chosen));
}

void TImportFrm::btnOkClick()
{
    const QString fileName = m_ui->edtFile->text().trimmed();
    // isFile refuses a directory as well as a missing path; on refusal the dialog stays open for
    // another choice.
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
        accept();
        return;
    }
    m_app.messages().error(u" 选择的文件不存在！"_s);
}
