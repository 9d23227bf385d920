#pragma once

#include "PasswordCipher.h"

#include <QString>

// How user passwords are stored and checked. New passwords are stored as Argon2id
// hashes; a password still in the old cipher form is checked through the cipher
// with the login key, so that the caller can store it again as a hash.
class UserPasswords
{
public:
    // NoKey: an old-form password, and the settings lack the cipher key it needs.
    enum class Verdict { Match, Mismatch, Unreadable, NoKey };

    // missingKey names the setting that neither conn.ini holds ("LoginKey" …), or is empty.
    UserPasswords(const QString &loginKey, const QString &defaultKey, const QString &missingKey = {});

    Verdict check(const QString &stored, const QString &typed) const;
    // The stored form of a new password.
    static QString store(const QString &password);
    static bool isHash(const QString &stored);
    // The longest text store() returns: the width upass needs.
    static int storedLength();

    const QString &missingKey() const { return m_missingKey; }
    // What the user is told when the old form cannot be checked for the missing key.
    QString noKeyText() const;

    const PasswordCipher &cipher() const { return m_cipher; }
    const QString &loginKey() const { return m_loginKey; }

private:
    QString m_loginKey;
    PasswordCipher m_cipher;
    QString m_missingKey;
};
