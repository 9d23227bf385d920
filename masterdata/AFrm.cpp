/*
 * Runs the series-copy dialog. The caller sets Kind, TargetMakerID, MakerName, SeriesID and
 * SeriesName before exec. showEvent fills the maker list for that kind and preselects MakerName.
 * OK checks the input, passes the copy to ProductCatalog::copySeries and closes the dialog whether
 * the copy worked or not.
 */
#include "AFrm.h"
#include "ui_AFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Lookups.h"
#include "Messages.h"
#include "PickListCombos.h"
#include "ProductCatalog.h"
#include "VanishedRow.h"

#include <QShowEvent>

using namespace Qt::StringLiterals;

TAF::TAF(AppContext &app, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TAF>())
{
    m_ui->setupUi(this);
    setFixedSize(sizeHint().expandedTo(size()));
    connect(m_ui->cmbCj, &QComboBox::activated, this, &TAF::cmbCjChange);
    connect(m_ui->RzBitBtn1, &QPushButton::clicked, this, &TAF::RzBitBtn1Click);
    connect(m_ui->RzBitBtn2, &QPushButton::clicked, this, &TAF::reject);
}

TAF::~TAF() = default;

void TAF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised dialog is
    // restored. Only the show that exec causes reloads the list, so a restore keeps the maker the
    // user picked.
    if (event->spontaneous())
        return;
    try {
        setComboItems(m_ui->cmbCj, Lookups(m_app.db()).GetMakerListByKind(Kind));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    m_ui->EditCurXl->setText(SeriesName);
    // When MakerName is not in the list, findText gives -1 and the combo stays blank.
    // ValidateCopyInput then refuses the copy until a maker is picked.
    m_ui->cmbCj->setCurrentIndex(m_ui->cmbCj->findText(MakerName, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    m_ui->EditNewXl->setFocus();
}

void TAF::cmbCjChange()
{
    try {
        const QString id = Lookups(m_app.db()).GetMakerID(m_ui->cmbCj->currentText());
        // A name the lookup cannot find gives an empty id, which is stored as -1, the field's
        // default.
        TargetMakerID = id.isEmpty() ? -1 : id.toInt();
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

bool TAF::ValidateCopyInput()
{
    // Both checks always run, so both warnings can appear. Focus ends on the new-name field only
    // when that field is empty.
    bool valid = true;
    if (m_ui->cmbCj->currentText().isEmpty()) {
        m_app.messages().warn(u"请选择要复制到的厂家"_s);
        valid = false;
    }
    if (m_ui->EditNewXl->text().isEmpty()) {
        m_app.messages().warn(u"请输入新系列的名称!"_s);
        m_ui->EditNewXl->setFocus();
        valid = false;
    }
    return valid;
}

void TAF::RzBitBtn1Click()
{
    if (!ValidateCopyInput())
        return;
    bool copied = false;
    try {
        ProductCatalog(m_app.db()).copySeries(SeriesID, SeriesName, TargetMakerID, m_ui->EditNewXl->text());
        copied = true;
    } catch (const VanishedRow &e) {
        showFailure(m_app.messages(), e);
        reject();
        return;
    } catch (const DbError &e) {
        // Any other database failure is only logged. The user sees the general failure warning
        // below, and the dialog closes as rejected.
        qWarning("series copy: %s", qPrintable(e.text()));
    }
    if (copied) {
        m_app.messages().info(u"复制成功!"_s);
        accept();
    } else {
        m_app.messages().warn(u"复制失败!"_s);
        reject();
    }
}
