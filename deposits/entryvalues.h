#pragma once

#include "status.h"

#include <QString>
#include <QVariant>

// Reading what the user typed into the entry boxes of the deposit screens.
// A refused text is reported with a message that names the box, and
// nothing of it is stored.
namespace EntryValues {

// Amounts and the credit-entry numbers are whole numbers of at most 18 digits.
constexpr int kMaxDigits = 18;
// A date string is yyyy/mm/dd: ten characters.
constexpr int kDateLength = 10;

// A whole number typed into a number box: digits only (ASCII, Persian or
// Arabic-Indic), at most 18 of them. Thousands separators (",", "٬", "،")
// and blanks, typed or pasted, are ignored. Empty text gives a null value
// (the column stays empty); anything else (letters, a sign, a fraction)
// is refused.
Status readNumber(const QString &typed, const QString &caption, QVariant *out);

// The credit-entry year: a two-digit year is widened to the four-digit
// year nearest to today's Jalali year ("93" -> "1393", "05" -> "1405"),
// but never past next year ("10" in 1405 -> "1310"); other texts are
// returned as they are.
QString widenYear(const QString &typed, int todayJalaliYear);

// A text for a column `width` characters wide.
Status checkWidth(const QString &text, int width, const QString &caption);

// A date box's text: at most ten characters, empty or year/month/day in
// digits (ASCII, Persian or Arabic-Indic) with a month from 1 to 12 and a
// day within that month of the Jalali calendar (1393/2/5 is kept as typed;
// 1405/13/01 and 1405/07/31 are refused, with a message naming the box).
// `stored`: what the row holds now; the same text again is only held to
// the length, so that a line stored before keeps saving as it is.
Status checkDate(const QString &text, const QString &caption, const QString &stored = QString());

} // namespace EntryValues
