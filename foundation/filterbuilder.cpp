/*
 * Turns a screen's criterion boxes into filter text. Each enabled criterion with a non-empty value
 * becomes its prefix followed by the value, either quoted, bare, or wrapped in '*' wildcards. The
 * pieces are then joined by " and ", and empty pieces are skipped.
 */
#include "filterbuilder.h"

#include "dateentry.h"

#include <QStringList>

namespace FilterBuilder {

QString quote(const QString &text)
{
    QString doubled = text;
    // Doubling turns O'Neil into 'O''Neil', which the filter parser reads back as one quote.
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

QString piece(const Criterion &c)
{
    if (!c.enabled)
        return {};
    QString v = c.value;
    if (c.stripBlanks)
        v.remove(u' ');
    // This is checked after stripping, so a value made only of blanks yields no piece.
    if (v.isEmpty())
        return {};
    switch (c.form) {
    // Codes, numbers and dates are held in ASCII digits, whichever a keyboard typed.
    case Form::QuotedEquality: return c.prefix + quote(asciiDigits(v));
    case Form::BareEquality: return c.prefix + asciiDigits(v);
    case Form::Contains: return c.prefix + quote(u'*' + v + u'*');
    }
    return {};
}

QString join(const QStringList &pieces)
{
    QStringList kept;
    for (const QString &p : pieces) {
        if (!p.isEmpty())
            kept << p;
    }
    return kept.join(QStringLiteral(" and "));
}

QString build(const QList<Criterion> &criteria)
{
    QStringList pieces;
    for (const Criterion &c : criteria)
        pieces << piece(c);
    return join(pieces);
}

} // namespace FilterBuilder
