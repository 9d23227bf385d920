#include "XlsxWriter.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

XlsxWriter::XlsxWriter(const QString &fileName)
    : m_fileName(fileName)
    , m_partName(fileName + u".part"_s)
{
    m_workbook = workbook_new(QFile::encodeName(m_partName).constData());
    if (m_workbook)
        m_sheet = workbook_add_worksheet(m_workbook, nullptr);
}

XlsxWriter::~XlsxWriter()
{
    if (m_workbook) {
        workbook_close(m_workbook);
        QFile::remove(m_partName);
    }
}

void XlsxWriter::writeText(int row, int column, const QString &text)
{
    if (m_sheet)
        worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(), nullptr);
}

void XlsxWriter::writeNumber(int row, int column, double value, const QString &numberFormat)
{
    if (m_sheet)
        worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format(numberFormat));
}

void XlsxWriter::writeDateTime(int row, int column, const QDateTime &value, const QString &numberFormat)
{
    if (!m_sheet)
        return;
    const QDate d = value.date();
    const QTime t = value.time();
    lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &dt, format(numberFormat));
}

lxw_format *XlsxWriter::format(const QString &numberFormat)
{
    if (numberFormat.isEmpty() || !m_workbook)
        return nullptr;
    auto it = m_formats.constFind(numberFormat);
    if (it != m_formats.constEnd())
        return *it;
    lxw_format *f = workbook_add_format(m_workbook);
    format_set_num_format(f, numberFormat.toUtf8().constData());
    m_formats.insert(numberFormat, f);
    return f;
}

QString XlsxWriter::save()
{
    if (!m_workbook)
        return u"无法创建Excel文件"_s;
    const lxw_error err = workbook_close(m_workbook);
    m_workbook = nullptr;
    m_sheet = nullptr;
    if (err != LXW_NO_ERROR) {
        QFile::remove(m_partName);
        return u"无法写入文件 %1: %2"_s.arg(m_fileName, QString::fromUtf8(lxw_strerror(err)));
    }
    if (std::rename(QFile::encodeName(m_partName).constData(), QFile::encodeName(m_fileName).constData()) != 0) {
        QFile::remove(m_partName);
        return u"无法写入文件 %1"_s.arg(m_fileName);
    }
    return {};
}
