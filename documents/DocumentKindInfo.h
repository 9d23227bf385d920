#pragma once

#include "WindowRegistry.h"

#include <QString>

enum class DocumentKind { Purchase, Sales, Transfer };

// What sets one document kind apart from the others: its tables and columns, its
// number, its texts and rights. The lists, stores, execution and printing read it, so
// a kind is described once. Every table and column name here is a fixed identifier;
// statements may put them into their text, never anything the user typed.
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
    QString quantityColumn;     // rksl
    QString numberPrefix;       // "R"
    int numberingKey;           // the kind's key of the numbering lock
    WindowKind editor;
    QString executeRight;       // empty: executing asks no right
    QString executedRefusal;    // %1 is the number
    QString executeQuestion;
    QString executeSuccess;
    // What execution reads; an empty column reads as 0.
    QString warehouseColumn;        // where stock moves, a transfer's destination: ckId
    QString sourceWarehouseColumn;  // a transfer's source: dcckId
    QString priceColumn;            // the line's price: dj
    QString actualWeightColumn;     // the line's weighed kilograms: sjzl
    QString soldLengthColumn;       // the length a sales line cuts its bars to: xscd
    QString lineRateColumn;         // a sales line's packaging-loss rate: bzshl
    QString totalRateColumn;        // the header's rate its total includes: bzshl of a sale
    QString totalFreightColumn;     // the header's freight its total includes: a sale's yf, not a purchase's

    bool hasParty() const { return !partyColumn.isEmpty(); }
    // Purchases and sales can be returns (isth) and are settled (jszt).
    bool hasReturns() const { return kind != DocumentKind::Transfer; }

    static const DocumentKindInfo &of(DocumentKind kind);
};
