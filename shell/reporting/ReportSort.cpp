/*
 * Sorts a report's master table by the text after "_按" in a template name. sortTextOf extracts
 * that text. sortTable parses comma-separated "column [ASC|DESC]" keys and checks every key before
 * touching the table. It then stable-sorts the row indices and replaces the table with the rows in
 * that order.
 */
#include "ReportSort.h"

#include "DataTable.h"
#include "DisplayFormat.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace ReportSort {

std::optional<QString> sortTextOf(const QString &templateName)
{
    const qsizetype underscore = templateName.indexOf(u'_');
    // Only the first underscore counts. Example: "单_按日期" gives "日期", while "单_日期" gives none.
    if (underscore < 0 || !QStringView(templateName).mid(underscore + 1).startsWith(u"按"))
        return std::nullopt;
    // Skips two characters: the "_" and the single UTF-16 unit of "按".
    return templateName.mid(underscore + 2);
}

namespace {

struct Key
{
    int column = -1;
    bool descending = false;
};

int compareValues(const QVariant &a, const QVariant &b, const QCollator &collator)
{
    // Nulls sort first. If only a is null, this gives 0 - 1 = -1, and two nulls compare as equal.
    if (a.isNull() || b.isNull())
        return int(b.isNull()) - int(a.isNull());
    // Numbers are compared by value only when both sides are numeric, so 9 comes before 10. A
    // number paired with a text falls through to the text comparison.
    if (DisplayFormat::isNumeric(a) && DisplayFormat::isNumeric(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // A QDate paired with a QDateTime is compared after both are converted to QDateTime.
    const bool dates = (a.typeId() == QMetaType::QDateTime || a.typeId() == QMetaType::QDate)
        && (b.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDate);
    if (dates) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return collator.compare(a.toString(), b.toString());
}

} // namespace

bool sortTable(DataTable &table, const QString &sortText)
{
    if (sortText.trimmed().isEmpty())
        return true;
    QList<Key> keys;
    for (const QString &item : sortText.split(u',')) {
        const QStringList words = item.simplified().split(u' ', Qt::SkipEmptyParts);
        // Example: "客户 desc, 日期" gives two keys, while "a b c" makes the whole sort fail.
        if (words.isEmpty() || words.size() > 2)
            return false;
        Key key;
        key.column = table.columnOf(words.at(0));
        // An unknown column name fails the whole sort, and the table is left unchanged.
        if (key.column < 0)
            return false;
        if (words.size() == 2) {
            if (words.at(1).compare(u"DESC"_s, Qt::CaseInsensitive) == 0)
                key.descending = true;
            else if (words.at(1).compare(u"ASC"_s, Qt::CaseInsensitive) != 0)
                return false;
        }
        keys << key;
    }
    // Names compare as the database compared them: without regard to case, Chinese
    // in pinyin order.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<int> rows(table.rowCount());
    std::iota(rows.begin(), rows.end(), 0);
    // The sort is stable, so rows with equal keys keep their order. Descending order flips only
    // the unequal cases, so a tie still falls through to the next key.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        for (const Key &key : keys) {
            const int order = compareValues(table.value(a, key.column), table.value(b, key.column), collator);
            if (order != 0)
                return key.descending ? order > 0 : order < 0;
        }
        return false;
    });
    // The table is replaced only after every key has parsed and the sort has finished.
    table = table.rowsAt(rows);
    return true;
}

} // namespace ReportSort
