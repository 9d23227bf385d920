#pragma once

#include "Choosers.h"
#include "DocumentKindInfo.h"
#include "DocumentLines.h"
#include "ProductKind.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

class Db;

// What a stored document held when it was loaded, as the database gave it: the
// header's saved columns by name and each line's saved columns by line id. A save
// compares it with what is stored then, so that it keeps what another workstation
// saved meanwhile.
struct LoadedValues
{
    QVariantMap header;
    QHash<int, QVariantList> lines;

    bool isEmpty() const { return header.isEmpty(); }
};

// A document as its editor holds it: the header, the lines, the lines that could not
// be shown (their product is gone), said to the user, and what was loaded.
template <class Header>
struct StoredDocument
{
    Header header;
    DocumentLines lines;
    QStringList notices;
    LoadedValues loaded;
};

// What a save did. Nothing in the editor changes until it has succeeded, so a
// failed save can be repeated as it was.
struct DocumentSaveResult
{
    // Empty when saved; else why nothing was written.
    QString refusal;
    int headerId = 0;
    // The number the document was saved under, and the one the opener gave it when
    // that had been taken meanwhile (empty otherwise).
    QString number;
    QString takenNumber;
    // The ids of the profile and hardware lines, in line order (entry lines 0).
    QList<int> profileIds;
    QList<int> hardwareIds;

    bool saved() const { return refusal.isEmpty(); }
};

// A stock row as the stock chooser hands it over: the product and the row's bar length.
struct StockPick
{
    ProductRow product;
    double xccd = 0;
    QString maker;
    QString series;
};

// The stock row with its product, series and maker; nothing when it is gone.
std::optional<StockPick> loadStockPick(const Db &db, int kcInfoId);

// Reads the columns of a row in order into the fields of a header: ids and numbers,
// texts, dates (as either engine gives them) and flags stored as 1.
class RowReader
{
public:
    explicit RowReader(QSqlQuery row)
        : m_row(std::move(row))
    {
    }
    RowReader &operator>>(int &value);
    RowReader &operator>>(double &value);
    RowReader &operator>>(bool &value);
    RowReader &operator>>(QString &value);
    RowReader &operator>>(QDateTime &value);

private:
    QSqlQuery m_row;
    int m_column = 0;
};

// What the purchase, sales and transfer stores share, driven by the kind's row of
// DocumentKindInfo: a document read by id with one statement for its lines, saved
// with its lines and deletions in one transaction, and deleted. Each store adds the
// header fields and line columns of its kind.
class DocumentStore
{
public:
    // What a kind writes of its header: the columns every save sets, and those only a
    // new document's insert sets (the number is added by the store).
    struct HeaderValues
    {
        QStringList columns;
        QVariantList values;
        QStringList newColumns;
        QVariantList newValues;
    };

    // What a kind writes of a line besides its product, quantity and remark: its own
    // columns and their values for a line of the given kind.
    struct LineColumns
    {
        QStringList columns;
        std::function<QVariantList(const DocumentLine &line, ProductKind kind)> values;
    };

    // A kind's own line columns start at this index of the line statement.
    static constexpr int FirstOwnColumn = 15;
    // Sets what the kind adds to a line read with its product's names.
    using LineReader = std::function<void(DocumentLine &line, ProductKind kind, const QSqlQuery &row)>;

    DocumentStore(Db &db, DocumentKind kind);

    const DocumentKindInfo &info() const { return m_info; }

