#pragma once

#include "Db.h"

class Messages;

// A row another workstation deleted after this one read it: a load found no row, or
// an update or delete changed none. It is thrown before anything is written, or inside
// the transaction, which then rolls back; its text names the row in the one form every
// window shows, "入库单[R1]已被其他工作站删除!".
class VanishedRow : public DbError
{
public:
    // kind says what the row is ("厂家", "入库单"); name, when the caller still knows
    // it, says which one. A row read by id alone has only its kind.
    explicit VanishedRow(const QString &kind, const QString &name = {});

    // Throws unless the statement changed a row (the count Db::exec returns).
    static void unlessChanged(int changedRows, const QString &kind, const QString &name = {});
};

// A write that a rule refused before anything was written, for a reason the user
// can act on ("本月的入库单编号已用完…"): shown as a refusal, not as a database failure.
class RefusedWrite : public DbError
{
public:
    using DbError::DbError;
};

// Shows a failed database step: a vanished row or a refused write as a warning, as
// other refusals are shown; any other failure as an error with the database's own text.
void showFailure(Messages &messages, const DbError &error);
// The same, with what could not be done said first ("执行查询失败: 采购查询"), so that a
// failure of the connection says which window or action it cut short.
void showFailure(Messages &messages, const DbError &error, const QString &failed);
