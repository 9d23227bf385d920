/*
 * Tests PasswordCipher and UserPasswords. PasswordCipher is a seeded, keyed byte cipher that
 * writes hexadecimal text. UserPasswords judges a typed password against a stored value, which is
 * either a new hash or old cipher text. Round trips, fixed answers for given seeds, key cycling
 * and the tolerant decoder are checked separately. The last test ties the cipher to the
 * stored-password verdicts.
 */
#include "GbText.h"
#include "PasswordCipher.h"
#include "UserPasswords.h"

#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

// The old password cipher and the checks of stored passwords.
class TestCipher : public QObject
{
    Q_OBJECT
private slots:
    void cipherTextForm_data();
    void cipherTextForm();
    void knownAnswers_data();
    void knownAnswers();
    void knownPairsAndDefaultKey();
    void everySeedAndByteWrapsBack();
    void keyIsUsedCyclically();
    void decryptAcceptsLowerCaseAndIgnoresOddTail();
    void storedPasswordChecks();
};

void TestCipher::cipherTextForm_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("bytes");
    // Byte counts are of the GB encoding, where a Chinese character takes two bytes and an ASCII
    // one. So "经理密码" gives 8 bytes, and "a铝b材c" gives 7, more than the six letters of the key.
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("digits") << u"647"_s << 3;
    QTest::newRow("chinese") << u"经理密码"_s << 8;
    QTest::newRow("mixed, longer than the key") << u"a铝b材c"_s << 7;
}

void TestCipher::cipherTextForm()
{
    QFETCH(QString, password);
    QFETCH(int, bytes);
    const PasswordCipher cipher(u"vastor"_s);
    QSet<QString> texts;
    for (int i = 0; i < 6; ++i) {
        const QString text = cipher.EncryptPassword(password, u"qe"_s);
        // The text is two hex digits of seed followed by two per byte, all in upper case.
        QCOMPARE(text.size(), 2 + 2 * bytes);
        QVERIFY(!text.contains(QRegularExpression(u"[^0-9A-F]"_s)));
        QCOMPARE(cipher.DecryptPassword(text, u"qe"_s), password);
        texts.insert(text);
    }
    // Each call draws a new seed: six calls give more than one text.
    QVERIFY(texts.size() > 1);
}

void TestCipher::knownAnswers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("seed");
    QTest::addColumn<QString>("cipherText");
    QTest::newRow("digits") << QByteArray("647") << 0x5A << u"5AE173DB"_s;
    QTest::newRow("bytes that wrap") << QByteArray("\xFE\xFE\x01\xC8") << 0xFE << u"FE8CEE9E02"_s;
    QTest::newRow("chinese and digits") << GbText::encode(u"经理123"_s) << 200 << u"C8F6C1F384C493B7"_s;
}

void TestCipher::knownAnswers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, seed);
    QFETCH(QString, cipherText);
    const PasswordCipher cipher(u"vastor"_s);
    // The seed is passed in here, so the text is fixed, and decrypting it must give back the same
    // bytes.
    QCOMPARE(cipher.encryptBytes(bytes, u"qe"_s, seed), cipherText);
    QCOMPARE(cipher.decryptBytes(cipherText, u"qe"_s), bytes);
}

void TestCipher::knownPairsAndDefaultKey()
{
    const PasswordCipher cipher(u"vastor"_s);
    // Seed 0x10, 'a' (0x61): ((16 + 97) mod 255) xor 'q' (0x71) = 0.
    QCOMPARE(cipher.encryptBytes("a", u"qe"_s, 0x10), u"1000"_s);
    QCOMPARE(cipher.decryptBytes(u"1000"_s, u"qe"_s), QByteArray("a"));
    // An empty key at the call falls back to the key given to the constructor.
    QCOMPARE(cipher.encryptBytes("abc", QString(), 7), cipher.encryptBytes("abc", u"vastor"_s, 7));
    // Two hex digits are a seed with no bytes after it, so the password is empty.
    QCOMPARE(cipher.DecryptPassword(u"5A"_s, u"qe"_s), QString());
    // With no key at either place, encryption throws instead of running without a key.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PasswordCipher(QString()).EncryptPassword(u"x"_s, QString()));
}

void TestCipher::everySeedAndByteWrapsBack()
{
    const PasswordCipher cipher(u"vastor"_s);
    for (int seed = 0; seed <= 255; ++seed) {
        for (int byte = 1; byte <= 254; ++byte) {
            const QByteArray one(1, char(byte));
            // Each of the 256 seeds is round-tripped with each byte from 1 to 254. The first
            // failure names its seed and byte.
            if (cipher.decryptBytes(cipher.encryptBytes(one, u"qe"_s, seed), u"qe"_s) != one)
                QFAIL(qPrintable(u"seed %1 byte %2"_s.arg(seed).arg(byte)));
        }
    }
}

void TestCipher::keyIsUsedCyclically()
{
    const PasswordCipher cipher(u"vastor"_s);
    const QByteArray bytes("abcdefg");
    const QString text = cipher.encryptBytes(bytes, u"qe"_s, 99);
    // A key whose second letter is wrong spoils exactly the 2nd, 4th and 6th bytes.
    const QByteArray wrong = cipher.decryptBytes(text, u"qX"_s);
    // With the two-letter key, byte i uses letter i mod 2, so only the even indexes still decrypt
    // correctly.
    for (int i = 0; i < bytes.size(); ++i)
        QCOMPARE(wrong[i] == bytes[i], i % 2 == 0);
}

void TestCipher::decryptAcceptsLowerCaseAndIgnoresOddTail()
{
    const PasswordCipher cipher(u"vastor"_s);
    const QString text = cipher.encryptBytes("pw", u"qe"_s, 200);
    QCOMPARE(cipher.decryptBytes(text.toLower(), u"qe"_s), QByteArray("pw"));
    // A lone hex digit after the last full pair is dropped.
    QCOMPARE(cipher.decryptBytes(text + u"F"_s, u"qe"_s), QByteArray("pw"));
}

void TestCipher::storedPasswordChecks()
{
    const UserPasswords passwords(u"qe"_s, u"vastor"_s);
    using V = UserPasswords::Verdict;
    const QString hash = UserPasswords::store(u"秘密pw"_s);
    QVERIFY(UserPasswords::isHash(hash));
    QCOMPARE(passwords.check(hash, u"秘密pw"_s), V::Match);
    // The comparison is case-sensitive, for hashes as for old cipher text.
    QCOMPARE(passwords.check(hash, u"秘密PW"_s), V::Mismatch);

    const QString old = passwords.cipher().EncryptPassword(u"秘密pw"_s, u"qe"_s);
    QCOMPARE(passwords.check(old, u"秘密pw"_s), V::Match);
    QCOMPARE(passwords.check(old, u"秘密pW"_s), V::Mismatch);
    // The cipher text of an empty password matches an empty typed password.
    QCOMPARE(passwords.check(passwords.cipher().EncryptPassword(QString(), u"qe"_s), QString()), V::Match);

    // An empty stored value, text that is not hex, and old cipher text checked without keys are
    // all Unreadable rather than Mismatch.
    QCOMPARE(passwords.check(QString(), QString()), V::Unreadable);
    QCOMPARE(passwords.check(u"12G4"_s, u"x"_s), V::Unreadable);
    QCOMPARE(UserPasswords(QString(), QString()).check(old, u"秘密pw"_s), V::Unreadable);
}

QTEST_GUILESS_MAIN(TestCipher)
#include "tst_cipher.moc"
