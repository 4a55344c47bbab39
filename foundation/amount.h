#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Money amounts in whole currency units, held as qint64. Nothing here goes
// through floating point, so every value of up to 18 digits is exact.
namespace Amount {

// Digits in groups of three with `groupSeparator`, ASCII digits, no decimals,
// a leading '-' for negative values; zero gives "". Example: -1234 -> "-1,234".
QString format(qint64 value, QChar groupSeparator = u',');

// Reads typed or formatted text. Accepts ASCII, Persian (U+06F0..U+06F9) and
// Arabic-Indic (U+0660..U+0669) digits and one optional leading '-' or '+';
// ignores ',' and U+066C group separators and white space (including U+00A0
// and U+202F). Empty or blank text gives 0. Any other character, a sign with
// no digits, or a value outside qint64 gives std::nullopt.
std::optional<qint64> parse(const QString &text);

// A value read from a database column. Null or invalid gives 0; integer types
// are taken as they are (if they fit in qint64); text (QString or QByteArray,
// e.g. "999999999999999999", "12.000", " -5") is read exactly with ASCII
// digits, and any fractional part must be all zeros; a double is accepted
// only when integral with magnitude below 2^53. Anything else gives
// std::nullopt.
std::optional<qint64> fromVariant(const QVariant &value);

// Checked addition: false on overflow, leaving *out untouched.
bool add(qint64 a, qint64 b, qint64 *out);

// Sum of all values; std::nullopt when the total does not fit in qint64.
// A running total that leaves the range and comes back is not an overflow.
std::optional<qint64> sum(const QList<qint64> &values);

} // namespace Amount
