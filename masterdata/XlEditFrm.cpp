/*
 * Dialog to add or edit a series under a maker. The maker list is filled on construction; when
 * shown, the dialog selects MakerID's maker and, for EditMode 2, loads SeriesID's row, otherwise
 * clears the fields. OK checks the note length, turns the chosen maker name into its id, has
 * checkSeries vet the name, and saves with the loaded row in edit mode. After an add the fields
 * are cleared for the next series and the dialog stays open; after an edit it reports success and
 * closes.
 */
#include "XlEditFrm.h"
#include "ui_XlEditFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Lookups.h"
#include "Messages.h"
#include "PickListCombos.h"
#include "ProductCatalog.h"
#include "TextLimits.h"
#include "VanishedRow.h"

#include <QShowEvent>

using namespace Qt::StringLiterals;

TXlEditF::TXlEditF(AppContext &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TXlEditF>())
{
    m_ui->setupUi(this);
    // Never smaller than the size the form already has.
    setFixedSize(sizeHint().expandedTo(size()));
    try {
        FillMakerCombo(m_app.db(), m_ui->CmbCj);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    // No maker is preselected until showEvent picks MakerID's.
    m_ui->CmbCj->setCurrentIndex(-1);
    connect(m_ui->EditXlmc, &QLineEdit::returnPressed, m_ui->EditBz, qOverload<>(&QWidget::setFocus));
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TXlEditF::btnOkClick);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &TXlEditF::reject);
}

TXlEditF::~TXlEditF() = default;

void TXlEditF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show from the window system, such as restoring a minimized window, does not reload and
    // keeps what was typed.
    if (event->spontaneous())
        return;
    try {
        // A maker name not in the list gives index -1, clearing the selection.
        if (MakerID != -1)
            m_ui->CmbCj->setCurrentIndex(m_ui->CmbCj->findText(Lookups(m_app.db()).GetMakerName(MakerID)));
        if (EditMode == 2) {
            const std::optional<SeriesRow> row = ProductCatalog(m_app.db()).series(SeriesID);
            if (!row)
                throw VanishedRow(u"系列"_s);
            m_ui->EditXlmc->setText(row->xlmc);
            m_ui->EditBz->setPlainText(row->bz);
            m_xl = row->xl;
            // Kept so an edit writes only the columns changed since this read.
            m_loaded = row;
        } else {
            newRow();
        }
    } catch (const VanishedRow &e) {
        showFailure(m_app.messages(), e);
        // Left open, the dialog would save its empty fields as a new row.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    } catch (const DbError &e) {
        // Other database errors leave the dialog open with whatever was loaded.
        showFailure(m_app.messages(), e);
    }
    m_ui->EditXlmc->setFocus();
}

void TXlEditF::newRow()
{
    m_ui->EditXlmc->clear();
    m_ui->EditBz->clear();
    // A new series takes the kind given by Kind.
    m_xl = Kind;
    m_ui->EditXlmc->setFocus();
}

void TXlEditF::btnOkClick()
{
    if (TextLimits::refused(m_app.messages(), u"备注"_s, m_ui->EditBz->toPlainText(), u"xlInfo", u"bz"))
        return;
    const ProductCatalog::Mode mode = EditMode == 2 ? ProductCatalog::Mode::Edit : ProductCatalog::Mode::Add;
    // cjInfoId stays -1 when no maker is chosen, which checkSeries treats as none chosen.
    SeriesRow row{mode == ProductCatalog::Mode::Edit ? SeriesID : 0, m_ui->EditXlmc->text(),
                  m_ui->EditBz->toPlainText(), -1, m_xl};
    try {
        if (m_ui->CmbCj->currentIndex() >= 0) {
            // The id comes back as text; an empty one means the name is no longer in the table.
            const QString makerId = Lookups(m_app.db()).GetMakerID(m_ui->CmbCj->currentText());
            // The list was filled when the dialog opened.
            if (makerId.isEmpty())
                throw VanishedRow(u"厂家"_s);
            row.cjInfoId = makerId.toInt();
        }
        ProductCatalog catalog(m_app.db());
        const Refusal refusal = catalog.checkSeries(row.xlmc, row.cjInfoId, mode, row.AutoID);
        if (refusal.refused()) {
            m_app.messages().show(refusal.icon, u"提示"_s, refusal.text, false);
            // Focus moves to the name only when a maker is chosen.
            if (m_ui->CmbCj->currentIndex() >= 0)
                m_ui->EditXlmc->setFocus();
            return;
        }
        // An add passes no loaded row, so all its columns are written.
        catalog.saveSeries(row, mode == ProductCatalog::Mode::Edit ? m_loaded : std::nullopt);
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        return;
    }
    if (mode == ProductCatalog::Mode::Add) {
        // After an add the fields clear for another series, with no message and the dialog still
        // open.
        newRow();
        return;
    }
    m_app.messages().info(u"修改成功!"_s);
    accept();
}
