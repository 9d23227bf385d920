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

void showFailure(Messages &messages, const DbError &error)
{
    if (dynamic_cast<const VanishedRow *>(&error))
        messages.warn(error.text());
    else
        messages.error(error.text());
}

void showFailure(Messages &messages, const DbError &error, const QString &failed)
{
    if (dynamic_cast<const VanishedRow *>(&error) || failed.isEmpty())
        showFailure(messages, error);
    else
        messages.error(failed + u"\n\n"_s + error.text());
}
