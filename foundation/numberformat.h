#pragma once

#include <QString>

#include <optional>

// Number format codes of spreadsheet cells, as a cell shows a whole number.
namespace NumberFormat {

// The text a number cell in `format` shows for the integer -magnitude or
// +magnitude, or nullopt when the format holds codes not rendered here.
// Rendered: General; digit placeholders (0 pads with a zero, ? with a space,
// # with nothing; the digits beyond the placeholders go before the first
// one); a ',' between digit placeholders, which groups the digits in
// threes; ',' right after the last one, which divides by 1000; decimals;
// literal text ("…", \c, _c, and the characters shown as they are);
// colours; and a section of its own for negative values, which shows no
// '-' but its own signs.
std::optional<QString> shownInteger(const QString &format, bool negative, quint64 magnitude);

} // namespace NumberFormat
