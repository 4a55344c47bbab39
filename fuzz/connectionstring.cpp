// Connection strings: parsing "Key=Value;..." with quoted values, the look-ups,
// and the two ways a password is kept out of messages.

#include "connectionstring.h"
#include "fuzzinput.h"

namespace {

using FuzzInput::expect;

// Keys as the parser would see them, for the look-ups below.
QStringList keysOf(const QString &text)
{
    QStringList keys;
    for (const QString &part : text.split(u';')) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq > 0)
            keys << part.left(eq).trimmed();
    }
    return keys;
}

// Password values as the database drivers read the text: blanks around a key
// or an unquoted value do not count, and a value opened by a quote after any
// blanks runs to the same quote (a driver refuses one left open).
QStringList driverPasswords(const QString &text)
{
    QStringList out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        qsizetype j = eq + 1;
        while (j < text.size() && text[j].isSpace())
            ++j;
        QString value;
        if (j < text.size() && (text[j] == u'"' || text[j] == u'\'')) {
            // Inside, the quote written twice stands for itself.
            const QChar quote = text[j];
            qsizetype close = j + 1;
            for (;; close += 2) {
                close = text.indexOf(quote, close);
                if (close < 0 || close + 1 >= text.size() || text[close + 1] != quote)
                    break;
            }
            if (close < 0) {
                // A quote left open is refused by drivers: no password to keep.
                j = text.size();
            } else {
                value = text.mid(j + 1, close - j - 1).replace(QString(2, quote), QString(quote));
                j = close + 1;
                while (j < text.size() && text[j] != u';')
                    ++j;
            }
        } else {
            const qsizetype semi = text.indexOf(u';', j);
            const qsizetype end = semi < 0 ? text.size() : semi;
            value = text.mid(j, end - j).trimmed();
            j = end;
        }
        if (key == u"password" || key == u"pwd")
            out << value;
        i = j + 1;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString input = FuzzInput::text(data, size);
    // An optional second line is a driver's message to scrub.
    const QStringList p = FuzzInput::pieces(input, 2);
    const QString &text = p[0];
    const QString &driverMessage = p[1];

    const ConnectionString cs(text);
    expect(cs.text() == text, "text not kept as given");
    expect(cs.isEmpty() == text.isEmpty(), "emptiness differs");

    (void)cs.provider();
    for (const QString &key : keysOf(text)) {
        if (key.isEmpty())
            continue;
        (void)cs.has(key);
        (void)cs.value(key.toUpper());
    }
    for (const char *key : {"password", "PWD", "Data Source", "Provider", "User ID", "Initial Catalog"}) {
        const QString k = QString::fromLatin1(key);
        if (!cs.has(k))
            expect(cs.value(k).isEmpty(), "value of a missing key", k);
    }

    const QString password = cs.password();
    const QString redacted = cs.redacted();
    if (!password.isEmpty())
        expect(cs.has(QStringLiteral("password")) || cs.has(QStringLiteral("pwd")),
               "password without a password key");

    // A password (without '*', which the mask itself is made of) never survives scrubbing
    // as a value: the connection string or its redacted form, scrubbed and read again, hold
    // no password but the mask, and a message quoting it after "Password=" loses it. Other
    // words that merely contain its letters are left as they are.
    const bool checkable = !password.isEmpty() && !password.contains(u'*');
    if (checkable) {
        for (const QString &message : {text, redacted}) {
            const QString again = ConnectionString(cs.scrub(message)).password();
            expect(again != password, "password left in a scrubbed connection string", again);
        }
        const QString quoted = QStringLiteral("Password=") + ConnectionString::quoted(password);
        expect(!cs.scrub(driverMessage + u' ' + quoted).contains(quoted), "password left after Password=", quoted);
    }

    // A driver's message that quotes the password it was given loses it to scrubbing.
    for (const QString &secret : driverPasswords(text)) {
        // Blanks alone cannot be told from the message's own.
        if (secret.trimmed().isEmpty() || secret.contains(u'*'))
            continue;
        // Hidden where it stands as the value, and the words before it left as they are.
        const QString said = QStringLiteral("Login failed, password:");
        const QString scrubbed = cs.scrub(said + u' ' + secret);
        expect(scrubbed.startsWith(said), "words around a password changed", scrubbed);
        expect(!scrubbed.mid(said.size()).contains(secret.trimmed()),
               "password as the driver reads it left in a message", secret);
    }
    return 0;
}
