/*
 * Runs Qt Test checks over the shared helpers, from stored date texts, value comparison and SQL
 * name checks to money rounding, number input, INI reading, LIKE patterns, GB text and the Excel
 * writer. Each slot ending in _data adds named columns and rows, and QtTest then calls the slot of
 * the same name once per row, where QFETCH pulls that row's values by column name and type. The
 * INI and Excel tests write into a QTemporaryDir, which removes its folder when it goes out of
 * scope, so runs leave no files behind. QTEST_GUILESS_MAIN runs the slots without a GUI
 * application.
 */
#include "Db.h"
#include "Dialect.h"
#include "GbText.h"
#include "IniFile.h"
#include "Money.h"
#include "NumberInput.h"
#include "RowChanges.h"
#include "XlsxSheet.h"
#include "XlsxWriter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;

// Each private slot is one test case, fed by its _data slot when it has one.
class TestCommon : public QObject
{
    Q_OBJECT
private slots:
    void rounding_data();
    void rounding();
    void storedDateTexts_data();
    void storedDateTexts();
    void sameStoredValue_data();
    void sameStoredValue();
    void sqlNames_data();
    void sqlNames();
    void numberInput_data();
    void numberInput();
    void iniFile();
    void iniFileGb18030AndMissing();
    void likePatterns();
    void gbText();
    void excelCellsAsAsked();
    void excelErrorLeavesTheOldFile_data();
    void excelErrorLeavesTheOldFile();
};

void TestCommon::storedDateTexts_data()
{
    // Columns must be added before rows, and each row streams its values in column order and type.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("bound form") << u"2024-03-05T10:20:30.456"_s << QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30, 456));
    QTest::newRow("no milliseconds") << u"2024-03-05T10:20:30"_s << QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30));
    QTest::newRow("midnight") << u"2024-03-05T00:00:00.000"_s << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    QTest::newRow("space") << u"2024-03-05 10:20:30"_s << QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30));
    QTest::newRow("date only") << u"2024-03-05"_s << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    // February 2024 has 29 days, so the whole text is unreadable and an invalid QDateTime is
    // expected.
    QTest::newRow("no such day") << u"2024-02-30T10:00:00.000"_s << QDateTime();
    // A time that cannot be read leaves the day.
    QTest::newRow("no such hour") << u"2024-03-05T25:00:00.000"_s << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
}

// The texts SQLite keeps read as the dates they were bound as.
void TestCommon::storedDateTexts()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime read = dbDateTime(text);
    // Validity is compared on its own so an unreadable text fails plainly, and values are compared
    // only when a date is expected.
    QCOMPARE(read.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(read, expected);
}

