#pragma once

#include <QList>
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
