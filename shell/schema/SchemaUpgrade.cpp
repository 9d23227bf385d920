#include "SchemaUpgrade.h"

#include "Db.h"
#include "DocumentStates.h"
#include "SchemaCreator.h"
#include "Transaction.h"
#include "TransferValue.h"
#include "UserPasswords.h"

using namespace Qt::StringLiterals;

namespace SchemaUpgrade {

QStringList run(Db &db)
{
    const Dialect &d = db.dialect();
    struct Step
    {
        QString table;
        QString column;
        QString definition;
    };
    const Step steps[] = {
        {u"KeHuInfo"_s, u"AccountDate"_s, d.dateTimeType() + u" NULL"_s},
        {u"rkd_m"_s, u"yf"_s, u"numeric(18,2) NOT NULL DEFAULT 0"_s},
        {u"cpInfo"_s, u"lsdj"_s, u"numeric(18,4) NOT NULL DEFAULT 0"_s},
        {u"xsd_c"_s, u"bzshl"_s, u"numeric(18,4) NOT NULL DEFAULT 0"_s},
        {u"xsd_m"_s, u"zzl"_s, u"numeric(18,4) NOT NULL DEFAULT 0"_s},
        {u"rkd_m"_s, u"zzl"_s, u"numeric(18,4) NOT NULL DEFAULT 0"_s},
        {u"KeHuInfo"_s, u"zjm"_s, d.textType() + u" DEFAULT NULL"_s},
    };
    QStringList added;
    for (const Step &step : steps) {
        if (db.hasColumn(step.table, step.column))
            continue;
        // Table and column names come from the fixed list above, never from input.
        db.exec(u"ALTER TABLE %1 ADD %2 %3"_s.arg(step.table, step.column, step.definition));
        added << step.table + u'.' + step.column;
    }
    // Older layouts kept no value with a transfer's lines: those executed before keep the
    // value they would move now, in the same transaction as the column, so that a failure
    // leaves neither.
    if (!db.hasColumn(u"dbd_c"_s, u"dbje"_s)) {
        Transaction tx(db);
        db.exec(u"ALTER TABLE dbd_c ADD dbje numeric(19,4) NULL"_s);
        // A fixed expression of code-chosen names; the state is bound.
        db.exec(u"update dbd_c set dbje = %1 where exists (select 1 from dbd_m m where m.AutoID = dbd_c.dbdId "
                "and m.zxzt = ?)"_s.arg(TransferValue::lineValueSql(
                    u"dbd_c"_s, u"(select m.dcckId from dbd_m m where m.AutoID = dbd_c.dbdId)"_s)),
                {ExecutionState::Executed});
        tx.commit();
        added << u"dbd_c.dbje"_s;
    }
    // Older layouts sized upass for the cipher form; a hash is longer.
    const QString widthProbe = d.columnWidthProbeSql();
    if (!widthProbe.isEmpty()) {
        const QVariant width = db.scalar(widthProbe, {u"userInfo"_s, u"upass"_s});
        if (!width.isNull() && width.toInt() < UserPasswords::storedLength()) {
            db.exec(d.widenTextColumnSql(u"userInfo"_s, u"upass"_s));
            added << u"userInfo.upass"_s;
        }
    }
    // The indexes the query windows' plans count on; older databases lack some. Each is
    // probed first: creating one locks its table against every workstation's writes.
    QStringList indexed;
    for (const QString &statement : SchemaCreator::indexStatements(db)) {
        const QStringList words = statement.split(u' ', Qt::SkipEmptyParts);
        if (words.size() < 5 || db.hasIndex(words.at(2)))
            continue;
        db.exec(statement);
        if (!indexed.contains(words.at(4)))
            indexed << words.at(4);
    }
    // A new index is only chosen well with the statistics of its table.
    if (!indexed.isEmpty())
        db.analyze(indexed);
    return added;
}

} // namespace SchemaUpgrade
