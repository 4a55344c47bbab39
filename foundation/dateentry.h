#pragma once

#include <QString>

// Result of completing a short date typed into a date field.
struct DateCompletion
{
    QString text;
    bool tooLong = false;
};

// Shown to the user when DateCompletion::tooLong is set.
inline const QString kDateTooLongMessage =
    QStringLiteral("تعداد اعداد زيادتر از استاندارد تاريخ مي باشد");

// Persian (۰–۹) and Arabic-Indic (٠–٩) digits as ASCII digits; all else
// unchanged. A Persian keyboard types the first; dates are stored in the second.
QString asciiDigits(const QString &text);

// Expands what was typed into a date field when Enter is pressed.
// `fiscalYear` is the two-digit fiscal year (used as given) and
// `todayEntryDate` today's date string ("yyyy/mm/dd").
//   ""      -> todayEntryDate
//   "d"     -> year and month of today, day "0d"
//   "dd"    -> year and month of today, day "dd"
//   "ddm"   -> "dd" + "0m" + fiscalYear, then handled as below
//   "ddmm"  -> "ddmm" + fiscalYear, then handled as below
//   "ddmmyy"-> "13yy/mm/dd"
// Any other length up to ten characters is returned unchanged; longer text
// sets tooLong and returns the typed text unchanged. Digits are not checked;
// Persian and Arabic-Indic ones come back as ASCII digits.
DateCompletion completeDateEntry(const QString &typed, const QString &fiscalYear,
                                 const QString &todayEntryDate);
