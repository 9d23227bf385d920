#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The reversible cipher in which older databases keep user passwords: a random seed
// pair, then one chained pair of hex digits per byte of the GB2312 form of the text.
// Passwords are no longer stored this way; the cipher is kept to read the old form.
class PasswordCipher
{
public:
    // defaultKey takes the place of an empty key.
    explicit PasswordCipher(const QString &defaultKey);

    QString EncryptPassword(const QString &text, const QString &key) const;
    QString DecryptPassword(const QString &cipherText, const QString &key) const;

    // The byte-level forms, with the seed given, for checks that need exact bytes.
    QString encryptBytes(const QByteArray &bytes, const QString &key, int seed) const;
    QByteArray decryptBytes(const QString &cipherText, const QString &key) const;

    // True for a text of hex digit pairs, as the cipher writes it.
    static bool isCipherText(const QString &text);

private:
    QByteArray keyBytes(const QString &key) const;
    QString m_defaultKey;
};
