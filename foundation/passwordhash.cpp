#include "passwordhash.h"

#include <QByteArray>

#include <sodium.h>

namespace PasswordHash {

namespace {

bool ready()
{
    // sodium_init() may be called any number of times; it returns 1 once done.
    return sodium_init() >= 0;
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
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          cost.opsLimit, cost.memLimit)
        != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool verify(const QString &stored, const QString &password)
{
    if (!isHash(stored) || !ready())
        return false;
    const QByteArray text = stored.toUtf8();
    // libsodium reads the stored text as a NUL-terminated string of at most
    // crypto_pwhash_STRBYTES bytes; a longer one cannot be a hash it made.
    if (text.size() >= qsizetype(crypto_pwhash_STRBYTES) || text.contains('\0'))
        return false;
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(text.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size()))
        == 0;
}

bool isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

} // namespace PasswordHash
