#pragma once

#include "DocumentNumbers.h"
#include "DocumentTotals.h"
#include "Lookups.h"
#include "WindowRegistry.h"

#include <QString>
#include <QStringList>

enum class DocumentKind { Purchase, Sales, Transfer };

// What sets one document kind apart from the others: its tables and columns, its
// number, its texts and rights. The lists, stores, execution and printing read it, so
// a kind is described once. Every table and column name and every statement here is
// fixed text; statements may put them into their text, never anything the user typed.
struct DocumentKindInfo
{
    DocumentKind kind;
    QString noun;               // "入库单"
    QString headerTable;        // rkd_m
    QString lineTable;          // rkd_c
    QString lineKey;            // the line's header id: rkdId
    QString numberColumn;       // rkbh
    QString dateColumn;         // rksj
    QString operatorColumn;     // czr
    QString partyColumn;        // gysId; empty for transfers
    QString partyTable;         // gysInfo
    QString partyNameColumn;    // gysmc
    QString quantityColumn;     // rksl
    QString warehouseColumn;    // ckId; a transfer's source dcckId
    QString destinationColumn;  // a transfer's drckId; empty for the others
    QString settlementColumn;   // jszt; empty when the kind is not settled
    QString rateColumn;         // the packaging-loss rate of header and lines: bzshl
    QString numberPrefix;       // "R"
    int numberingKey;           // the kind's key of the numbering lock
    QString (DocumentNumbers::*newNumber)(const QDate &today) const;
    WindowKind editor;
    WindowKind list;
    QString executeRight;       // empty: executing asks no right
    QString executedRefusal;    // %1 is the number
    QString executeQuestion;
    QString executeSuccess;
    QString editRefusal;        // an executed document is not edited; %1 is the number
    QString deleteQuestion;     // %1 is the number

    // The list window: its statement (the filters are appended as "and ..."), column
    // labels, texts, and where the party names come from.
    QString listTitle;
    QString listSelect;
    QStringList listLabels;
    QString listValueField;     // a figure column with a footer sum; empty for none
    QString listHiddenField;
    // The list opens on this month's unexecuted documents, else on every unexecuted one.
    bool listsByMonth;
    // The list reads its documents before it fills its filter lists.
    bool listLoadsFirst;
    QString printCaption;
    QString dateLabel;
    QString partyLabel;
    QString operatorLabel;
    QString startDateMissing;
    QString endDateMissing;
    QString partyMissing;
    QString operatorMissing;
    QStringList (Lookups::*partyNames)() const;
    int (Lookups::*partyId)(const QString &name) const;

    // The print templates' data: the header statement (the id bound), the header field
    // that holds the date, what the line statement adds to the line and product columns
    // (columns, then joins), a line's amount (null: the added columns hold je) and the
    // slip's total from its lines, the rate and the freight (null: the sum of je).
    QString printHeaderSelect;
    QString printDateField;
    QString printLineColumns;
    QString printLineJoin;
    double (*lineAmount)(const LineValues &line);
    double (*printTotal)(const QList<LineValues> &lines, double rate, double freight);

    // What execution reads besides (rateColumn too); an empty column reads as 0.
    QString priceColumn;            // the line's price: dj
    QString actualWeightColumn;     // the line's weighed kilograms: sjzl
    QString soldLengthColumn;       // the length a sales line cuts its bars to: xscd
    QString totalFreightColumn;     // the header's freight its total includes: a sale's yf, not a purchase's

    bool hasParty() const { return !partyColumn.isEmpty(); }
    bool hasDestination() const { return !destinationColumn.isEmpty(); }
    // Purchases and sales can be returns (isth) and are settled (jszt).
    bool hasReturns() const { return kind != DocumentKind::Transfer; }

    static const DocumentKindInfo &of(DocumentKind kind);
};
