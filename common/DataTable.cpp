#include "DataTable.h"

#include <QSqlQuery>
#include <QSqlRecord>

DataTable::DataTable(const QStringList &fields)
    : m_fields(fields)
    , m_labels(fields)
{
}

DataTable DataTable::fromQuery(QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    DataTable table(fields);
    while (query.next()) {
        QVariantList values;
        values.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            values << query.value(i);
        table.m_rows.append(values);
    }
    return table;
}

int DataTable::columnOf(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant DataTable::value(int row, const QString &field) const
{
    const int column = columnOf(field);
    return column < 0 ? QVariant() : m_rows.at(row).value(column);
}

void DataTable::appendRow(const QVariantList &values)
{
    m_rows.append(values);
}
