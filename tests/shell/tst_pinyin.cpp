/*
 * Tests the pinyin initials of GB2312 level-one characters. pinyinLetter maps a two-byte GB code
 * to its letter, GetPinyinInitial gives the initial of a text's first character, and
 * GetPinyinInitials builds one letter per character within a byte budget. Each data function lists
 * rows that the slot of the same name fetches. letterTable checks each code through the table and
 * again through the character GbText decodes it to, so both paths must agree.
 */
#include "GbText.h"
#include "functionUnt.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The character whose GB code is the given one.
QString gbCharacter(int code)
{
    // The high byte goes first, so 0xB0A1 becomes the bytes B0 then A1.
    QByteArray bytes;
    bytes.append(char(code >> 8)).append(char(code & 0xFF));
    return GbText::decode(bytes);
}

} // namespace

// The pinyin initials proposed as customer mnemonic codes.
class TestPinyin : public QObject
{
    Q_OBJECT
private slots:
    void letterTable_data();
    void letterTable();
    void initialOfFirstCharacter_data();
    void initialOfFirstCharacter();
    void initialsOfText_data();
    void initialsOfText();
};

void TestPinyin::letterTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("letter");
    // Rows sit on each edge of a letter's range and just outside the whole table, so an off-by-one
    // in a range shows up as a wrong or missing letter.
    QTest::newRow("B0A0 below the table") << 0xB0A0 << QString();
    QTest::newRow("B0A1 first A") << 0xB0A1 << u"A"_s;
    QTest::newRow("B0C4 last A") << 0xB0C4 << u"A"_s;
    QTest::newRow("B0C5 first B") << 0xB0C5 << u"B"_s;
    QTest::newRow("BBF6 last H") << 0xBBF6 << u"H"_s;
    QTest::newRow("BBF7 first J, no I") << 0xBBF7 << u"J"_s;
    QTest::newRow("CDD9 last T") << 0xCDD9 << u"T"_s;
    QTest::newRow("CDDA first W, no U V") << 0xCDDA << u"W"_s;
    QTest::newRow("D4D1 first Z") << 0xD4D1 << u"Z"_s;
    QTest::newRow("D7F9 last Z") << 0xD7F9 << u"Z"_s;
    QTest::newRow("D7FA above the table") << 0xD7FA << QString();
    QTest::newRow("D8A1 level 2") << 0xD8A1 << QString();
    // In the range, but a second byte below A1 is a GBK character outside GB2312.
    QTest::newRow("C841 outside GB2312") << 0xC841 << QString();
    QTest::newRow("C178 outside GB2312") << 0xC178 << QString();
}

void TestPinyin::letterTable()
{
    QFETCH(int, code);
    QFETCH(QString, letter);
    // A null QChar means no letter and is compared as an empty string.
    const QChar c = pinyinLetter(code);
    QCOMPARE(c.isNull() ? QString() : QString(c), letter);
    // The same through a character of that code.
    const QString character = gbCharacter(code);
    // The round trip proves the decoded character really has that code before its initials are
    // checked. For 0xB0A1 both sides read B0A1.
    QCOMPARE(GbText::encode(character).toHex().toUpper(), QByteArray::number(code, 16).toUpper());
    // A one-character text with a budget of 20 must give the same letter as the table, or nothing.
    QCOMPARE(GetPinyinInitials(character, true, 20), letter);
}

void TestPinyin::initialOfFirstCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("upperCase");
    QTest::addColumn<QString>("initial");
    QTest::newRow("upper") << u"铝材"_s << true << u"L"_s;
    QTest::newRow("lower") << u"铝材"_s << false << u"l"_s;
    QTest::newRow("ascii letter stands for itself") << u"b型"_s << true << u"b"_s;
    QTest::newRow("digit") << u"7号"_s << false << u"7"_s;
    QTest::newRow("punctuation has none") << u"（华）"_s << true << QString();
    QTest::newRow("outside GB2312 has none") << u"華南"_s << true << QString();
    QTest::newRow("empty text") << QString() << true << QString();
}

void TestPinyin::initialOfFirstCharacter()
{
    QFETCH(QString, text);
    QFETCH(bool, upperCase);
    QFETCH(QString, initial);
    const QChar c = GetPinyinInitial(text, upperCase);
    QCOMPARE(c.isNull() ? QString() : QString(c), initial);
}

void TestPinyin::initialsOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("upperCase");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("initials");
    QTest::newRow("one capital per character") << u"华南铝材厂"_s << true << 20 << u"HNLCC"_s;
    QTest::newRow("lower case") << u"华南铝材厂"_s << false << 20 << u"hnlcc"_s;
    // Twelve characters but ten letters: at two bytes per letter, the budget of 20 is used up
    // after the tenth.
    QTest::newRow("ten characters fill 20 bytes")
        << u"安邦长达俄方港海家卡拉马"_s << true << 20 << u"ABCDEFGHJK"_s;
    // A Latin letter no longer shifts the characters behind it.
    QTest::newRow("latin and digits between") << u"A3型材b厂"_s << true << 20 << u"A3XCbC"_s;
    QTest::newRow("blank and punctuation add nothing") << u" 华南 (铝材) "_s << true << 20 << u"HNLC"_s;
    // ab uses 2 of the 4 bytes and H takes the other 2, so the last character no longer fits. With
    // a budget of 3, even that second-to-last character is left out.
    QTest::newRow("ascii counts one byte") << u"ab华南"_s << true << 4 << u"abH"_s;
    QTest::newRow("a character that does not fit is left out") << u"ab华南"_s << true << 3 << u"ab"_s;
    QTest::newRow("level 2 character has none") << u"华亍南"_s << true << 20 << u"HN"_s;
    QTest::newRow("characters outside GB2312 have none") << u"华華義\U00020000南"_s << true << 20 << u"HN"_s;
    QTest::newRow("empty") << QString() << true << 20 << QString();
}

void TestPinyin::initialsOfText()
{
    QFETCH(QString, text);
    QFETCH(bool, upperCase);
    QFETCH(int, maxLength);
    QFETCH(QString, initials);
    QCOMPARE(GetPinyinInitials(text, upperCase, maxLength), initials);
}

QTEST_GUILESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
