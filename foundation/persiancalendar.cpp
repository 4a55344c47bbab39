/*
 * Converts Gregorian dates to Jalali ones through QCalendar's Jalali system and formats them as
 * date strings or as a readable Persian line. Month and weekday names come from fixed tables
 * indexed by number. expandYear() turns a two-digit year into the four-digit one nearest a
 * reference year.
 */
#include "persiancalendar.h"

#include "dateentry.h"

#include <QCalendar>

#include <algorithm>

namespace PersianCalendar {

namespace {

// One month: its two-digit code and name; kMonths holds them in month order, so month m is at m -
// 1.
struct MonthEntry
{
    const char16_t *code;
    const char16_t *name;
};

// Spellings use the Arabic forms of yeh and kaf where the stored data does.
constexpr MonthEntry kMonths[] = {
    {u"01", u"فروردين"}, {u"02", u"ارديبهشت"}, {u"03", u"خرداد"},
    {u"04", u"تير"},     {u"05", u"مرداد"},    {u"06", u"شهريور"},
    {u"07", u"مهر"},     {u"08", u"آبان"},     {u"09", u"آذر"},
    {u"10", u"دي"},      {u"11", u"بهمن"},     {u"12", u"اسفند"},
};

// Indexed by QDate::dayOfWeek() - 1 (Monday first).
constexpr const char16_t *kWeekdays[] = {
    u"دوشنبه", u"سه شنبه", u"چهارشنبه", u"پنجشنبه", u"جمعه", u"شنبه", u"يكشنبه",
};

// Pads to at least two characters: 5 gives "05", 123 stays "123".
QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

} // namespace

Date fromGregorian(QDate date)
{
    if (!date.isValid())
        return {};
    const QCalendar jalali(QCalendar::System::Jalali);
    const QCalendar::YearMonthDay parts = jalali.partsFromDate(date);
    // A date outside what the Jalali calendar maps gives the all-zero Date.
    if (!parts.isValid())
        return {};
    return Date{parts.year, parts.month, parts.day};
}

int daysInMonth(int year, int month)
{
    // Checked here so QCalendar is never asked about month 0 or 13.
    if (month < 1 || month > 12)
        return 0;
    return QCalendar(QCalendar::System::Jalali).daysInMonth(month, year);
}

QString expandYear(const QString &typed, int referenceYear)
{
    // yy is the ASCII-digit form, which is also what is put after "13" on the fallback path.
    const QString yy = asciiDigits(typed);
    if (yy.size() == 4 && std::all_of(yy.cbegin(), yy.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return yy;
    const bool digits = yy.size() == 2 && yy[0] >= u'0' && yy[0] <= u'9' && yy[1] >= u'0' && yy[1] <= u'9';
    if (!digits || referenceYear <= 0)
        return QStringLiteral("13") + yy;
    const int last = yy.toInt();
    // Example: "94" with reference 1395 gives 1395 - 95 + 94 = 1394, one year off, kept. "99" with
    // reference 1400 gives 1499, which is 99 ahead, so it becomes 1399. qint64 keeps a huge
    // reference year from overflowing.
    qint64 year = qint64(referenceYear) - referenceYear % 100 + last;
    if (year - referenceYear > 50)
        year -= 100;
    else if (referenceYear - year > 50)
        year += 100;
    return QString::number(year);
}

QString dateStamp(const QString &fiscalYear, QDate today)
{
    // For an invalid `today` d is all zero, so the year gets "13" prepended and month and day
    // become "00".
    const Date d = fromGregorian(today);
    return expandYear(fiscalYear, d.year) + u'/' + twoDigits(d.month) + u'/' + twoDigits(d.day);
}

QString entryDate(QDate today)
{
    const Date d = fromGregorian(today);
    return QString::number(d.year).rightJustified(4, u'0') + u'/' + twoDigits(d.month)
        + u'/' + twoDigits(d.day);
}

QString displayDate(QDate today)
{
    const Date d = fromGregorian(today);
    // An invalid date gives month 0; returning here keeps kMonths and kWeekdays from being indexed
    // out of range.
    if (d.month < 1 || d.month > 12)
        return QString();
    const QString weekday = QString::fromUtf16(kWeekdays[today.dayOfWeek() - 1]);
    const QString month = QString::fromUtf16(kMonths[d.month - 1].name);
    return weekday + QStringLiteral("، ") + QString::number(d.day) + u' ' + month + u' '
        + QString::number(d.year);
}

QString monthNameForCode(const QString &code)
{
    for (const MonthEntry &entry : kMonths) {
        if (code == QStringView(entry.code))
            return QString::fromUtf16(entry.name);
    }
    return QString();
}

QString monthName(const QString &dateString)
{
    if (dateString.size() < 7)
        return QString();
    // Example: "1393/02/05".mid(5, 2) is "02", the second entry. The size check guarantees mid()
    // has two characters to take.
    return monthNameForCode(dateString.mid(5, 2));
}

} // namespace PersianCalendar
