/*
 * Adds, edits or copies a product. m_row is the state shared by the methods. showEvent fills it
 * from the database (edit or copy) or starts it blank in SeriesID. showRow puts it into the
 * widgets and readRow takes the widget values back into it. btnOkClick checks the required fields,
 * saves through ProductCatalog::saveProduct, and then closes or starts the next blank row. Fields
 * of m_row that no widget shows keep whatever showEvent or newRow gave them.
 */
#include "CpEditFrm.h"
#include "ui_CpEditFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Messages.h"
#include "Money.h"
#include "NumberEdit.h"
#include "NumberInput.h"
#include "PickListCombos.h"
#include "VanishedRow.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLocale>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace {

void showChoice(QComboBox *combo, const QString &value)
{
    // A value missing from the list gives index -1 and a blank combo. choice() reads that blank as
    // "keep the stored value".
    combo->setCurrentIndex(combo->findText(value, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

// A drop-down list keeps a value that is not among its items until the user picks one.
QString choice(const QComboBox *combo, const QString &stored)
{
    // For example, a stored colour that is no longer among the pick-list colours leaves the index
    // at -1. The stored text is returned, so saving does not erase it.
    return combo->currentIndex() >= 0 ? combo->currentText() : stored;
}

QDoubleValidator *numberValidator(QObject *parent)
{
    auto *validator = new QDoubleValidator(parent);
    // The C locale makes '.' the decimal point whatever the system locale is, which matches how
    // the numbers are read back.
    validator->setLocale(QLocale::c());
    validator->setNotation(QDoubleValidator::StandardNotation);
    return validator;
}

} // namespace

TCpEditF::TCpEditF(AppContext &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TCpEditF>())
{
    m_ui->setupUi(this);
    // Carried along, never typed: the packaging unit and the stock quantity.
    for (QWidget *w : {static_cast<QWidget *>(m_ui->Label13), static_cast<QWidget *>(m_ui->cmbBzdw),
                       static_cast<QWidget *>(m_ui->Label14), static_cast<QWidget *>(m_ui->RzDBEdit1)})
        w->hide();
    setFixedSize(sizeHint().expandedTo(size()));
    const PickLists &lists = m_app.pickLists();
    setComboItems(m_ui->cmbYs, lists.colors);
    setComboItems(m_ui->cmbDw, lists.units);
    setComboItems(m_ui->cmbBzdw, lists.packagings);
    setComboItems(m_ui->cmbDpbzfs, lists.packagings);
    for (QLineEdit *edit : {m_ui->EditDbzps, m_ui->EditMZ, m_ui->edtLSDJ})
        edit->setValidator(numberValidator(edit));
    for (QLineEdit *edit : {m_ui->RzDBEdit2, m_ui->RzDBEdit3, m_ui->RzDBEdit1})
        edit->setValidator(new QIntValidator(edit));
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TCpEditF::btnOkClick);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &TCpEditF::reject);
}

TCpEditF::~TCpEditF() = default;

void TCpEditF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // A copy also reads its source row. Only an edit keeps m_loaded, so a copy is saved as a new
    // row.
    if (EditMode == 2 || Copying) {
        try {
            const std::optional<ProductValues> row = ProductCatalog(m_app.db()).product(ProductID);
            if (!row)
                throw VanishedRow(u"产品"_s);
            m_row = *row;
            if (EditMode == 2)
                m_loaded = row;
        } catch (const VanishedRow &e) {
            showFailure(m_app.messages(), e);
            // Left open, the dialog would save its empty fields as a new row.
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
            return;
        } catch (const DbError &e) {
            // When the read fails, m_row keeps whatever it held before, and the dialog shows that.
            showFailure(m_app.messages(), e);
        }
        // The window's current kind replaces the stored one for both edit and copy.
        m_row.xl = Kind;
        if (Copying) {
            // The copy gets AutoID 0, so it is saved as a new row. It goes into the target series
            // and starts with no stock. Each non-null decimal value is rounded to 4 places: a
            // metre weight of 1.234567 becomes 1.2346. Null values stay null.
            m_row.AutoID = 0;
            m_row.xlID = SeriesID;
            m_row.kcsl = 0;
            for (QVariant *number : {&m_row.dbzzs, &m_row.mz, &m_row.lsdj}) {
                if (!number->isNull())
                    *number = Money::round(number->toDouble(), 4);
            }
        }
        showRow();
    } else {
        newRow();
    }
    // Profiles have no size (规格), hardware no wall thickness or metre weight.
    m_ui->EditGG->setEnabled(Kind != 1);
    m_ui->EditBH->setEnabled(Kind != 2);
    m_ui->EditMZ->setEnabled(Kind != 2);
    m_ui->LabelGG->setVisible(Kind != 1);
    m_ui->EditGG->setVisible(Kind != 1);
    m_ui->EditDM->setFocus();
}

void TCpEditF::newRow()
{
    // Every field starts from the default ProductValues; only the series and kind are set.
    m_row = ProductValues();
    m_row.xlID = SeriesID;
    m_row.xl = Kind;
    showRow();
    m_ui->EditDM->setFocus();
}

