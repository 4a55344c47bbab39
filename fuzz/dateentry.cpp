// Completion of short dates typed into a date field, and the Jalali helpers
// it and the date fields lean on. Input: typed text, fiscal year and today's
// date string on three lines; the first eight bytes also pick a Gregorian day.

#include "dateentry.h"
#include "fuzzinput.h"
#include "persiancalendar.h"

#include <QDate>

#include <cstring>

namespace {

using FuzzInput::expect;

bool allAsciiDigits(const QString &s)
{
    for (const QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !s.isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024)
        return 0;
    const QString text = FuzzInput::text(data, size);
    const QStringList p = FuzzInput::pieces(text, 3);
    const QString &typed = p[0];
    const QString &fiscal = p[1];
    const QString &today = p[2];

    const DateCompletion done = completeDateEntry(typed, fiscal, today);
    if (typed.isEmpty())
        expect(done.text == today && !done.tooLong, "empty entry is not today's date");
    if (done.tooLong)
        expect(done.text == asciiDigits(typed), "too long entry was changed (but for its digits)");
    if (typed.size() > 10)
        expect(done.tooLong, "entry over ten characters accepted", typed);
    if (typed.size() == 6 && allAsciiDigits(typed) && today.size() >= 4 && allAsciiDigits(today.left(4))
        && today.left(4).toInt() >= 1100 && today.left(4).toInt() <= 9900) {
        const QString &d = done.text;
        expect(d.size() == 10 && d[4] == u'/' && d[7] == u'/', "six digits did not give a date string", d);
        expect(d.mid(5, 2) == typed.mid(2, 2) && d.right(2) == typed.left(2), "day or month moved", d);
        expect(d.mid(2, 2) == typed.mid(4, 2), "year digits changed", d);
    }

    // A Gregorian day from the raw bytes, over QDate's whole range.
    qint64 jd = 0;
    std::memcpy(&jd, data, std::min<size_t>(size, sizeof jd));
    const QDate day = QDate::fromJulianDay(jd);
    const PersianCalendar::Date j = PersianCalendar::fromGregorian(day);
    if (day.isValid() && j.year != 0) {
        expect(j.month >= 1 && j.month <= 12 && j.day >= 1 && j.day <= 31, "Jalali parts out of range");
        expect(!PersianCalendar::displayDate(day).isEmpty(), "no display text for a valid date");
        const QString entry = PersianCalendar::entryDate(day);
        if (j.year >= 1 && j.year <= 9999) {
            expect(entry.size() == 10, "entry date is not ten characters", entry);
            expect(PersianCalendar::monthName(entry) == PersianCalendar::monthNameForCode(entry.mid(5, 2)),
                   "month name differs from its code's");
            expect(!PersianCalendar::monthName(entry).isEmpty(), "no month name for an entry date", entry);
        }
    } else {
        (void)PersianCalendar::displayDate(day);
        (void)PersianCalendar::entryDate(day);
    }
    (void)PersianCalendar::dateStamp(fiscal, day);

    // expandYear with the reference year taken from today's text and from the bytes.
    int reference = 0;
    if (size >= 12)
        std::memcpy(&reference, data + 8, sizeof reference);
    for (const int ref : {today.left(4).toInt(), reference, j.year}) {
        const QString year = PersianCalendar::expandYear(fiscal, ref);
        if (fiscal.size() == 2 && allAsciiDigits(fiscal) && ref >= 100 && ref < 100000000) {
            const int y = year.toInt();
            expect(year.endsWith(fiscal), "expanded year lost its digits", year);
            expect(y - ref <= 50 && ref - y <= 50, "expanded year is not the nearest", year);
        }
    }
    (void)PersianCalendar::monthName(typed);
    (void)PersianCalendar::monthNameForCode(typed);
    return 0;
}