void TestCommon::sameStoredValue_data()
{
    QTest::addColumn<QString>("column");   // table.column
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<bool>("same");
    const QVariant null;
    // A QVariant holding a null QString, unlike the typeless null above; both must count as the
    // same as empty text.
    const QVariant nullText(QMetaType(QMetaType::QString));
    QTest::newRow("whole and double") << u"rkd_c.rksl"_s << QVariant(3) << QVariant(3.0) << true;
    // 1.23456 rounds to 1.2346 at four places, so the two match for this column; the next row
    // stays one unit of the fourth place apart.
    QTest::newRow("price at its four decimals") << u"rkd_c.dj"_s << QVariant(1.23456) << QVariant(1.2346) << true;
    QTest::newRow("price a unit apart") << u"rkd_c.dj"_s << QVariant(1.2345) << QVariant(1.2346) << false;
    // 10.005 has no exact double, yet the row expects it to meet 10.01 at two places.
    QTest::newRow("freight at its two decimals") << u"rkd_m.yf"_s << QVariant(10.005) << QVariant(10.01) << true;
    // As a double 0.1 + 0.2 is 0.30000000000000004, so a column compared without rounding keeps it
    // apart from 0.3.
    QTest::newRow("weight keeps every digit") << u"cpInfo.mz"_s << QVariant(0.1 + 0.2) << QVariant(0.3) << false;
    QTest::newRow("fraction in a whole column") << u"cpInfo.MaxSL"_s << QVariant(2.5) << QVariant(3) << false;
    QTest::newRow("no value and empty text") << u"rkd_c.bz"_s << null << QVariant(u""_s) << true;
    QTest::newRow("empty text and null text") << u"rkd_c.bz"_s << QVariant(u""_s) << nullText << true;
    // A null is not a zero, so clearing a number counts as a change.
    QTest::newRow("no value and 0") << u"rkd_c.dj"_s << null << QVariant(0.0) << false;
    QTest::newRow("number and its text") << u"rkd_c.dj"_s << QVariant(2.5) << QVariant(u"2.5"_s) << false;
    QTest::newRow("texts by case") << u"rkd_c.bz"_s << QVariant(u"a"_s) << QVariant(u"A"_s) << false;
    // A QDateTime must equal the text it is stored as, in the form storedDateTexts reads.
    QTest::newRow("time and its stored text") << u"rkd_m.rksj"_s << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 30)))
                                             << QVariant(u"2024-03-05T09:30:00.000"_s) << true;
    QTest::newRow("time a second apart") << u"rkd_m.rksj"_s << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 30)))
                                         << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 1))) << false;
    QTest::newRow("date and its stored text") << u"KeHuInfo.AccountDate"_s << QVariant(QDate(2024, 3, 5))
                                              << QVariant(u"2024-03-05"_s) << true;
}

// The one rule every merging save decides "changed" by, both ways round.
void TestCommon::sameStoredValue()
{
    QFETCH(QString, column);
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(bool, same);
    // section splits at the first dot, so "rkd_c.dj" gives table "rkd_c" and name "dj".
    const QString table = column.section(u'.', 0, 0);
    const QString name = column.section(u'.', 1);
    QCOMPARE(RowChanges::same(table, name, a, b), same);
    // Swapping the arguments must give the same answer for every row.
    QCOMPARE(RowChanges::same(table, name, b, a), same);
}

void TestCommon::sqlNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("table") << u"rkd_m"_s << true;
    QTest::newRow("column with capitals") << u"cjInfoId"_s << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("leading digit") << u"1abc"_s << false;
    // A text holding quotes must be refused, not escaped.
    QTest::newRow("quote") << u"rksj' or '1'='1"_s << false;
    QTest::newRow("space") << u"rksj desc"_s << false;
    QTest::newRow("qualified") << u"m.rksj"_s << false;
    QTest::newRow("comment") << u"rksj--"_s << false;
    QTest::newRow("not ASCII") << u"日期"_s << false;
}

// Only a plain name may be put into a statement's text.
void TestCommon::sqlNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    if (plain) {
        // A plain name comes back unchanged, alone or in a list that keeps its order.
        QCOMPARE(sqlName(name), name);
        // The leading :: reaches the free function, which the slot sqlNames of this class would
        // otherwise hide.
        QCOMPARE(::sqlNames({u"AutoID"_s, name}), QStringList({u"AutoID"_s, name}));
    } else {
        // Both calls throw DbError, and the list fails even though its other entry, AutoID, is
        // plain.
        QVERIFY_THROWS_EXCEPTION(DbError, sqlName(name));
        QVERIFY_THROWS_EXCEPTION(DbError, ::sqlNames({u"AutoID"_s, name}));
    }
}

