#pragma once

#include <QList>
#include <QString>

#include <optional>

class Db;
struct ProductRow;

// A scrap stock row picked for a synthesis and the quantity of it used up.
struct ScrapRow
{
    int kcId = 0;
    int cpId = 0;
    int ckId = 0;
    QString ys;
    QString gg;
    QString xc;        // product code followed by the name
    QString dw;
    QString bh;
    double xccd = 0;
    double kcsl = 0;   // the stock when it was picked
    double sxsl = 0;   // used up
    double llmz = 0;
    double zl = 0;
    QString ck;
    QString cj;
};

// A product made in a synthesis: its bar length, quantity and warehouse.
struct TargetRow
{
    int cpId = 0;
    QString ys;
    QString dm;
    QString xc;
    QString dw;
    QString bh;
    double xccd = 6000;
    double hcsl = 0;
    double llmz = 0;
    double zl = 0;
    QString ck;        // warehouse name, empty until chosen
    QString cj;
};

// Turns scrap stock into new bars: each scrap row gives up its share of weight and
// value, and the bars made take in exactly that value on the stock rows of their
// product, warehouse and length, so the stock value does not change.
class MaterialSynthesis
{
public:
    explicit MaterialSynthesis(Db &db);

    // The stock row as the scrap list shows it; nothing when there is no such row.
    std::optional<ScrapRow> scrapRow(int kcId) const;
    TargetRow targetRow(const ProductRow &product) const;

    // Kilograms of a row: metre weight × quantity × bar length ÷ 1000.
    static double weight(double meterWeight, double quantity, double barLength);

    // Why the rows cannot be booked, checked against the stock shown when each scrap
    // row was picked (a row picked twice counts both uses); empty when they can.
    static QString check(const QList<ScrapRow> &scrap, const QList<TargetRow> &targets);

    // Books the synthesis in one transaction. The rows are locked first, in id order,
    // and the scrap rows are read again under the lock: the synthesis is refused
    // (returned text, nothing written) when one no longer holds what is used of it. A scrap row another workstation deleted throws
    // VanishedRow; a failing database throws DbError.
    QString run(const QList<ScrapRow> &scrap, const QList<TargetRow> &targets);

private:
    Db &m_db;
};
