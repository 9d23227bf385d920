#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

// Rows of named fields held in memory: the result of a query, or a table a window
// builds itself. It is what windows hand to the report templates and the Excel
// export, and what their grids show through a model.
class DataTable
{
public:
    DataTable() = default;
    explicit DataTable(const QStringList &fields);

    // Reads every remaining row of the query; the labels are the field names.
    static DataTable fromQuery(QSqlQuery &query);

    const QStringList &fields() const { return m_fields; }
    // The caption of each field, shown in grid titles and export headers.
    const QStringList &labels() const { return m_labels; }
    void setLabel(int column, const QString &label) { m_labels[column] = label; }

    // The column of a field name, compared without regard to case; -1 when absent.
    int columnOf(const QString &field) const;

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_fields.size()); }
    QVariant value(int row, int column) const { return m_rows.at(row).value(column); }
    QVariant value(int row, const QString &field) const;
    const QVariantList &row(int row) const { return m_rows.at(row); }
    void appendRow(const QVariantList &values);
    QList<QVariantList> &rows() { return m_rows; }
    const QList<QVariantList> &rows() const { return m_rows; }

private:
    QStringList m_fields;
    QStringList m_labels;
    QList<QVariantList> m_rows;
};

// One copy of each text a column of a long table repeats row after row (the names of
// warehouses, makers and products): a list of a year would otherwise hold every name
// once per row, and filling it would go mostly to making and keeping those copies.
// One for each column, since a column most often repeats the text of the row before.
class SharedTexts
{
public:
    // The text, or the copy of an equal one given before; an empty text as it is.
    QString operator()(const QString &text);
    // A text value as above; any other value, a null or an empty text, as it is.
    QVariant operator()(const QVariant &value);

private:
    QSet<QString> m_texts;
    QString m_last;
};
