#pragma once

#include <QList>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

// Rows of named fields held in memory: the result of a query, or a table a window
// builds itself. It is what windows hand to the report templates and the Excel
// export, and what their grids show through a model.
//
// Each column keeps its values by their type: numbers, flags and dates in a plain array,
// texts as indexes into one list of the table's distinct texts, so that a list of a
// year holds a few bytes a cell and each name once. A column whose values are of more
// than one type keeps them as they came. value() gives back what was put in, of the
// same type. Copies share the rows until one of them changes.
class DataTable
{
public:
    // What a column holds, for code that reads a whole column without a value per cell.
    enum class Kind {
        Empty,    // nothing but nulls so far
        Number,   // numbers of one numeric type (not flags): number()
        Text,     // texts: textIndex() and text()
        Other,    // flags, dates, or values of more than one type: value()
    };

    DataTable();
    explicit DataTable(const QStringList &fields);
    DataTable(const DataTable &other);
    DataTable(DataTable &&other) noexcept;
    DataTable &operator=(const DataTable &other);
    DataTable &operator=(DataTable &&other) noexcept;
    ~DataTable();

    // Reads every remaining row of the query; the labels are the field names.
    static DataTable fromQuery(QSqlQuery &query);

    const QStringList &fields() const { return m_fields; }
    // The caption of each field, shown in grid titles and export headers.
    const QStringList &labels() const { return m_labels; }
    void setLabel(int column, const QString &label) { m_labels[column] = label; }

    // The column of a field name, compared without regard to case; -1 when absent.
    int columnOf(const QString &field) const;

    int rowCount() const;
    int columnCount() const { return int(m_fields.size()); }
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &field) const;
    QVariantList row(int row) const;
    // Values beyond the last column are dropped; missing ones are null.
    void appendRow(const QVariantList &values);
    void setValue(int row, int column, const QVariant &value);
    void clearRows();
    // The rows given, in the order given, with the same fields and labels.
    DataTable rowsAt(const QList<int> &rows) const;
    // The columns given, in the order given, with their fields and labels.
    DataTable columnsAt(const QList<int> &columns) const;

    // Appends one row value by value, in the order of the columns, without a list of
    // them: table.addRow() << 1 << name << 2.5; columns left out are null.
    class RowWriter;
    RowWriter addRow();

    Kind kind(int column) const;
    bool isNull(int row, int column) const;
    // A cell of a Number column; 0 when null.
    double number(int row, int column) const;
    // A cell of a Text column as its index in the table's texts (equal texts, equal
    // indexes); -1 when null.
    int textIndex(int row, int column) const;
    const QString &text(int index) const;
    int textCount() const;

    friend bool operator==(const DataTable &a, const DataTable &b);

private:
    struct Data;
    struct Column;
    QStringList m_fields;
    QStringList m_labels;
    QSharedDataPointer<Data> d;
};

class DataTable::RowWriter
{
public:
    ~RowWriter();
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    RowWriter &operator<<(const QVariant &value);
    RowWriter &operator<<(const QString &text);
    RowWriter &operator<<(double number);
    RowWriter &operator<<(int number);
    RowWriter &operator<<(bool flag);
    // A null, as an invalid QVariant.
    RowWriter &skip();
    // The value of this column in an earlier row, without reading it again: for the
    // names of a product on each of its lines.
    RowWriter &copy(int fromRow);

private:
    friend class DataTable;
    explicit RowWriter(Data &data);
    // A number written as its word when the column keeps that type.
    template <typename T>
    RowWriter &number(int type, quint64 bits, T value);
    Data &m_data;
    int m_column = 0;
};
