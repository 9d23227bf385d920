/*
 * Adds or edits a maker. In edit mode (EditMode 2), showEvent loads the maker by MakerID and keeps
 * that row, so saveMaker can compare against it. In add mode it starts an empty row whose kind
 * comes from Kind. Enter moves through the four fields; on the last field it saves, as the OK
 * button does.
 */
#include "CjEditFrm.h"
#include "ui_CjEditFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Messages.h"
#include "ProductCatalog.h"
#include "VanishedRow.h"

#include <QShowEvent>

using namespace Qt::StringLiterals;

TCjEditF::TCjEditF(AppContext &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TCjEditF>())
{
    m_ui->setupUi(this);
    setFixedSize(sizeHint().expandedTo(size()));
    connect(m_ui->EditCjmc, &QLineEdit::returnPressed, m_ui->EditDh, qOverload<>(&QWidget::setFocus));
    connect(m_ui->EditDh, &QLineEdit::returnPressed, m_ui->EditDz, qOverload<>(&QWidget::setFocus));
    connect(m_ui->EditDz, &QLineEdit::returnPressed, m_ui->EditBz, qOverload<>(&QWidget::setFocus));
    connect(m_ui->EditBz, &QLineEdit::returnPressed, this, &TCjEditF::btnOkClick);
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TCjEditF::btnOkClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &TCjEditF::reject);
}

TCjEditF::~TCjEditF() = default;

void TCjEditF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Window-system shows, such as restoring from minimised, must not reload and overwrite what
    // the user has typed.
    if (event->spontaneous())
        return;
    if (EditMode == 2) {
        try {
            const std::optional<MakerRow> row = ProductCatalog(m_app.db()).maker(MakerID);
            if (!row)
                throw VanishedRow(u"厂家"_s);
            m_ui->EditCjmc->setText(row->cjmc);
            m_ui->EditDh->setText(row->dh);
            m_ui->EditDz->setText(row->dz);
            m_ui->EditBz->setText(row->bz);
            m_lx = row->lx;
            m_loaded = row;
        } catch (const VanishedRow &e) {
            showFailure(m_app.messages(), e);
            // Left open, the dialog would save its empty fields as a new row.
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
            return;
        } catch (const DbError &e) {
            // After a read failure the fields stay blank and m_loaded stays empty, but the dialog
            // stays open.
            showFailure(m_app.messages(), e);
        }
    } else {
        newRow();
    }
    m_ui->EditCjmc->setFocus();
}

void TCjEditF::newRow()
{
    m_ui->EditCjmc->clear();
    m_ui->EditDh->clear();
    m_ui->EditDz->clear();
    m_ui->EditBz->clear();
    // m_lx comes from the Kind text: "2" gives 2, and text that is not a number gives 0.
    m_lx = Kind.toInt();
    m_ui->EditCjmc->setFocus();
}

void TCjEditF::btnOkClick()
{
    const ProductCatalog::Mode mode = EditMode == 2 ? ProductCatalog::Mode::Edit : ProductCatalog::Mode::Add;
    MakerRow row{mode == ProductCatalog::Mode::Edit ? MakerID : 0, m_ui->EditCjmc->text(), m_ui->EditDh->text(),
                 m_ui->EditDz->text(), m_ui->EditBz->text(), m_lx};
    try {
        ProductCatalog catalog(m_app.db());
        // The name is checked before anything is written. A refusal shows its own icon and text,
        // and the dialog stays open with focus on the name so it can be corrected.
        const Refusal refusal = catalog.checkMaker(row.cjmc, mode, row.AutoID);
        if (refusal.refused()) {
            m_app.messages().show(refusal.icon, u"提示"_s, refusal.text, false);
            m_ui->EditCjmc->setFocus();
            return;
        }
        // Only an edit passes the row as it was read. An add passes nothing to compare against.
        catalog.saveMaker(row, mode == ProductCatalog::Mode::Edit ? m_loaded : std::nullopt);
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        return;
    }
    // Adding clears the fields for the next maker instead of closing. Each maker is written by its
    // own OK, and the dialog stays until Cancel.
    if (mode == ProductCatalog::Mode::Add) {
        newRow();
        return;
    }
    m_app.messages().info(u"修改成功!"_s);
    accept();
}
