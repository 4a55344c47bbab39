/*
 * Builds the deposit search's filter text from SearchCriteria. Each of the three box texts becomes
 * a FilterBuilder piece, the contract-date range becomes a pair of quoted bounds on t_gharardad,
 * and FilterBuilder::join combines them. Only an empty text decides whether a box counts; the
 * ticks are not read here.
 */
#include "searchcriteria.h"

#include "dateentry.h"
#include "filterbuilder.h"
#include "persiancalendar.h"

namespace {

// A date with a two-digit year ("91/01/01") written with its full year.
QString widened(const QString &date, int currentYear)
{
    return PersianCalendar::expandYear(date.left(2), currentYear) + date.mid(2);
}

} // namespace

QString SearchCriteria::datePiece(int currentYear) const
{
    // A range needs a to-date and a from-date of exactly 8 characters (two-digit year) or 10 (full
    // year). Anything else gives an empty piece.
    if (toDate.isEmpty() || (fromDate.size() != 8 && fromDate.size() != 10))
        return {};
    QString from = asciiDigits(fromDate);
    QString to = asciiDigits(toDate);
    // Only the from-date's length decides. An 8-character from-date widens both ends through
    // PersianCalendar::expandYear. A 10-character one leaves both ends as converted.
    if (fromDate.size() == 8) {
        from = widened(from, currentYear);
        to = widened(to, currentYear); // the to-date follows the from-date, whatever its length
    }
    return QStringLiteral("t_gharardad >=") + FilterBuilder::quote(from) + QStringLiteral(" and t_gharardad <=")
           + FilterBuilder::quote(to);
}

QString SearchCriteria::filterText(int currentYear) const
{
    using FilterBuilder::Criterion;
    using FilterBuilder::Form;
    const QList<Criterion> boxes{
        {QStringLiteral("noe_seporde = "), Form::QuotedEquality, kind},
        {QStringLiteral("gharardad = "), Form::QuotedEquality, contract},
        {QStringLiteral("onvan_sherkat like "), Form::Contains, company},
    };
    QStringList pieces;
    for (const Criterion &c : boxes)
        pieces << (c.value.isEmpty() ? QString() : FilterBuilder::piece(c));
    pieces << datePiece(currentYear);
    return FilterBuilder::join(pieces);
}
