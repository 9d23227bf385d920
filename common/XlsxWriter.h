#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// One worksheet written as an .xlsx file. Cells are kept until save(), which writes
// the workbook under a temporary name and renames it, so a failed save leaves
// neither a half-written file nor a changed old one.
class XlsxWriter
{
public:
    explicit XlsxWriter(const QString &fileName);
    ~XlsxWriter();
    Q_DISABLE_COPY_MOVE(XlsxWriter)

    // Rows and columns count from 0.
    void writeText(int row, int column, const QString &text);
    void writeNumber(int row, int column, double value, const QString &numberFormat = {});
    // A real date cell shown with numberFormat (for example "yyyy-mm-dd").
    void writeDateTime(int row, int column, const QDateTime &value, const QString &numberFormat);

    // What was written differently from what was asked (a text cut to what a cell holds).
    QStringList warnings() const { return m_warnings; }

    // Returns an empty text on success, else why the file could not be written.
    QString save();

private:
    lxw_format *format(const QString &numberFormat);

    QString m_fileName;
    QString m_partName;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QHash<QString, lxw_format *> m_formats;
    QStringList m_warnings;
};
