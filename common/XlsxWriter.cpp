/*
 * Writes one worksheet through libxlsxwriter in constant-memory mode into fileName plus ".part".
 * Each write method first asks canWrite(), then hands the cell to the library and passes its
 * result to check(), which keeps only the first error. Once an error is kept, later writes do
 * nothing and save() returns it. A number format is made once per text and cached in m_formats.
 * save() closes the workbook, renames the part file over the target and clears the pointers, so
 * discard() in the destructor then does nothing.
 */
#include "XlsxWriter.h"

#include <QFile>

#include <cmath>
#include <cstdio>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace {

// Row and column count from 0: row 2, column 27 gives AB3.
QString cellName(int row, int column)
{
    char name[LXW_MAX_CELL_NAME_LENGTH];
    lxw_rowcol_to_cell(name, lxw_row_t(row), lxw_col_t(column));
    return QString::fromLatin1(name);
}

QString displayText(const QDateTime &value)
{
    return value.time() == QTime(0, 0) ? value.toString(u"yyyy-MM-dd"_s) : value.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

} // namespace

XlsxWriter::XlsxWriter(const QString &fileName)
    : m_fileName(fileName)
    , m_partName(fileName + u".part"_s)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    m_workbook = workbook_new_opt(QFile::encodeName(m_partName).constData(), &options);
    if (m_workbook)
        m_sheet = workbook_add_worksheet(m_workbook, nullptr);
    if (!m_sheet)
        m_error = u"无法创建Excel文件 %1"_s.arg(m_fileName);
}

XlsxWriter::~XlsxWriter()
{
    discard();
}

void XlsxWriter::discard()
{
    if (!m_workbook)
        return;
    // The library leaves the temporary file of the rows open when a workbook is freed
    // without being written.
    if (m_sheet && m_sheet->optimize_tmpfile) {
        std::fclose(m_sheet->optimize_tmpfile);
        m_sheet->optimize_tmpfile = nullptr;
    }
    lxw_workbook_free(m_workbook);
    m_workbook = nullptr;
    m_sheet = nullptr;
}

bool XlsxWriter::canWrite(int row, int column)
{
    if (!m_error.isEmpty())
        return false;
    // A negative row or column is recorded as an out-of-range error, which also stops every later
    // write.
    if (row < 0 || column < 0) {
        check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, row, column);
        return false;
    }
    return true;
}

void XlsxWriter::check(int error, int row, int column)
{
    if (error == LXW_NO_ERROR || !m_error.isEmpty())
        return;
    // Negative indices have no cell name, so they are shown as numbers, for example (-1, 3).
    const QString cell = row >= 0 && column >= 0 ? cellName(row, column) : u"(%1, %2)"_s.arg(row).arg(column);
    m_error = u"无法写入文件 %1: 单元格 %2: %3"_s.arg(m_fileName, cell,
                                                      QString::fromUtf8(lxw_strerror(lxw_error(error))));
}

void XlsxWriter::writeText(int row, int column, const QString &text)
{
    if (!canWrite(row, column))
        return;
    QString cut = text;
    if (text.size() > maxTextLength) {
        cut.truncate(maxTextLength);
        // Truncating may split a surrogate pair; dropping its high half keeps the text valid and
        // leaves 32766 units. The warning gives the original length.
        if (cut.back().isHighSurrogate())
            cut.chop(1);
        m_warnings << u"单元格 %1 的文字有 %2 个字符，超过一个单元格能容纳的 %3 个，已截断。"_s
                          .arg(cellName(row, column))
                          .arg(text.size())
                          .arg(maxTextLength);
    }
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), cut.toUtf8().constData(), nullptr),
          row, column);
}

void XlsxWriter::writeNumber(int row, int column, double value, const QString &numberFormat)
{
    if (!canWrite(row, column))
        return;
    // The library would write "NAN" or "INF", which no spreadsheet reads.
    if (!std::isfinite(value)) {
        m_warnings << u"单元格 %1 的数值无效（%2），未写入。"_s.arg(cellName(row, column), QString::number(value));
        return;
    }
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format(numberFormat)), row,
          column);
}

void XlsxWriter::writeDateTime(int row, int column, const QDateTime &value, const QString &numberFormat)
{
    if (!canWrite(row, column) || !value.isValid())
        return;
    const QDate d = value.date();
    const QTime t = value.time();
    if (d.year() < 1900 || d.year() > 9999) {
        m_warnings << u"单元格 %1 的日期 %2 不在Excel能表示的范围内，已写为文字。"_s.arg(cellName(row, column),
                                                                                      displayText(value));
        writeText(row, column, displayText(value));
        return;
    }
    // A date cell always gets a format: the caller's, or one chosen by whether the time is
    // midnight.
    const QString shownAs = !numberFormat.isEmpty() ? numberFormat
                            : t == QTime(0, 0)      ? u"yyyy-mm-dd"_s
                                                    : u"yyyy-mm-dd hh:mm:ss"_s;
    // Milliseconds join the seconds: 15 s and 250 ms become 15.25.
    lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &dt, format(shownAs)), row, column);
}

lxw_format *XlsxWriter::format(const QString &numberFormat)
{
    if (numberFormat.isEmpty() || !m_workbook)
        return nullptr;
    auto it = m_formats.constFind(numberFormat);
    if (it != m_formats.constEnd())
        return *it;
    // A format that cannot be made leaves this cell in the default format and records the error,
    // which stops the writing.
    lxw_format *f = workbook_add_format(m_workbook);
    if (!f) {
        if (m_error.isEmpty())
            m_error = u"无法写入文件 %1: %2"_s.arg(m_fileName, QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED)));
        return nullptr;
    }
    format_set_num_format(f, numberFormat.toUtf8().constData());
    m_formats.insert(numberFormat, f);
    return f;
}

QString XlsxWriter::save()
{
    if (!m_error.isEmpty()) {
        discard();
        return m_error;
    }
    if (!m_workbook)
        return u"无法创建Excel文件 %1"_s.arg(m_fileName);
    // Found out here rather than by the library, which leaves files open when it
    // cannot create the workbook's file.
    QFile part(m_partName);
    // Opening for writing creates or empties the part file. Only whether it can be opened matters,
    // so it is closed straight away.
    if (!part.open(QIODevice::WriteOnly)) {
        discard();
        return u"无法写入文件 %1: %2"_s.arg(m_fileName, part.errorString());
    }
    part.close();
    const lxw_error err = workbook_close(m_workbook);
    // With the pointers cleared after workbook_close, neither a later save() nor the destructor
    // touches the workbook again.
    m_workbook = nullptr;
    m_sheet = nullptr;
    if (err != LXW_NO_ERROR) {
        QFile::remove(m_partName);
        return u"无法写入文件 %1: %2"_s.arg(m_fileName, QString::fromUtf8(lxw_strerror(err)));
    }
    // The part file replaces the target only after it is complete; if the rename fails, the part
    // file is removed.
    if (std::rename(QFile::encodeName(m_partName).constData(), QFile::encodeName(m_fileName).constData()) != 0) {
        QFile::remove(m_partName);
        return u"无法写入文件 %1"_s.arg(m_fileName);
    }
    return {};
}