    // A header's reference to a warehouse or party; 0 (none chosen) is stored as null.
    static QVariant idOrNull(int id) { return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::Int)); }
    // A figure only profile lines store; null on hardware lines.
    static QVariant profileOnly(ProductKind kind, double value)
    {
        return kind == ProductKind::Profile ? QVariant(value) : QVariant(QMetaType(QMetaType::Double));
    }

    // The header row read by the kind's statement (the id bound), which holds the
    // header's saved columns under their own names; their values go to loaded. Throws
    // VanishedRow when there is no such document.
    RowReader loadHeader(const QString &sql, int documentId, const QStringList &savedColumns,
                         LoadedValues &loaded) const;

    // The lines in stored order, each with its product, series and maker and the kind's
    // own columns (SQL over the line c, header m, product p; ownJoin adds tables); the
    // values of the saved columns go to loaded. Lines whose product no longer exists
    // are left out and named in the notices.
    QStringList loadLines(int documentId, const QString &number, const QString &ownColumns,
                          const LineColumns &lineColumns, DocumentLines &lines, LoadedValues &loaded,
                          const LineReader &read, const QString &ownJoin = {}) const;

    // Writes the header, the lines and the queued deletions together. A stored document
    // is saved against what was loaded: only the values this editor changed since are
    // written, so a value another workstation saved meanwhile stays; where that
    // workstation changed the same header value or line (or deleted a line changed
    // here), the save is refused. A transfer's source and destination are one value:
    // where this editor changed either and that workstation either, it is refused too. Values are compared as
    // RowChanges::same compares them, at their columns' precision. One another workstation executed since it was opened
    // is refused too; one it deleted throws VanishedRow. A new document whose number
    // was taken meanwhile gets the next free number. Throws DbError when the database
    // fails; nothing is written then.
    DocumentSaveResult save(int documentId, const QString &number, const HeaderValues &header,
                            const LineColumns &lineColumns, const DocumentLines &lines, const LoadedValues &loaded);

    // Deletes the document and its lines when it is still unexecuted when the
    // statement runs. Returns an empty text, or why nothing was deleted; throws
    // VanishedRow when another workstation deleted the document first.
    QString remove(int documentId, const QString &number);

private:
    void lockNumbering();
    // Locks a stored document that is still pending; else sets the refusal and returns
    // false (throws VanishedRow when the document is gone).
    bool lockPending(int documentId, const QString &number, DocumentSaveResult &result);
    // Inserts a new header under the number of result, or under the next free one when
    // that was taken meanwhile.
    void insertHeader(const HeaderValues &header, DocumentSaveResult &result);
    // True when a line deleted here was changed by another workstation since it was loaded.
    bool deletedLineChangedElsewhere(const DocumentLines &lines, const QStringList &columns,
                                     const QHash<int, QVariantList> &stored, const LoadedValues &loaded) const;
    // The decimals each saved line column keeps, in the columns' order.
    QList<std::optional<int>> lineDecimals(const QStringList &columns) const;
    // A guarded statement on a stored header changed no row: throws VanishedRow when
    // the document is gone, else it was executed meanwhile and refusal is returned.
    QString unchangedHeader(int documentId, const QString &number, const QString &refusal) const;
    // Locks the party, the warehouses and the products that lines take up here, so that
    // no delete on another workstation can go through under them; throws VanishedRow
    // when one is gone.
    void lockReferences(const HeaderValues &header, const DocumentLines &lines, const LoadedValues &loaded) const;
    // The saved line columns: product, quantity and remark, then the kind's own.
    QStringList lineColumnNames(const LineColumns &lineColumns) const;
    // Writes the header values this editor changed since it loaded them; false when
    // another workstation changed one of them too.
    bool saveHeader(int documentId, const HeaderValues &header, const QVariantMap &loaded);
    // The stored values of the document's lines, by line id, in the order saveLines writes them.
    QHash<int, QVariantList> storedLines(int documentId, const QStringList &columns) const;
    // stored: what storedLines read for an edited document, loaded: what the editor
    // loaded. A line changed here writes the columns whose values differ from what is
    // stored; false when another workstation changed the same line.
    bool saveLines(const QList<DocumentLine> &grid, ProductKind kind, const QStringList &columns,
                   const LineColumns &lineColumns, const QHash<int, QVariantList> &stored,
                   const LoadedValues &loaded, DocumentSaveResult &result);

    Db &m_db;
    const DocumentKindInfo &m_info;
};
