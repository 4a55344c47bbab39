#pragma once

#include <QDate>
#include <QString>

// Solar Hijri (Jalali) dates. Dates that travel through the program are kept
// as "date strings": exactly ten characters yyyy/mm/dd with ASCII digits and a
// zero-padded month and day, e.g. "1393/02/05".
namespace PersianCalendar {

struct Date
{
    int year = 0;
    int month = 0;
    int day = 0;
};

// Jalali year, month and day of a Gregorian date; all zero for an invalid date.
Date fromGregorian(QDate date);

// "13" + fiscalYear + "/" + mm + "/" + dd, where mm and dd are the Jalali month
// and day of `today`. The Jalali calendar year is not used, and fiscalYear is
// taken as given: "94" on Jalali 1395/02/05 gives "1394/02/05", "" gives
// "13/02/05".
QString dateStamp(const QString &fiscalYear, QDate today);

// The four-digit year that a two-digit year stands for: of the years ending
// in those digits, the one nearest to `referenceYear` (94 near 1395 is 1394,
// 05 near 1405 is 1405, 99 near 1400 is 1399). Persian and Arabic-Indic
// digits count as ASCII ones, and four digits are a year already. Anything
// else is put after "13" unchanged, as older data expects.
QString expandYear(const QString &twoDigits, int referenceYear);

// Days in a month of a Jalali year (31, 30, or 29/30 for Esfand); 0 for a
// month outside 1-12.
int daysInMonth(int year, int month);

// The Jalali date of `today` as a date string, e.g. "1405/09/22".
QString entryDate(QDate today);

// A readable Persian line for `today`: weekday, day, month name and year,
// e.g. "جمعه، 1 فروردين 1404".
QString displayDate(QDate today);

// Month name for a two-character month code "01".."12"; "" for any other text.
QString monthNameForCode(const QString &code);

// Month name of a date string, looked up from its characters 6 and 7
// (dateString.mid(5, 2)); "" when they are not a month code.
QString monthName(const QString &dateString);

} // namespace PersianCalendar
