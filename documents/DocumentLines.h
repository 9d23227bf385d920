#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

struct ProductRow;

// One line of a document editor's grid, for the purchase, sales and transfer editors
// alike: the product's facts shown beside the line, and what the user types.
struct DocumentLine
{
    // The entry line carries no product and is never saved; a new line is saved as a
    // new row; any other id is the AutoID of the stored line.
    static constexpr int EntryLine = 0;
    static constexpr int NewLine = -1;

    int id = EntryLine;
    int cpId = 0;
    QString maker;
    QString series;
    QString code;
    QString name;
    QString gg;
    QString colour;
    QString unit;
    QString wall;
    double meterWeight = 0;
    double length = 0;          // bar length in mm (profiles)
    double soldLength = 0;      // length cut from each bar, in mm (sales profiles)
    double quantity = 0;
    double theoreticalWeight = 0; // bar length × metre weight × quantity ÷ 1000 (profiles)
    double actualWeight = 0;    // profiles
    double price = 0;
    double amount = 0;
    double lossRate = 0;        // packaging-loss rate as a fraction (sales profiles)
    QString remark;
    // What the warehouse holds of the line's product and length; empty until looked up.
    std::optional<double> stockQuantity;
    // What the stock row of the line's product holds where the goods come from; empty
    // until the editor has looked it up, 0 when there is no such row.
    std::optional<double> stock;

    bool isEntry() const { return id == EntryLine; }
    bool isNew() const { return id == NewLine; }
    bool isStored() const { return id > 0; }

    // A new line for the chosen product, as the choosers and code entry add it:
    // profiles get the default bar length, everything else starts at 0.
    static DocumentLine newProfile(const ProductRow &product, const QString &maker, const QString &series);
    static DocumentLine newHardware(const ProductRow &product, const QString &maker, const QString &series);
};

// What a document editor holds of its lines: the two grids and the stored lines
// removed since the document was opened.
struct DocumentLines
{
    QList<DocumentLine> profiles;
    QList<DocumentLine> hardware;
    QList<int> deletedProfileIds;
    QList<int> deletedHardwareIds;

    // Removes the line and queues a stored one for deletion. True when the line had an id.
    bool removeProfile(int row);
    bool removeHardware(int row);
    // Puts a fresh product on a line; a stored line it replaces is queued for deletion.
    void replaceProfile(int row, const DocumentLine &line);
    void replaceHardware(int row, const DocumentLine &line);

    // What a save would write of the lines, to tell whether they were changed since:
    // the entry lines do not count, nor prices where a document does not store them.
    QVariantList savedState(bool withPrices) const;
};
