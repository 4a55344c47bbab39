#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A connection string of the form "Key=Value;Key=Value;...". Keys compare
// without regard to case; values are kept exactly as written (a value may
// be quoted with " or ' to hold a ';'). The text itself never leaves the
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

    // The text with every password value replaced by "****".
    QString redacted() const;
    // Removes the password (and any other secret) from a message.
    QString scrub(const QString &message) const;

private:
    static bool isSecretKey(const QString &key);

    QString m_text;
    QList<QPair<QString, QString>> m_pairs;
};