void TestCommon::rounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("halfAway");
    QTest::addColumn<double>("halfEven");
    // Expected results are to four decimals, first with ties away from zero, then with ties to
    // even.
    QTest::newRow("quotient") << 1000.0 / 3.0 << 333.3333 << 333.3333;
    // 0.00005 is a tie at the fourth decimal: away from zero gives 0.0001, to even gives 0.
    QTest::newRow("tie up") << 0.00005 << 0.0001 << 0.0;
    QTest::newRow("tie to odd") << 0.00015 << 0.0002 << 0.0002;
    QTest::newRow("tie to even") << 2.00025 << 2.0003 << 2.0002;
    QTest::newRow("negative tie") << -2.00025 << -2.0003 << -2.0002;
    // 1.00005 has no exact double, yet both roundings treat it as the tie it reads as.
    QTest::newRow("inexact double") << 1.00005 << 1.0001 << 1.0;
    QTest::newRow("plain") << 12.3456789 << 12.3457 << 12.3457;
    QTest::newRow("large whole") << 60000.0 << 60000.0 << 60000.0;
    QTest::newRow("large tie") << 123456789.00005 << 123456789.0001 << 123456789.0;
    // Within a millionth of a tie, but not one.
    QTest::newRow("quotient just below a tie") << 959.1781 / 72.6807 << 13.1971 << 13.1971;
    QTest::newRow("quotient just above a tie") << 1500.7539 / 98.2307 << 15.2779 << 15.2779;
    QTest::newRow("tie at 1e10") << 12345678901.00005 << 12345678901.0001 << 12345678901.0;
    QTest::newRow("whole 1.5e10") << 15000000000.0 << 15000000000.0 << 15000000000.0;
    QTest::newRow("whole 3e11") << 300000000000.0 << 300000000000.0 << 300000000000.0;
    // At 1.4e10 a fourth decimal is still kept, so 14000000000.0001 comes back unchanged.
    QTest::newRow("last place at 1.4e10") << 14000000000.0001 << 14000000000.0001 << 14000000000.0001;
    QTest::newRow("whole 1e14") << 1e14 << 1e14 << 1e14;
    QTest::newRow("negative whole 1e14") << -1e14 << -1e14 << -1e14;
}

void TestCommon::rounding()
{
    QFETCH(double, value);
    QFETCH(double, halfAway);
    QFETCH(double, halfEven);
    // QCOMPARE lets doubles differ by a part in 10^12, which would hide a stray 0.0001 on
    // a large amount: compare the shortest texts that read back as each double.
    const auto exact = [](double d) { return QString::number(d, 'g', QLocale::FloatingPointShortest); };
    // Money::round is checked against the away-from-zero column and Money::roundHalfEven against
    // the ties-to-even one.
    QCOMPARE(exact(Money::round(value)), exact(halfAway));
    QCOMPARE(exact(Money::roundHalfEven(value)), exact(halfEven));
}

