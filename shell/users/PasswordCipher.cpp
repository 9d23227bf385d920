/*
 * A reversible byte cipher for stored passwords. Text is turned into GB2312 bytes, and each byte
 * is chained with the previous output pair and one byte of the key. Decryption undoes each step
 * using the previous cipher pair. The key is the given one or, when that is empty, the default key
 * from the constructor.
 */
#include "PasswordCipher.h"

#include "GbText.h"

#include <QRandomGenerator>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Reads two hex digits at the position; any non-hex pair throws invalid_argument.
int hexPair(const QString &text, qsizetype at)
{
    bool ok = false;
    const int v = QStringView(text).mid(at, 2).toInt(&ok, 16);
    if (!ok)
        throw std::invalid_argument("not a cipher text");
    return v;
}

QString pairText(int v)
{
    // Two upper-case hex digits, zero-padded: 10 gives "0A".
    return u"%1"_s.arg(v, 2, 16, QChar(u'0')).toUpper();
}

} // namespace

PasswordCipher::PasswordCipher(const QString &defaultKey)
    : m_defaultKey(defaultKey)
{
}

QByteArray PasswordCipher::keyBytes(const QString &key) const
{
    const QByteArray bytes = GbText::encode(key.isEmpty() ? m_defaultKey : key);
    // Both the given key and the default are empty here, so there is nothing to chain with.
    if (bytes.isEmpty())
        throw std::invalid_argument("no cipher key configured");
    return bytes;
}

QString PasswordCipher::EncryptPassword(const QString &text, const QString &key) const
{
    // The seed is random, so the same password encrypts to different texts.
    return encryptBytes(GbText::encode(text), key, int(QRandomGenerator::system()->bounded(256)));
}

QString PasswordCipher::encryptBytes(const QByteArray &bytes, const QString &key, int seed) const
{
    const QByteArray k = keyBytes(key);
    int s = seed & 0xFF;
    QString result = pairText(s);
    qsizetype pos = 0;
    for (const char ch : bytes) {
        // Cycles through the key bytes 1..k.size(), then starts again at 1.
        pos = pos < k.size() ? pos + 1 : 1;
        const int c = static_cast<unsigned char>(ch);
        // Example: seed 0x10, byte 0x41, key byte 0x20 gives ((16+65)%255)^32 = 0x71, so the
        // output is "1071".
        s = ((s + c) % 255) ^ static_cast<unsigned char>(k[pos - 1]);
        result += pairText(s);
    }
    return result;
}

QString PasswordCipher::DecryptPassword(const QString &cipherText, const QString &key) const
{
    return GbText::decode(decryptBytes(cipherText, key));
}

QByteArray PasswordCipher::decryptBytes(const QString &cipherText, const QString &key) const
{
    const QByteArray k = keyBytes(key);
    int s = hexPair(cipherText, 0);
    QByteArray result;
    qsizetype pos = 0;
    for (qsizetype i = 2; i + 2 <= cipherText.size(); i += 2) {
        const int v = hexPair(cipherText, i);
        pos = pos < k.size() ? pos + 1 : 1;
        const int x = v ^ static_cast<unsigned char>(k[pos - 1]);
        // Reverses the chaining: for "1071", 0x71^0x20 = 81, which is above 16, giving 81−16 = 65
        // (0x41).
        result += char(x > s ? x - s : x - s + 255);
        // The next byte chains on the cipher pair just read, as encryption chained on its output.
        s = v;
    }
    return result;
}

bool PasswordCipher::isCipherText(const QString &text)
{
    if (text.size() < 2)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}