void TCpEditF::showRow()
{
    m_ui->EditDM->setText(m_row.xcdm);
    m_ui->EditMC->setText(m_row.pm);
    m_ui->EditGG->setText(m_row.gg);
    m_ui->EditBH->setText(m_row.bh);
    showChoice(m_ui->cmbDpbzfs, m_row.bzfs);
    showChoice(m_ui->cmbYs, m_row.ys);
    showChoice(m_ui->cmbDw, m_row.dw);
    showChoice(m_ui->cmbBzdw, m_row.bzdw);
    NumberEdit::show(m_ui->EditDbzps, m_row.dbzzs);
    NumberEdit::show(m_ui->EditMZ, m_row.mz);
    NumberEdit::show(m_ui->edtLSDJ, m_row.lsdj);
    NumberEdit::show(m_ui->RzDBEdit2, m_row.MinSL);
    NumberEdit::show(m_ui->RzDBEdit3, m_row.MaxSL);
    NumberEdit::show(m_ui->RzDBEdit1, m_row.kcsl);
}

bool TCpEditF::readRow()
{
    m_row.xcdm = m_ui->EditDM->text();
    m_row.pm = m_ui->EditMC->text();
    m_row.gg = m_ui->EditGG->text();
    m_row.bh = m_ui->EditBH->text();
    m_row.bzfs = choice(m_ui->cmbDpbzfs, m_row.bzfs);
    m_row.ys = choice(m_ui->cmbYs, m_row.ys);
    m_row.dw = choice(m_ui->cmbDw, m_row.dw);
    m_row.bzdw = choice(m_ui->cmbBzdw, m_row.bzdw);
    struct Number
    {
        QLineEdit *edit;
        QString field;
        QVariant *value;
        bool whole;
    };
    const Number numbers[] = {
        {m_ui->EditDbzps, u"单包装支数"_s, &m_row.dbzzs, false}, {m_ui->EditMZ, u"米重"_s, &m_row.mz, false},
        {m_ui->edtLSDJ, u"零售单价"_s, &m_row.lsdj, false},      {m_ui->RzDBEdit2, u"库存下限"_s, &m_row.MinSL, true},
        {m_ui->RzDBEdit3, u"库存上限"_s, &m_row.MaxSL, true},    {m_ui->RzDBEdit1, u"库存数量"_s, &m_row.kcsl, true},
    };
    for (const Number &n : numbers) {
        // When NumberEdit::unchanged returns a value for the field, that stored value is kept as
        // it is and the text is not parsed again.
        if (const std::optional<QVariant> shown = NumberEdit::unchanged(n.edit)) {
            *n.value = *shown;
            continue;
        }
        const NumberInput::Reading r = NumberInput::read(n.edit->text());
        // A blank field is stored as a null value, not as 0.
        if (r.isBlank()) {
            *n.value = QVariant();
            continue;
        }
        // Reading stops at the first number that does not read. Fields before it are already in
        // m_row, but nothing is saved. The warning names the field, and focus goes to it.
        if (!r.isNumber()) {
            m_app.messages().warn(NumberInput::refusal(n.field, n.edit->text(), r.kind));
            n.edit->setFocus();
            return false;
        }
        *n.value = n.whole ? QVariant(qRound64(r.value)) : QVariant(r.value);
    }
    return true;
}

void TCpEditF::btnOkClick()
{
    if (m_ui->EditMC->text().isEmpty()) {
        m_app.messages().warn(u"请填写品名!"_s);
        m_ui->EditMC->setFocus();
        return;
    }
    // The text is checked as typed: "0.0" passes, as it always has.
    if (Kind == 1 && (m_ui->EditMZ->text() == u"0"_s || m_ui->EditMZ->text().isEmpty())) {
        m_app.messages().warn(u"请填写正确的米重!"_s);
        return;
    }
    // An empty stock quantity becomes "0" before readRow runs, so it is saved as 0 rather than
    // null.
    if (m_ui->RzDBEdit1->text().isEmpty())
        m_ui->RzDBEdit1->setText(u"0"_s);
    // A size is required only when the field is enabled, which is for every kind except 1.
    if (m_ui->EditGG->isEnabled() && m_ui->EditGG->text().isEmpty()) {
        m_app.messages().warn(u"请填规格!"_s);
        m_ui->EditGG->setFocus();
        return;
    }
    if (!readRow())
        return;
    m_row.xl = Kind;
    // An edit changes its own row, even one that could not be read: never a new one in its place.
    if (EditMode == 2)
        m_row.AutoID = ProductID;
    try {
        // Only an edit passes the loaded row to compare against. m_savedId is what the catalogue
        // window uses to select the saved product afterwards.
        m_savedId = ProductCatalog(m_app.db()).saveProduct(m_row, EditMode == 2 ? m_loaded : std::nullopt);
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        return;
    }
    if (EditMode == 2) {
        m_app.messages().info(u"修改成功!"_s);
        accept();
    } else if (Copying) {
        accept();
    } else {
        // Adding keeps the dialog open with a fresh row in the same series.
        newRow();
    }
}