void TestCommon::numberInput_data()
{
    using Kind = NumberInput::Reading::Kind;
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("value");
    // Kinds are stored as int so the column holds a plain type and compares with int(r.kind).
    QTest::newRow("nan") << QVariant(u"nan"_s) << int(Kind::Invalid) << 0.0;
    QTest::newRow("NaN") << QVariant(u"NaN"_s) << int(Kind::Invalid) << 0.0;
    QTest::newRow("inf") << QVariant(u"inf"_s) << int(Kind::Invalid) << 0.0;
    QTest::newRow("-inf") << QVariant(u"-inf"_s) << int(Kind::Invalid) << 0.0;
    QTest::newRow("INF") << QVariant(u"INF"_s) << int(Kind::Invalid) << 0.0;
    // Texts past the accepted range are OutOfRange with value 0; 1e15 is among them though a
    // double holds it.
    QTest::newRow("1e309") << QVariant(u"1e309"_s) << int(Kind::OutOfRange) << 0.0;
    QTest::newRow("1e-400") << QVariant(u"1e-400"_s) << int(Kind::OutOfRange) << 0.0;
    QTest::newRow("1e15") << QVariant(u"1e15"_s) << int(Kind::OutOfRange) << 0.0;
    QTest::newRow("thousands") << QVariant(u"1,000"_s) << int(Kind::Invalid) << 0.0;
    QTest::newRow("unit") << QVariant(u"20元"_s) << int(Kind::Invalid) << 0.0;
    QTest::newRow("bare exponent") << QVariant(u"1e"_s) << int(Kind::Invalid) << 0.0;
    QTest::newRow("sign") << QVariant(u"-"_s) << int(Kind::Invalid) << 0.0;
    QTest::newRow("point") << QVariant(u"."_s) << int(Kind::Invalid) << 0.0;
    QTest::newRow("two points") << QVariant(u"1.2.3"_s) << int(Kind::Invalid) << 0.0;
    // Spaces around the number are dropped before reading.
    QTest::newRow("padded") << QVariant(u" 12 "_s) << int(Kind::Number) << 12.0;
    QTest::newRow("four decimals") << QVariant(u"0.0125"_s) << int(Kind::Number) << 0.0125;
    QTest::newRow("negative") << QVariant(u"-3.5"_s) << int(Kind::Number) << -3.5;
    QTest::newRow("leading point") << QVariant(u".5"_s) << int(Kind::Number) << 0.5;
    QTest::newRow("exponent") << QVariant(u"1.5e3"_s) << int(Kind::Number) << 1500.0;
    QTest::newRow("empty") << QVariant(u""_s) << int(Kind::Blank) << 0.0;
    QTest::newRow("blank") << QVariant(u"   "_s) << int(Kind::Blank) << 0.0;
    QTest::newRow("null") << QVariant() << int(Kind::Blank) << 0.0;
    // Values already held as doubles go through the same checks: NaN and infinities are Invalid,
    // 1e308 is OutOfRange.
    QTest::newRow("cell nan") << QVariant(std::nan("")) << int(Kind::Invalid) << 0.0;
    QTest::newRow("cell -inf") << QVariant(-HUGE_VAL) << int(Kind::Invalid) << 0.0;
    QTest::newRow("cell 1e308") << QVariant(1e308) << int(Kind::OutOfRange) << 0.0;
    QTest::newRow("cell number") << QVariant(2.5125) << int(Kind::Number) << 2.5125;
    QTest::newRow("cell int") << QVariant(7) << int(Kind::Number) << 7.0;
}

void TestCommon::numberInput()
{
    QFETCH(QVariant, input);
    QFETCH(int, kind);
    QFETCH(double, value);
    const NumberInput::Reading r = NumberInput::read(input);
    QCOMPARE(int(r.kind), kind);
    // For any kind but Number the value stays 0.
    QCOMPARE(r.value, value);
    // A refusal names the field and what it held; a blank takes the field's own value.
    QString message;
    // field gives a value for a number or a blank and nothing otherwise; the last argument is what
    // a blank yields.
    const std::optional<double> read = NumberInput::field(input, u"运费"_s, &message, 0.0);
    QCOMPARE(read.has_value(), r.isNumber() || r.isBlank());
    if (!read)
        QVERIFY2(message.startsWith(u"运费["_s), qPrintable(message));
    if (r.isBlank())
        QVERIFY(!NumberInput::field(input, u"运费"_s, &message, std::nullopt));
}

void TestCommon::iniFile()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(u"conn.ini"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file mixes CRLF line ends, a comment, keys in varied case, padding, a quoted value, an
    // empty value, a repeated key and a second section.
    f.write("\xEF\xBB\xBF; comment\r\n[Setting]\r\nAddress = srv\\SQL,1433 \r\nUSER=sa\r\npass=\"a b\"\r\n"
            "database=\r\naddress=second\r\n[other]\r\nuser=nobody\r\n");
    f.close();
    const IniFile ini(f.fileName());
    QCOMPARE(ini.status(), IniFile::Status::Ok);
    // Section and key names match without regard to case, the trailing space is trimmed, and the
    // first of the two address keys wins over "second".
    QCOMPARE(ini.value(u"setting"_s, u"ADDRESS"_s), u"srv\\SQL,1433"_s);
    QCOMPARE(ini.value(u"Setting"_s, u"user"_s), u"sa"_s);
    // The quotes around the value are removed.
    QCOMPARE(ini.value(u"Setting"_s, u"pass"_s), u"a b"_s);
    // A key with nothing after = gives an empty text, not the default x.
    QCOMPARE(ini.value(u"Setting"_s, u"database"_s, u"x"_s), QString());
    QCOMPARE(ini.value(u"Setting"_s, u"nokey"_s, u"dflt"_s), u"dflt"_s);
    QCOMPARE(ini.value(u"Other"_s, u"user"_s), u"nobody"_s);
}

