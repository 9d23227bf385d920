#pragma once

#include <QString>

// The figures of purchase and sales documents that several query windows show, as
// SQL terms the windows put into their one statement and as plain functions, so that
// two windows never disagree on the same figure. The summaries value a line by its
// product's kind (cpInfo.xl) and leave out the packing loss rate and the freight: it
// is the summaries' own amount, not the document total of the editors.
namespace DocumentFigures {

// -1 for a return document, else 1, as SQL on the header's isth.
QString returnSignSql(const QString &isthExpr);
// The value negated for a return.
double signedForReturn(double value, bool isReturn);

// Per line, to be summed; l is the line alias, p the product's (cpInfo) alias.
// Purchase: dj × sjzl for profiles, dj × rksl for everything else.
QString purchaseAmountTermSql(const QString &l, const QString &p);
// Purchase: sjzl of profile lines, 0 for the others.
QString purchaseWeightTermSql(const QString &l, const QString &p);
// Sales: dj × sjzl for profiles, dj × xssl for everything else.
QString salesAmountTermSql(const QString &l, const QString &p);
// Sales: xssl × xscd × mz / 1000 for profiles, 0 for the others.
QString salesTheoryWeightTermSql(const QString &l, const QString &p);
// Sales: sjzl of the lines whose own kind (lx) is profile; never signed.
QString salesActualWeightTermSql(const QString &l);

// A line's amount by the line's own kind: dj × sjzl for lx 1, dj × quantity otherwise.
QString lineAmountByLineKindSql(const QString &l, const QString &quantityColumn);

} // namespace DocumentFigures
