#pragma once

#include <QString>

#include <cstddef>

// Log-in passwords are kept as argon2id hash strings (libsodium's
// crypto_pwhash_str format, e.g. "$argon2id$v=19$m=65536,t=2,p=1$..."),
// never as the password itself. A hash string carries its own salt and
// cost, so verify() needs nothing but the stored text.
//
// A Persian or an Arabic keyboard types its own digits (۱۲۳, ١٢٣) where
// another types 123: every secret here is taken with its digits as ASCII
// digits, so that 1234 is one password however it was typed.
namespace PasswordHash {

struct Cost
{
    unsigned long long opsLimit;
    size_t memLimit;
};

// The cost for passwords typed at log-in (a fraction of a second).
Cost interactive();
// The cheapest cost libsodium accepts; for tests only.
Cost minimum();

// Hash of the UTF-8 bytes of `password` with its digits as ASCII digits,
// with a fresh random salt. Empty when hashing fails (a cost out of range,
// memory exhausted).
QString hash(const QString &password, const Cost &cost);

// How a typed password matched a stored hash.
enum class Match {
    None,
    Digits,  // with its digits as ASCII digits, as hash() makes every hash
    AsTyped, // only as typed: a hash made of Persian or Arabic-Indic digits
             // by an earlier version, which the same digits typed in
             // another form do not match; worth making again with hash()
};
// Whether `password` matches `stored`, and how. None for anything that is
// not a valid hash string, including a password kept as plain text.
Match check(const QString &stored, const QString &password);
// check() != Match::None.
bool verify(const QString &stored, const QString &password);

// Whether two secrets (an override password, a pass phrase, a code, a
// password an old database keeps as plain text) are the same, in a time
// that does not depend on where they first differ: both are hashed to
// digests of one length, compared with libsodium's constant-time compare.
// Digits of either text count as ASCII digits.
bool sameSecret(const QString &typed, const QString &secret);

// Whether `stored` looks like a hash string ("$argon2..."), as opposed to
// a password kept as plain text.
bool isHash(const QString &stored);

} // namespace PasswordHash
