/*
 * Stores new passwords as libsodium Argon2id strings and checks a typed password against whichever
 * form is stored. check tries the hash form first, then the old cipher form, which needs the login
 * key and no missing key setting. The cipher and keys are fixed at construction.
 */
#include "UserPasswords.h"

#include "GbText.h"

#include <sodium.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

void ensureSodium()
{
    // Initialised once per process; the static makes this thread-safe, and a failed start makes
    // every later call throw as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

UserPasswords::UserPasswords(const QString &loginKey, const QString &defaultKey, const QString &missingKey)
    : m_loginKey(loginKey)
    , m_cipher(defaultKey)
    , m_missingKey(missingKey)
{
}

int UserPasswords::storedLength()
{
    // crypto_pwhash_STRBYTES counts the terminating NUL, which the stored text does not hold.
    return crypto_pwhash_STRBYTES - 1;
}

QString UserPasswords::noKeyText() const
{
    return u"conn.ini中缺少[Options]中的%1设置,无法核对以旧格式保存的密码!"_s.arg(m_missingKey);
}

bool UserPasswords::isHash(const QString &stored)
{
    return stored.startsWith(u"$argon2id$"_s);
}

QString UserPasswords::store(const QString &password)
{
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The hash string is plain ASCII, so Latin-1 reads it unchanged.
    return QString::fromLatin1(out);
}

UserPasswords::Verdict UserPasswords::check(const QString &stored, const QString &typed) const
{
    if (isHash(stored)) {
        ensureSodium();
        const QByteArray hash = stored.toLatin1();
        const QByteArray bytes = typed.toUtf8();
        return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) == 0
                   ? Verdict::Match
                   : Verdict::Mismatch;
    }
    // Neither a hash nor cipher text, so nothing here can check it.
    if (!PasswordCipher::isCipherText(stored))
        return Verdict::Unreadable;
    if (!m_missingKey.isEmpty())
        return Verdict::NoKey;
    try {
        // The old form is compared as bytes: the typed text is encoded with GbText and compared
        // with the decrypted bytes.
        return m_cipher.decryptBytes(stored, m_loginKey) == GbText::encode(typed) ? Verdict::Match
                                                                                   : Verdict::Mismatch;
    } catch (const std::invalid_argument &) {
        return Verdict::Unreadable;   // no key configured to read the old form
    }
}
