#include "passwordhash.h"

#include "dateentry.h"

#include <QByteArray>

#include <sodium.h>

namespace PasswordHash {

namespace {

bool ready()
{
    // sodium_init() may be called any number of times; it returns 1 once done.
    return sodium_init() >= 0;
}

// Whether libsodium's hash string `text` is the hash of `password`'s UTF-8 bytes.
bool verifyBytes(const QByteArray &text, const QString &password)
{
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(text.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size()))
        == 0;
}

} // namespace

Cost interactive()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

Cost minimum()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

QString hash(const QString &password, const Cost &cost)
{
    if (!ready())
        return QString();
    const QByteArray bytes = asciiDigits(password).toUtf8();
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          cost.opsLimit, cost.memLimit)
        != 0)
        return QString();
    return QString::fromLatin1(out);
}

Match check(const QString &stored, const QString &password)
{
    if (!isHash(stored) || !ready())
        return Match::None;
    const QByteArray text = stored.toUtf8();
    // libsodium reads the stored text as a NUL-terminated string of at most
    // crypto_pwhash_STRBYTES bytes; a longer one cannot be a hash it made.
    if (text.size() >= qsizetype(crypto_pwhash_STRBYTES) || text.contains('\0'))
        return Match::None;
    const QString digits = asciiDigits(password);
    if (verifyBytes(text, digits))
        return Match::Digits;
    // Hashes made before digits were read alike hold the digits as typed.
    if (digits != password && verifyBytes(text, password))
        return Match::AsTyped;
    return Match::None;
}

bool verify(const QString &stored, const QString &password)
{
    return check(stored, password) != Match::None;
}

bool isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool sameSecret(const QString &typed, const QString &secret)
{
    if (sodium_init() < 0)
        return false;
    const QByteArray a = asciiDigits(typed).toUtf8();
    const QByteArray b = asciiDigits(secret).toUtf8();
    unsigned char da[crypto_generichash_BYTES];
    unsigned char db[crypto_generichash_BYTES];
    crypto_generichash(da, sizeof da, reinterpret_cast<const unsigned char *>(a.constData()), size_t(a.size()), nullptr, 0);
    crypto_generichash(db, sizeof db, reinterpret_cast<const unsigned char *>(b.constData()), size_t(b.size()), nullptr, 0);
    return sodium_memcmp(da, db, sizeof da) == 0;
}

} // namespace PasswordHash
