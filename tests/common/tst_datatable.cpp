/*
 * Checks DataTable, which keeps each column by the type of its values. Every value must read back
 * with its own type and nullness, and kind() reports how a column is held. Rows arrive through
 * appendRow or the streaming addRow, and setValue edits cells. An edit that breaks a column's type
 * must not alter the other cells. Texts share one index across all columns, rowsAt and columnsAt
 * build new tables, and copies stay apart from their source.
 */
#include "DataTable.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtTest>

#include <limits>

using namespace Qt::StringLiterals;

// The table that holds each column by its type: values come back as they went in, of
// the same type, whatever way the column ends up kept.
class TestDataTable : public QObject
{
    Q_OBJECT
private slots:
    void valuesComeBackAsTheyWentIn_data();
    void valuesComeBackAsTheyWentIn();
    void equalTextsShareOneIndex();
    void writersAndEditsKeepTheTypes();
    void rowsAndColumnsPickedAndCopiesApart();
};

namespace {

// Each value, its type included, and null as null of its type.
void compareValues(const DataTable &table, int column, const QVariantList &values)
{
    // The row count is checked first because the loop reads only as many rows as were written.
    QCOMPARE(table.rowCount(), values.size());
    for (int r = 0; r < values.size(); ++r) {
        const QVariant read = table.value(r, column);
        const QVariant written = values.at(r);
        // All three checks are needed: QVariant's == compares numeric types as numbers, so an int
        // read back as a double would pass on == alone.
        QVERIFY2(read.typeId() == written.typeId() && read.isNull() == written.isNull() && read == written,
                 qPrintable(u"row %1: %2 read as %3"_s.arg(r).arg(written.toString(), read.toString())));
    }
}

} // namespace

void TestDataTable::valuesComeBackAsTheyWentIn_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<DataTable::Kind>("kind");
    // These are nulls of a given type, which is not the same as an invalid QVariant().
    const QVariant nullText = QVariant(QMetaType::fromType<QString>());
    const QVariant nullNumber = QVariant(QMetaType::fromType<double>());
    const QDateTime local(QDate(2024, 3, 5), QTime(10, 20, 30, 456));
    QTest::newRow("doubles and their nulls")
        << QVariantList{nullNumber, 1.25, -0.0, 17196.12, nullNumber, 1e300} << DataTable::Kind::Number;
    // The extremes, the smallest int and the largest 64-bit unsigned value, must come back exactly
    // and keep their own type.
    QTest::newRow("ints") << QVariantList{1, -2, std::numeric_limits<int>::min()} << DataTable::Kind::Number;
    QTest::newRow("long longs")
        << QVariantList{qlonglong(1) << 40, qlonglong(-3)} << DataTable::Kind::Number;
    QTest::newRow("unsigned 64 bits") << QVariantList{~qulonglong(0), qulonglong(7)} << DataTable::Kind::Number;
    QTest::newRow("floats") << QVariantList{1.1f, -2.5f} << DataTable::Kind::Number;
    // Booleans do not count as numbers, so this column is Other.
    QTest::newRow("flags") << QVariantList{true, false, QVariant()} << DataTable::Kind::Other;
    QTest::newRow("texts: null, empty, repeated")
        << QVariantList{nullText, u""_s, QString(), u"铝材"_s, u"铝材"_s, u"五金"_s} << DataTable::Kind::Text;
    // Invalid nulls before any text still leave the column as Text, and they read back as invalid.
    QTest::newRow("texts after invalid nulls")
        << QVariantList{QVariant(), QVariant(), u"一号库"_s, QVariant()} << DataTable::Kind::Text;
    QTest::newRow("days") << QVariantList{QDate(2024, 2, 29), QDate(), QDate(1, 1, 1)} << DataTable::Kind::Other;
    // The second value is 400 days (86400 × 400 seconds) before the first, and the last is
    // midnight of 1899-12-30.
    QTest::newRow("times in one zone") << QVariantList{local, local.addSecs(-86400 * 400), QDateTime(QDate(1899, 12, 30), QTime(0, 0))}
                                       << DataTable::Kind::Other;
    QTest::newRow("times of two zones")
        << QVariantList{local, local.toUTC(), local.toOffsetFromUtc(3600), QDateTime(), local.toTimeZone(QTimeZone("Asia/Shanghai"))}
        << DataTable::Kind::Other;
    // Mixed types, or nulls of two types, make a column Other, while null texts alone make it
    // Empty.
    QTest::newRow("numbers then texts") << QVariantList{1.5, 2.5, u"7.125"_s, QVariant()} << DataTable::Kind::Other;
    QTest::newRow("texts then numbers") << QVariantList{u"a"_s, u"a"_s, 3} << DataTable::Kind::Other;
    QTest::newRow("ints then doubles") << QVariantList{qlonglong(6000), 5999.5} << DataTable::Kind::Other;
    QTest::newRow("nulls of two types") << QVariantList{1.5, nullNumber, nullText} << DataTable::Kind::Other;
    QTest::newRow("nulls alone") << QVariantList{nullText, nullText} << DataTable::Kind::Empty;
    QTest::newRow("bytes") << QVariantList{QByteArray("ab"), QVariant()} << DataTable::Kind::Other;
}

