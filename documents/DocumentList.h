#pragma once

#include "DataTable.h"
#include "DocumentTotals.h"
#include "ExecuteDocument.h"

#include <QDate>
#include <QString>

#include <optional>

class Db;

// The filter of a document list. Each set member narrows the list; ids come from the
// names the user picked (a name that matches nothing gives -1 and lists nothing).
struct DocumentListFilter
{
    std::optional<QDate> from;           // both dates, or neither
    std::optional<QDate> to;
    std::optional<int> partyId;          // supplier or customer
    std::optional<int> warehouseId;      // purchase and sales
    std::optional<QString> state;        // zxzt
    std::optional<QString> operatorName; // czr, fhr or dbr
    bool returnsOnly = false;
    std::optional<int> sourceWarehouseId;       // transfer
    std::optional<int> destinationWarehouseId;  // transfer
    bool newestFirst = false;

    // This month's unexecuted documents, newest first; all unexecuted transfers.
    static DocumentListFilter defaultFor(DocumentKind kind, const QDate &today = QDate::currentDate());
};

// The document lists' data: the headers of one kind with names joined (and, for
// transfers, their value at the source's stock cost), read by one statement; and the
// deletion of a document with its lines.
class DocumentList
{
public:
    DocumentList(Db &db, DocumentKind kind);

    // Fields: AutoID, the number, the date, the names, the operator, the states and,
    // for purchases and sales, the type ("退货" or "正常"); for transfers the value.
    DataTable load(const DocumentListFilter &filter) const;

    // Deletes the document and its lines when it is still unexecuted when the
    // statement runs. Returns an empty text, or why nothing was deleted; throws
    // VanishedRow when another workstation deleted the document first.
    QString remove(int documentId, const QString &number);

    // The header and line data the print templates of the document are given; the
    // header with the document's 总金额, the lines with their amount je (transfer
    // lines also with their unit cost dj and weight zl).
    DataTable printHeader(int documentId) const;
    DataTable printLines(int documentId) const;

private:
    QList<LineValues> lineValues(const DataTable &lines) const;

    Db &m_db;
    DocumentKind m_kind;
};
