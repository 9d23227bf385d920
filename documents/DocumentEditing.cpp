/*
 * Implements the editing helpers the editors share. NumberRefusals batches the warnings of number
 * delegates and shows them later from the event loop. editableColumns installs editors on a grid's
 * input columns, and showReadOnly locks a header and its grids for view mode. mayClose asks about
 * unsaved changes, and numberState turns a typed number into a value for change comparison.
 */
#include "DocumentEditing.h"

#include "DataGrid.h"
#include "DocumentLinesModel.h"
#include "Messages.h"
#include "NumberDelegate.h"
#include "NumberInput.h"
#include "TextDelegate.h"
#include "TextLimits.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>

#include <utility>

using namespace Qt::StringLiterals;

namespace DocumentEditing {

NumberRefusals::NumberRefusals(Messages &messages, QObject *parent)
    : QObject(parent)
    , m_messages(messages)
{
}

void NumberRefusals::watch(const NumberDelegate *delegate)
{
    connect(delegate, &NumberDelegate::refused, this, &NumberRefusals::refused);
}

void NumberRefusals::refused(const QString &message)
{
    // Only the first refusal of a batch schedules showWaiting; later ones before it runs just join
    // the list, so one queued call shows them all.
    if (m_waiting.isEmpty())
        QMetaObject::invokeMethod(this, &NumberRefusals::showWaiting, Qt::QueuedConnection);
    m_waiting << message;
}

void NumberRefusals::showWaiting()
{
    // The list is emptied before any box is shown, so a refusal raised while a message is open
    // starts a new batch with its own queued call.
    const QStringList messages = std::exchange(m_waiting, {});
    for (const QString &message : messages)
        m_messages.warn(message);
}

void editableColumns(DataGrid &grid, const DocumentLinesModel &model, NumberRefusals &refusals)
{
    for (int c = 0; c < model.columnCount(); ++c) {
        const LineColumn &column = model.columnAt(c);
        // Columns without a setter stay read-only.
        if (!column.set)
            continue;
        grid.setColumnEditable(c, true);
        if (column.numeric) {
            // The delegate is owned by the grid and reports its refusals to the shared
            // NumberRefusals.
            auto *delegate = new NumberDelegate(column.decimals, &grid);
            refusals.watch(delegate);
            grid.setItemDelegateForColumn(c, delegate);
        } else if (column.name == u"bz"_s) {
            // The remark is the one text a line stores; the code cell only finds a product.
            grid.setItemDelegateForColumn(c, new TextDelegate(TextLimits::of(TextLimits::Kind::Remark), &grid));
        }
    }
}

void showReadOnly(QWidget &header, const QList<QAbstractItemView *> &grids)
{
    for (QLineEdit *edit : header.findChildren<QLineEdit *>()) {
        // The text fields of combo boxes and date edits go with their owners.
        QWidget *owner = edit->parentWidget();
        if (!qobject_cast<QComboBox *>(owner) && !qobject_cast<QAbstractSpinBox *>(owner))
            edit->setReadOnly(true);
    }
    // This includes date edits, which are spin boxes.
    for (QAbstractSpinBox *box : header.findChildren<QAbstractSpinBox *>())
        box->setReadOnly(true);
    for (QComboBox *combo : header.findChildren<QComboBox *>())
        combo->setEnabled(false);
    for (QAbstractButton *button : header.findChildren<QAbstractButton *>())
        button->setEnabled(false);
    for (QAbstractItemView *grid : grids)
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

bool mayClose(Messages &messages, const QString &document, bool modified, const std::function<void()> &save)
{
    if (!modified)
        return true;
    switch (messages.askYesNoCancel(document + u"已修改，是否保存？"_s, u"询问"_s, Messages::Icon::Question)) {
    case Messages::Answer::Yes:
        save();
        // Returns false even after saving: the save closes the editor itself when it succeeds, and
        // a failed or refused save keeps it open.
        return false;
    case Messages::Answer::No:
        return true;
    case Messages::Answer::Cancel:
        break;
    }
    return false;
}

QVariant numberState(const QString &text)
{
    const NumberInput::Reading reading = NumberInput::read(text);
    if (reading.isNumber() || reading.isBlank())
        return reading.value;
    // Otherwise the raw text is kept, so changing one non-number to another still counts as a
    // change.
    return text;
}

} // namespace DocumentEditing
