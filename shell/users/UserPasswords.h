#pragma once

#include "PasswordCipher.h"

#include <QString>

// How user passwords are stored and checked. New passwords are stored as Argon2id
// hashes; a password still in the old cipher form is checked through the cipher
// with the login key, so that the caller can store it again as a hash.
class UserPasswords
{
public:
    enum class Verdict { Match, Mismatch, Unreadable };

    UserPasswords(const QString &loginKey, const QString &defaultKey);

    Verdict check(const QString &stored, const QString &typed) const;
    // The stored form of a new password.
    static QString store(const QString &password);
    static bool isHash(const QString &stored);

    const PasswordCipher &cipher() const { return m_cipher; }
    const QString &loginKey() const { return m_loginKey; }

private:
    QString m_loginKey;
    PasswordCipher m_cipher;
};
