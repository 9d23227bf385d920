#include "Dialect.h"
#include "GbText.h"
#include "IniFile.h"
#include "Money.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestCommon : public QObject
{
    Q_OBJECT
private slots:
    void rounding_data();
    void rounding();
    void iniFile();
    void iniFileGb18030AndMissing();
    void likePatterns();
    void gbText();
};

void TestCommon::rounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("halfAway");
    QTest::addColumn<double>("halfEven");
    QTest::newRow("quotient") << 1000.0 / 3.0 << 333.3333 << 333.3333;
    QTest::newRow("tie up") << 0.00005 << 0.0001 << 0.0;
    QTest::newRow("tie to odd") << 0.00015 << 0.0002 << 0.0002;
    QTest::newRow("tie to even") << 2.00025 << 2.0003 << 2.0002;
    QTest::newRow("negative tie") << -2.00025 << -2.0003 << -2.0002;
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
    QCOMPARE(exact(Money::round(value)), exact(halfAway));
    QCOMPARE(exact(Money::roundHalfEven(value)), exact(halfEven));
}

void TestCommon::iniFile()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(u"conn.ini"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF; comment\r\n[Setting]\r\nAddress = srv\\SQL,1433 \r\nUSER=sa\r\npass=\"a b\"\r\n"
            "database=\r\naddress=second\r\n[other]\r\nuser=nobody\r\n");
    f.close();
    const IniFile ini(f.fileName());
    QCOMPARE(ini.status(), IniFile::Status::Ok);
    QCOMPARE(ini.value(u"setting"_s, u"ADDRESS"_s), u"srv\\SQL,1433"_s);
    QCOMPARE(ini.value(u"Setting"_s, u"user"_s), u"sa"_s);
    QCOMPARE(ini.value(u"Setting"_s, u"pass"_s), u"a b"_s);
    QCOMPARE(ini.value(u"Setting"_s, u"database"_s, u"x"_s), QString());
    QCOMPARE(ini.value(u"Setting"_s, u"nokey"_s, u"dflt"_s), u"dflt"_s);
    QCOMPARE(ini.value(u"Other"_s, u"user"_s), u"nobody"_s);
}

void TestCommon::iniFileGb18030AndMissing()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(u"conn.ini"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(GbText::encode(u"[Setting]\ndatabase=进销存\n"_s));
    f.close();
    QCOMPARE(IniFile(f.fileName()).value(u"Setting"_s, u"database"_s), u"进销存"_s);

    const IniFile missing(dir.filePath(u"none.ini"_s));
    QCOMPARE(missing.status(), IniFile::Status::Missing);
    QCOMPARE(missing.value(u"Setting"_s, u"database"_s), QString());
}

void TestCommon::likePatterns()
{
    QCOMPARE(Dialect::likeContains(u"50%_a\\b"_s), u"%50\\%\\_a\\\\b%"_s);
    QCOMPARE(Dialect::likeStartsWith(u"O'Neil"_s), u"O'Neil%"_s);
    QCOMPARE(Dialect::likeClause(u"dwmc"_s), u"dwmc LIKE ? ESCAPE '\\'"_s);
}

void TestCommon::gbText()
{
    const QString text = u"铝型材A1"_s;
    const QByteArray bytes = GbText::encode(text);
    QCOMPARE(bytes, QByteArray("\xC2\xC1\xD0\xCD\xB2\xC4" "A1"));
    QCOMPARE(GbText::decode(bytes), text);
    QCOMPARE(GbText::decode(QByteArray("\xC2")), u"\uFFFD"_s);
}

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
