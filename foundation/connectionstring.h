#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A connection string of the form "Key=Value;Key=Value;...". Keys compare
// without regard to case; values are kept exactly as written. A value may
// be quoted with " or ' to hold any character: inside, the quote itself is
// written twice ("a;b""c" is a;b"c). The text itself never leaves the
// program: redacted() is what messages show.
class ConnectionString
{
public:
    ConnectionString() = default;
    explicit ConnectionString(const QString &text);

    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

    QString value(const QString &key) const;
    bool has(const QString &key) const;
    QString provider() const { return value(QStringLiteral("Provider")); }
    QString password() const;
    // Every pair as parsed, in order (values unquoted).
    const QList<QPair<QString, QString>> &pairs() const { return m_pairs; }

    // A value as it is written after "Key=" so that it parses back exactly:
    // as it is when nothing in it needs quoting, else in double quotes.
    static QString quoted(const QString &value);
    // Whether text[from, to) stands as a whole value: after "=" (blanks
    // between allowed) and before ";" or the end.
    static bool isWholeValue(const QString &text, qsizetype from, qsizetype to);

    // The text with every password value replaced by "****".
    QString redacted() const;
    // Hides the password (and any other secret) in a message: every value
    // of a password key ("Password=...", "pwd: ..."), and the password
    // itself where it stands as a value (after "=", in quotes) or, when it
    // is more than a plain word, on its own between blanks or signs. The
    // letters of other words are never touched, however short the password.
    QString scrub(const QString &message) const;

    static bool isSecretKey(const QString &key);

private:
    QString m_text;
    QList<QPair<QString, QString>> m_pairs;
};
