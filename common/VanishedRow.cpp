/*
 * Builds the text of VanishedRow and throws it when a statement changed no rows. Shows database
 * failures: vanished rows and refused writes as warnings, anything else as an error.
 */
#include "VanishedRow.h"

#include "Messages.h"

using namespace Qt::StringLiterals;

namespace {

QString vanishedText(const QString &kind, const QString &name)
{
    return (name.isEmpty() ? kind : kind + u'[' + name + u']') + u"已被其他工作站删除!"_s;
}

} // namespace

VanishedRow::VanishedRow(const QString &kind, const QString &name)
    : DbError(vanishedText(kind, name))
{
}

void VanishedRow::unlessChanged(int changedRows, const QString &kind, const QString &name)
{
    if (changedRows == 0)
        throw VanishedRow(kind, name);
}

namespace {

bool isRefusal(const DbError &error)
{
    return dynamic_cast<const VanishedRow *>(&error) || dynamic_cast<const RefusedWrite *>(&error);
}

} // namespace

void showFailure(Messages &messages, const DbError &error)
{
    if (isRefusal(error))
        messages.warn(error.text());
    else
        messages.error(error.text());
}

void showFailure(Messages &messages, const DbError &error, const QString &failed)
{
    // A refusal, or an empty failed text, falls back to the plain form, so only real failures get
    // the prefix.
    if (isRefusal(error) || failed.isEmpty())
        showFailure(messages, error);
    else
        messages.error(failed + u"\n\n"_s + error.text());
}
