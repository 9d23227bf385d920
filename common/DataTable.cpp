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

QString SharedTexts::operator()(const QString &text)
{
    if (text.isEmpty())
        return text;
    if (text != m_last)
        m_last = *m_texts.insert(text);
    return m_last;
}

QVariant SharedTexts::operator()(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString || value.isNull())
        return value;
    const QString &text = *static_cast<const QString *>(value.constData());
    return text.isEmpty() ? value : QVariant((*this)(text));
}
