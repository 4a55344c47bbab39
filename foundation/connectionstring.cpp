#include "connectionstring.h"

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
        if (open < n && (text[open] == u'"' || text[open] == u'\''))
            j = open;
        if (j < n && (text[j] == u'"' || text[j] == u'\'')) {
            const QChar q = text[j];
            const int close = text.indexOf(q, j + 1);
            if (close >= 0) {
                val = text.mid(j + 1, close - j - 1);
                j = close + 1;
                while (j < n && text[j] != u';')
                    ++j;
            } else {
                val = text.mid(j);
                j = n;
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

QString ConnectionString::redacted() const
{
    QStringList parts;
    for (const auto &p : m_pairs)
        parts << p.first + u'=' + (isSecretKey(p.first) ? QStringLiteral("****") : p.second);
    return parts.join(u';');
}

QString ConnectionString::scrub(const QString &message) const
{
    QString out = message;
    for (const auto &p : m_pairs) {
        if (!isSecretKey(p.first))
            continue;
        // Drivers may drop the blanks around a value: scrub it with and without them.
        if (!p.second.isEmpty())
            out.replace(p.second, QStringLiteral("****"));
        if (const QString bare = p.second.trimmed(); !bare.isEmpty())
            out.replace(bare, QStringLiteral("****"));
    }
    return out;
}