void TestCommon::iniFileGb18030AndMissing()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(u"conn.ini"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file is written through GbText::encode, and IniFile must still read the Chinese value
    // back.
    f.write(GbText::encode(u"[Setting]\ndatabase=进销存\n"_s));
    f.close();
    QCOMPARE(IniFile(f.fileName()).value(u"Setting"_s, u"database"_s), u"进销存"_s);

    const IniFile missing(dir.filePath(u"none.ini"_s));
    // A missing file is reported through status rather than by throwing, and any value read from
    // it is empty.
    QCOMPARE(missing.status(), IniFile::Status::Missing);
    QCOMPARE(missing.value(u"Setting"_s, u"database"_s), QString());
}

void TestCommon::likePatterns()
{
    // %, _ and the backslash are each escaped with a backslash, then the text is wrapped in % on
    // both sides.
    QCOMPARE(Dialect::likeContains(u"50%_a\\b"_s), u"%50\\%\\_a\\\\b%"_s);
    // The quote is left as it is, since the pattern is bound to the ? that likeClause writes.
    QCOMPARE(Dialect::likeStartsWith(u"O'Neil"_s), u"O'Neil%"_s);
    QCOMPARE(Dialect::likeClause(u"dwmc"_s), u"dwmc LIKE ? ESCAPE '\\'"_s);
}

void TestCommon::gbText()
{
    const QString text = u"铝型材A1"_s;
    const QByteArray bytes = GbText::encode(text);
    // Each of the three Chinese characters takes two bytes and A1 stays one byte each, eight bytes
    // in all.
    QCOMPARE(bytes, QByteArray("\xC2\xC1\xD0\xCD\xB2\xC4" "A1"));
    QCOMPARE(GbText::decode(bytes), text);
    // A lone lead byte decodes to the replacement character U+FFFD rather than being dropped.
    QCOMPARE(GbText::decode(QByteArray("\xC2")), u"\uFFFD"_s);
}

