#include "connectionstring.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kMask = QStringLiteral("****");

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// The sign that closes a value opened by `open` in a message; null for none.
QChar closerOf(QChar open)
{
    switch (open.unicode()) {
    case u'"': return u'"';
    case u'\'': return u'\'';
    case u'`': return u'`';
    case u'{': return u'}';
    case u'(': return u')';
    case u'[': return u']';
    case 0x00AB: return QChar(0x00BB); // « »
    case 0x201C: return QChar(0x201D); // “ ”
    default: return {};
    }
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

// What may follow a whole value in a message.
bool endsValue(QChar c)
{
    return c.isSpace() || c == u';' || c == u',' || c == u')' || c == u']' || c == u'}' || isQuote(c)
        || c == QChar(0x00BB);
}

// A password that is more than a plain word: hidden even where it stands
// alone, since no message says it as a word of its own.
bool isDistinctive(const QString &secret)
{
    return secret.size() >= 4 && std::any_of(secret.begin(), secret.end(), [](QChar c) { return !c.isLetter(); });
}

// Where a value that begins at `at` in a message ends: a quoted one at its
// closing quote (doubled or backslashed quotes inside), a braced one at its
// brace, any other at ';' or a blank.
qsizetype valueEnd(const QString &m, qsizetype at)
{
    const qsizetype n = m.size();
    if (at >= n)
        return at;
    const QChar open = m[at];
    if (isQuote(open) || open == u'{') {
        const QChar close = open == u'{' ? QChar(u'}') : open;
        for (qsizetype i = at + 1; i < n; ++i) {
            if (m[i] == u'\\' && open != u'{') {
                ++i;
            } else if (m[i] == close) {
                if (i + 1 < n && m[i + 1] == close)
                    ++i;
                else
                    return i + 1;
            }
        }
        return n;
    }
    qsizetype i = at;
    while (i < n && m[i] != u';' && !m[i].isSpace())
        ++i;
    return i;
}

} // namespace

ConnectionString::ConnectionString(const QString &text) : m_text(text)
{
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const int eq = text.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed();
        int j = eq + 1;
        QString val;
        // Blanks before a quoted value belong to no value: the quotes still hold it together.
        int open = j;
        while (open < n && text[open].isSpace())
            ++open;
        if (open < n && isQuote(text[open])) {
            const QChar q = text[open];
            j = open + 1;
            bool closed = false;
            while (j < n) {
                if (text[j] != q) {
                    val += text[j++];
                } else if (j + 1 < n && text[j + 1] == q) {
                    val += q; // a quote written twice stands for itself
                    j += 2;
                } else {
                    closed = true;
                    ++j;
                    break;
                }
            }
            if (closed) {
                while (j < n && text[j] != u';')
                    ++j;
            } else {
                val = text.mid(open); // a quote left open: the rest as written
            }
        } else {
            const int semi = text.indexOf(u';', j);
            const int end = semi < 0 ? n : semi;
            val = text.mid(j, end - j);
            j = end;
        }
        if (!key.isEmpty())
            m_pairs.append({key, val});
        i = j + 1;
    }
}

QString ConnectionString::value(const QString &key) const
{
    for (const auto &p : m_pairs) {
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return p.second;
    }
    return {};
}

bool ConnectionString::has(const QString &key) const
{
    for (const auto &p : m_pairs) {
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool ConnectionString::isSecretKey(const QString &key)
{
    const QString k = key.trimmed().toLower();
    return k == u"password" || k == u"pwd";
}

QString ConnectionString::password() const
{
    for (const auto &p : m_pairs) {
        if (isSecretKey(p.first))
            return p.second;
    }
    return {};
}

QString ConnectionString::quoted(const QString &value)
{
    static const QRegularExpression special(QStringLiteral("[;\"'={}]|^\\s|\\s$"));
    if (!value.contains(special))
        return value;
    QString doubled = value;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

bool ConnectionString::isWholeValue(const QString &text, qsizetype from, qsizetype to)
{
    while (from > 0 && isBlank(text[from - 1]))
        --from;
    while (to < text.size() && isBlank(text[to]))
        ++to;
    return from > 0 && text[from - 1] == u'=' && (to == text.size() || text[to] == u';');
}

QString ConnectionString::redacted() const
{
    QStringList parts;
    for (const auto &p : m_pairs)
        parts << p.first + u'=' + (isSecretKey(p.first) ? kMask : quoted(p.second));
    return parts.join(u';');
}

QString ConnectionString::scrub(const QString &message) const
{
    // A text that is not well-formed (a lone surrogate) is read as its
    // well-formed form: a pattern never silently fails to match on it.
    const auto wellFormed = [](const QString &text) {
        if (text.isValidUtf16())
            return text;
        return QString::fromUtf8(text.toUtf8());
    };
    const QString m = wellFormed(message);
    const qsizetype n = m.size();
    // Drivers may drop the blanks around a value: the password with and without them.
    QStringList secrets;
    for (const auto &p : m_pairs) {
        if (!isSecretKey(p.first))
            continue;
        const QString value = wellFormed(p.second);
        for (const QString &s : {value, value.trimmed()}) {
            if (!s.isEmpty() && !secrets.contains(s))
                secrets << s;
        }
    }
    QList<QPair<qsizetype, qsizetype>> hidden;

    // Every value of a password key, whatever it is.
    static const QRegularExpression secretKey(QStringLiteral("(?:password|pwd)[ \\t]*[=:]"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (auto it = secretKey.globalMatch(m); it.hasNext();) {
        const qsizetype after = it.next().capturedEnd();
        qsizetype start = after;
        while (start < n && isBlank(m[start]))
            ++start;
        qsizetype end = valueEnd(m, start);
        for (const QString &s : std::as_const(secrets)) {
            for (const qsizetype at : {after, start}) {
                if (QStringView(m).mid(at).startsWith(s))
                    end = std::max(end, at + s.size());
            }
        }
        if (end > start)
            hidden.append({start, end});
    }

    // The password itself where it stands as a value, in quotes, or (when
    // distinctive) on its own.
    for (const QString &s : std::as_const(secrets)) {
        for (qsizetype at = m.indexOf(s); at >= 0; at = m.indexOf(s, at + 1)) {
            const qsizetype end = at + s.size();
            const QChar before = at > 0 ? m[at - 1] : QChar();
            const QChar after = end < n ? m[end] : QChar();
            const bool inQuotes = !before.isNull() && !closerOf(before).isNull() && after == closerOf(before);
            qsizetype lead = at;
            while (lead > 0 && isBlank(m[lead - 1]))
                --lead;
            const bool afterEquals = lead > 0 && m[lead - 1] == u'=' && (after.isNull() || endsValue(after));
            const bool alone = isDistinctive(s) && (before.isNull() || !isWordChar(before))
                && (after.isNull() || !isWordChar(after));
            if (inQuotes || afterEquals || alone)
                hidden.append({at, end});
        }
    }

    if (hidden.isEmpty())
        return message;
    std::sort(hidden.begin(), hidden.end());
    QString out;
    qsizetype done = 0;
    for (qsizetype i = 0; i < hidden.size();) {
        const qsizetype start = hidden[i].first;
        qsizetype end = hidden[i].second;
        for (++i; i < hidden.size() && hidden[i].first <= end; ++i)
            end = std::max(end, hidden[i].second);
        out += QStringView(m).mid(done, start - done);
        out += kMask;
        done = end;
    }
    out += QStringView(m).mid(done);
    return out;
}