void TestDataTable::valuesComeBackAsTheyWentIn()
{
    QFETCH(QVariantList, values);
    QFETCH(DataTable::Kind, kind);
    // Column 0 holds the row number so that each row has two cells; only column 1 is checked.
    DataTable table({u"n"_s, u"v"_s});
    for (qsizetype r = 0; r < values.size(); ++r)
        table.appendRow({int(r), values.at(r)});
    compareValues(table, 1, values);
    QCOMPARE(table.kind(1), kind);
    for (int r = 0; r < values.size(); ++r)
        QCOMPARE(table.isNull(r, 1), values.at(r).isNull());
    // In a Number column, number() gives each value as a double, and 0.0 for a null.
    if (kind == DataTable::Kind::Number) {
        for (int r = 0; r < values.size(); ++r)
            QCOMPARE(table.number(r, 1), values.at(r).isNull() ? 0.0 : values.at(r).toDouble());
    }
    QCOMPARE(table.row(1), (QVariantList{1, values.at(1)}));
}

void TestDataTable::equalTextsShareOneIndex()
{
    DataTable table({u"gys"_s, u"ck"_s, u"pp"_s});
    table.appendRow({u"华南铝材"_s, u"一号库"_s, u"华南铝材"_s});
    table.appendRow({u"华东五金"_s, u"一号库"_s, QVariant()});
    table.appendRow({u"华南铝材"_s, u""_s, u"华东五金"_s});
    // An equal text gets the same index in any column, here column 0 and column 2.
    QCOMPARE(table.textIndex(0, 0), table.textIndex(0, 2));
    QCOMPARE(table.textIndex(1, 0), table.textIndex(2, 2));
    QCOMPARE(table.textIndex(0, 1), table.textIndex(1, 1));
    QVERIFY(table.textIndex(0, 0) != table.textIndex(1, 0));
    QCOMPARE(table.textIndex(1, 2), -1);
    // The empty text is a text of its own, with an index that reads back as "", unlike the null
    // cell of row 1, whose index is -1.
    QCOMPARE(table.text(table.textIndex(2, 1)), u""_s);
    QCOMPARE(table.text(table.textIndex(1, 0)), u"华东五金"_s);
    QCOMPARE(table.textCount(), 5);   // the null text and four others
}