void TestCommon::excelCellsAsAsked()
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"cells.xlsx"_s);
    // Rows and columns count from 0, so row 0 column 1 is read back as B1.
    XlsxWriter writer(fileName);
    writer.writeText(0, 0, u"铝材"_s);
    writer.writeNumber(0, 1, 1234.5678, u"#,##0.00"_s);
    // With an empty format a time at midnight gets yyyy-mm-dd and any other gets yyyy-mm-dd
    // hh:mm:ss, as C1 and D1 show.
    writer.writeDateTime(0, 2, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), {});
    writer.writeDateTime(0, 3, QDateTime(QDate(2024, 3, 6), QTime(18, 0)), {});
    writer.writeDateTime(0, 4, QDateTime(QDate(2024, 3, 6), QTime(18, 0)), u"yyyy年m月d日"_s);
    // 40000 characters exceed maxTextLength, so A2 is cut to that length and its warning names A2
    // and 40000.
    writer.writeText(1, 0, QString(40000, u'铝'));
    // The cut would fall between the two halves of a character outside the BMP.
    writer.writeText(1, 1, QString(XlsxWriter::maxTextLength - 1, u'a') + u"\U00020000tail"_s);
    // 1899-12-30 is Excel's serial day 0, so this date is written as text and draws a warning.
    writer.writeDateTime(1, 2, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), u"yyyy-mm-dd"_s);
    // An infinite number writes no cell, and D2 gets a warning instead.
    writer.writeNumber(1, 3, std::numeric_limits<double>::infinity());
    // An invalid time writes no cell, and with four warnings for A2 to D2 it adds no warning.
    writer.writeDateTime(1, 4, QDateTime(), u"yyyy-mm-dd"_s);
    // save returns an empty text on success and the error message otherwise.
    QCOMPARE(writer.save(), QString());

    const QHash<QString, XlsxCell> cells = readXlsxSheet(fileName);
    QCOMPARE(cells.value(u"A1"_s), (XlsxCell{true, u"铝材"_s, {}}));
    QCOMPARE(cells.value(u"B1"_s), (XlsxCell{false, u"1234.5678"_s, u"#,##0.00"_s}));
    // 2024-03-05 is serial day 45356; 18:00 on the next day adds 0.75 of a day, giving 45357.75.
    QCOMPARE(cells.value(u"C1"_s), (XlsxCell{false, u"45356"_s, u"yyyy-mm-dd"_s}));
    QCOMPARE(cells.value(u"D1"_s), (XlsxCell{false, u"45357.75"_s, u"yyyy-mm-dd hh:mm:ss"_s}));
    QCOMPARE(cells.value(u"E1"_s), (XlsxCell{false, u"45357.75"_s, u"yyyy年m月d日"_s}));
    QCOMPARE(cells.value(u"A2"_s), (XlsxCell{true, QString(XlsxWriter::maxTextLength, u'铝'), {}}));
    // The cut drops the split pair whole, so B2 ends one short of maxTextLength instead of keeping
    // half a character.
    QCOMPARE(cells.value(u"B2"_s), (XlsxCell{true, QString(XlsxWriter::maxTextLength - 1, u'a'), {}}));
    QCOMPARE(cells.value(u"C2"_s), (XlsxCell{true, u"1899-12-30"_s, {}}));
    QVERIFY(!cells.contains(u"D2"_s));
    QVERIFY(!cells.contains(u"E2"_s));

    const QStringList warnings = writer.warnings();
    QCOMPARE(warnings.size(), 4);
    for (int i = 0; i < warnings.size(); ++i)
        QVERIFY2(warnings.at(i).contains(u"ABCD"_s.mid(i, 1) + u"2"_s), qPrintable(warnings.at(i)));
    QVERIFY(warnings.at(0).contains(u"40000"_s));
}

void TestCommon::excelErrorLeavesTheOldFile_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("named");
    // named is what the error must mention; row 1 comes after row 2 was written, so cells must
    // arrive in row order.
    QTest::newRow("cell above the rows written") << 1 << 0 << true << u"A2"_s;
    // Row 1048576 counted from 0 is sheet row 1048577, one past the last row Excel allows.
    QTest::newRow("row past the end of a sheet") << 1048576 << 0 << true << u"A1048577"_s;
    QTest::newRow("negative column") << 3 << -1 << true << u"-1"_s;
    QTest::newRow("folder missing") << 3 << 0 << false << u"old.xlsx"_s;
}

void TestCommon::excelErrorLeavesTheOldFile()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, folderExists);
    QFETCH(QString, named);
    QTemporaryDir dir;
    // Without the folder the path points into a directory that is never made.
    const QString folder = folderExists ? dir.path() : dir.filePath(u"无此目录"_s);
    const QString fileName = folder + u"/old.xlsx"_s;
    QFile old(fileName);
    if (folderExists) {
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
    }

    XlsxWriter writer(fileName);
    writer.writeText(2, 0, u"first"_s);
    // The bad cell sits between two good ones, so the whole save fails even though later cells are
    // valid.
    writer.writeNumber(row, column, 1);
    writer.writeText(4, 0, u"after"_s);
    const QString error = writer.save();
    // The error names the target file as well as the cell, number or path at fault.
    QVERIFY(error.contains(u"old.xlsx"_s));
    QVERIFY2(error.contains(named), qPrintable(error));
    if (folderExists) {
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        // The old bytes stay as they were and no other file is left beside old.xlsx.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"old.xlsx"_s});
    } else {
        // A failed save must not create the missing folder.
        QVERIFY(!QFileInfo::exists(folder));
    }
}

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
