#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// One worksheet written as an .xlsx file. Rows go to a temporary file as they are
// finished, so memory stays flat however long the sheet; save() writes the workbook
// under a temporary name and renames it, so a failed save leaves neither a
// half-written file nor a changed old one.
class XlsxWriter
{
public:
    // The most characters a cell holds.
    static constexpr int maxTextLength = 32767;

    explicit XlsxWriter(const QString &fileName);
    ~XlsxWriter();
    Q_DISABLE_COPY_MOVE(XlsxWriter)

    // Rows and columns count from 0. Rows are written top to bottom: a cell may go
    // anywhere in the row last written or below it, and a cell above it is an error.
    // The first error stops the writing, and save() reports it.
    // A text longer than a cell holds is cut, with a warning.
    void writeText(int row, int column, const QString &text);
    // A value that is not finite leaves the cell empty, with a warning.
    void writeNumber(int row, int column, double value, const QString &numberFormat = {});
    // A real date cell shown with numberFormat (for example "yyyy-mm-dd"); without one,
    // as the date, with the time when it is not midnight. An invalid value leaves the
    // cell empty; a date Excel cannot hold (before 1900, after 9999) is written as
    // text, with a warning.
    void writeDateTime(int row, int column, const QDateTime &value, const QString &numberFormat);

    // What was written differently from what was asked (a text cut to what a cell holds).
    QStringList warnings() const { return m_warnings; }

    // Returns an empty text on success, else why the file could not be written.
    QString save();

private:
    bool canWrite(int row, int column);
    void check(int error, int row, int column);
    void discard();
    lxw_format *format(const QString &numberFormat);

    QString m_fileName;
    QString m_partName;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QHash<QString, lxw_format *> m_formats;
    QStringList m_warnings;
    QString m_error;
};