// The writer's typed values, edits that keep or change a column's type, and rows that
// leave columns out.
void TestDataTable::writersAndEditsKeepTheTypes()
{
    DataTable table({u"xh"_s, u"rq"_s, u"je"_s, u"isth"_s, u"bz"_s});
    // addRow() takes values in column order through <<, and each keeps its type, so the date-like
    // strings stay strings.
    table.addRow() << 1 << u"2024-03-05"_s << 12.5 << false << QVariant(QMetaType::fromType<QString>());
    table.addRow() << 2 << u"2024-03-05 08:00:00"_s << -3.0 << true;
    // Columns left out read back as an invalid QVariant().
    table.addRow() << 3;
    // A value beyond the last column does not stop the row from being added.
    table.addRow() << 4 << QString() << 1.0 << false << u"x"_s << u"beyond the last column"_s;
    QCOMPARE(table.rowCount(), 4);
    compareValues(table, 0, {1, 2, 3, 4});
    compareValues(table, 1, {u"2024-03-05"_s, u"2024-03-05 08:00:00"_s, QVariant(), QString()});
    compareValues(table, 2, {12.5, -3.0, QVariant(), 1.0});
    compareValues(table, 3, {false, true, QVariant(), false});
    QCOMPARE(table.kind(2), DataTable::Kind::Number);
    QCOMPARE(table.kind(4), DataTable::Kind::Other);   // nulls of two types

    // Numbers, and a null, written into a Number column keep it Number.
    table.setValue(0, 2, 99.25);
    table.setValue(2, 2, 7.0);
    table.setValue(3, 2, QVariant());
    QCOMPARE(table.kind(2), DataTable::Kind::Number);
    compareValues(table, 2, {99.25, -3.0, 7.0, QVariant()});
    // A text in a Number column turns it Other, and the numbers around it keep their type.
    table.setValue(1, 2, u"改"_s);
    QCOMPARE(table.kind(2), DataTable::Kind::Other);
    compareValues(table, 2, {99.25, u"改"_s, 7.0, QVariant()});
    const QDateTime when(QDate(2024, 3, 6), QTime(18, 0));
    // Date-times replace the texts of column 1, and row 2 becomes an invalid null.
    for (int r = 0; r < table.rowCount(); ++r)
        table.setValue(r, 1, r == 2 ? QVariant() : QVariant(when.addDays(r)));
    compareValues(table, 1, {when, when.addDays(1), QVariant(), when.addDays(3)});

    // After clearRows the table takes new rows, and column 1, which held date-times, reads 1.5
    // back as a number.
    table.clearRows();
    QCOMPARE(table.rowCount(), 0);
    table.appendRow({5, 1.5});
    compareValues(table, 1, {1.5});
}

void TestDataTable::rowsAndColumnsPickedAndCopiesApart()
{
    DataTable table({u"ck"_s, u"sl"_s, u"rq"_s});
    // Labels start as the field names, and only column 1 gets a label of its own.
    table.setLabel(1, u"数量"_s);
    const QDate day(2024, 3, 5);
    for (int r = 0; r < 200; ++r)
        table.addRow() << (r % 3 ? QVariant(u"库%1"_s.arg(r % 5)) : QVariant()) << r * 0.5 << day.addDays(r);
    // Rows come in the order given, and the repeated index 3 copies that row twice.
    const DataTable picked = table.rowsAt({150, 3, 3, 0});
    QCOMPARE(picked.labels(), table.labels());
    for (int c = 0; c < 3; ++c)
        compareValues(picked, c, {table.value(150, c), table.value(3, c), table.value(3, c), table.value(0, c)});
    // Picking columns reorders fields and labels together, so row 199 of column 0 is the day 199
    // days after the first.
    const DataTable columns = table.columnsAt({2, 1});
    QCOMPARE(columns.fields(), (QStringList{u"rq"_s, u"sl"_s}));
    QCOMPARE(columns.labels(), (QStringList{u"rq"_s, u"数量"_s}));
    QCOMPARE(columns.value(199, 0), QVariant(day.addDays(199)));

    // Changing a copy through setValue and appendRow leaves the source as it was. == then tells
    // them apart, and assigning again makes them equal.
    DataTable copy = table;
    copy.setValue(0, 1, -1.0);
    copy.appendRow({u"新"_s});
    // Row 0 of column 1 still holds 0 * 0.5 = 0.0.
    QCOMPARE(table.value(0, 1), QVariant(0.0));
    QCOMPARE(table.rowCount(), 200);
    QVERIFY(!(copy == table));
    copy = table;
    QVERIFY(copy == table);
}

QTEST_GUILESS_MAIN(TestDataTable)
#include "tst_datatable.moc"
