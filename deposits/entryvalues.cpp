/*
 * Checks and normalises what users type into the deposit screens' number, year, text and date
 * boxes. Each check returns a Status whose failure message names the box's caption; readNumber
 * also hands back the parsed value through out, which it leaves untouched on failure. Digits of
 * the ASCII, Persian and Arabic-Indic ranges are accepted alike.
 */
#include "entryvalues.h"

#include "amount.h"
#include "dateentry.h"
#include "persiancalendar.h"

#include <algorithm>

namespace EntryValues {

namespace {

const QString kNotDigits = QStringLiteral("«%1» فقط رقم مي پذيرد؛ «%2» عدد نيست");
const QString kTooManyDigits = QStringLiteral("«%1» حداكثر %2 رقم مي پذيرد؛ %3 رقم وارد شده است");
const QString kTooLong = QStringLiteral("«%1» حداكثر %2 حرف مي پذيرد؛ متن وارد شده %3 حرف است");
const QString kDateTooLong =
    QStringLiteral("«%1» يك تاريخ ده حرفي است (مانند 1393/02/05)؛ متن وارد شده %2 حرف است");

const QString kDateForm = QStringLiteral("تاريخ «%1» به شكل سال/ماه/روز نيست (مانند 1393/02/05): «%2»");
const QString kDateMonth = QStringLiteral("ماه تاريخ «%1» از 1 تا 12 است؛ «%2» ماه %3 را دارد");
const QString kDateDay = QStringLiteral("ماه %3 سال %4 %5 روز دارد؛ تاريخ «%1» روز %6 را دارد: «%2»");

// Accepts ASCII 0-9, U+06F0-U+06F9 and U+0660-U+0669.
bool isDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= 0x06F0 && u <= 0x06F9) || (u >= 0x0660 && u <= 0x0669);
}

// Separators skipped inside a number: ASCII comma, U+066C, U+060C and any whitespace.
bool isSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u',' || u == 0x066C || u == 0x060C || c.isSpace();
}

} // namespace

Status readNumber(const QString &typed, const QString &caption, QVariant *out)
{
    QString digits;
    // Digits are collected and separators dropped, so "1,250,000" gives "1250000"; the first other
    // character refuses the whole text.
    for (QChar c : typed) {
        if (isDigit(c))
            digits += c;
        else if (!isSeparator(c))
            return Status::failure(kNotDigits.arg(caption, typed));
    }
    // Empty or blank text stores a null value. Text made only of commas, such as ",,", is refused,
    // since trimming removes whitespace only.
    if (digits.isEmpty()) {
        if (!typed.trimmed().isEmpty())
            return Status::failure(kNotDigits.arg(caption, typed));
        *out = QVariant();
        return Status::success();
    }
    // The cap is checked on the digit count before parsing, so a 19-digit entry is refused with
    // its count.
    if (digits.size() > kMaxDigits)
        return Status::failure(kTooManyDigits.arg(caption).arg(kMaxDigits).arg(digits.size()));
    const std::optional<qint64> value = Amount::parse(digits);
    // Amount::parse can still refuse the digits; that failure reuses the not-digits message.
    if (!value)
        return Status::failure(kNotDigits.arg(caption, typed));
    *out = QVariant(qlonglong(*value));
    return Status::success();
}

QString widenYear(const QString &typed, int todayJalaliYear)
{
    // Only exactly two digit characters are widened; "1393", "9" or "9a" come back unchanged.
    if (typed.size() != 2 || !isDigit(typed[0]) || !isDigit(typed[1]))
        return typed;
    QString ascii;
    // Each digit, whatever its script, is rewritten as its ASCII digit, so expandYear receives for
    // example "93".
    for (QChar c : typed)
        ascii += QChar(char16_t(u'0' + Amount::parse(QString(c)).value_or(0)));
    const QString year = PersianCalendar::expandYear(ascii, todayJalaliYear);
    // A credit entry is of this year or an earlier one (next year's at the
    // most, at a year's turn): never a year further ahead.
    if (todayJalaliYear > 0 && year.toInt() > todayJalaliYear + 1)
        return QString::number(year.toInt() - 100);
    return year;
}

Status checkWidth(const QString &text, int width, const QString &caption)
{
    // A width of 0 or less means no limit.
    if (width > 0 && text.size() > width)
        return Status::failure(kTooLong.arg(caption).arg(width).arg(text.size()));
    return Status::success();
}

Status checkDate(const QString &text, const QString &caption, const QString &stored)
{
    // Length is checked before the stored-text shortcut, so even an unchanged text longer than ten
    // characters is refused.
    if (text.size() > kDateLength)
        return Status::failure(kDateTooLong.arg(caption).arg(text.size()));
    if (text.isEmpty() || text == stored)
        return Status::success();
    // Digits are folded to ASCII before splitting on "/"; each of the three parts must be a
    // non-empty run of ASCII digits, so "1393/2/5" passes while "1393-02-05" or "1393//05" fail.
    const QStringList parts = asciiDigits(text).split(u'/');
    bool ok = parts.size() == 3;
    int numbers[3] = {0, 0, 0};
    for (int i = 0; ok && i < 3; ++i) {
        ok = !parts[i].isEmpty() && std::all_of(parts[i].cbegin(), parts[i].cend(), [](QChar c) {
                 return c >= u'0' && c <= u'9';
             });
        numbers[i] = ok ? parts[i].toInt() : 0;
    }
    if (!ok)
        return Status::failure(kDateForm.arg(caption, text));
    const int year = numbers[0];
    const int month = numbers[1];
    const int day = numbers[2];
    if (month < 1 || month > 12)
        return Status::failure(kDateMonth.arg(caption, text).arg(month));
    // The day limit is the Jalali length of that month in that year, so day 31 of month 7 is
    // refused.
    const int days = PersianCalendar::daysInMonth(year, month);
    if (day < 1 || day > days)
        return Status::failure(kDateDay.arg(caption, text, PersianCalendar::monthNameForCode(parts[1].rightJustified(2, u'0')))
                                   .arg(year)
                                   .arg(days)
                                   .arg(day));
    return Status::success();
}

} // namespace EntryValues
