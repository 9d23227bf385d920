#pragma once

#include <QList>
#include <QString>

class DataTable;
class Db;

// A stock row whose quantity or actual weight the user changed in the stock list,
// with the values it was listed with.
struct StockCorrectionRow
{
    int kcid = 0;
    int number = 0;               // the row's 序号, to name it in a message
    double loadedQuantity = 0;
    double loadedWeight = 0;      // an empty weight is listed as 0
    double quantity = 0;
    double weight = 0;
};

// "更新" of the stock list: writes back only the rows the user changed.
namespace StockCorrection {

struct Changes
{
    QList<StockCorrectionRow> rows;
    QString refusal;              // a cell that is not a number; nothing is to be written then
};

// The rows of edited whose sl or zzl differ from the same row of loaded; rows without
// a stock-row id (grouped rows) are never among them.
Changes changedRows(const DataTable &loaded, const DataTable &edited);

// Writes the rows in one transaction, each only while it still holds the values it
// was listed with. Empty when written; else why nothing was (another workstation
// changed a row meanwhile). A row another workstation deleted throws VanishedRow;
// a failing database throws DbError; nothing is written then either.
QString write(Db &db, const QList<StockCorrectionRow> &rows);

} // namespace StockCorrection
