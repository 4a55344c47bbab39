/*
 * Turns a short run of digits typed into a date field into a full entry date. asciiDigits first
 * turns Persian and Arabic-Indic digits into ASCII ones. completeDateEntry then pads three- and
 * four-character input with the fiscal year and chooses a completion by the resulting length.
 */
#include "dateentry.h"

#include "persiancalendar.h"

QString asciiDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // Each range is ten consecutive code points, so the offset from its first one is the
        // digit; for example U+06F5 minus U+06F0 is 5, written as '5'.
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(char16_t(u'0' + (u - 0x06F0)));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(char16_t(u'0' + (u - 0x0660)));
    }
    return out;
}

DateCompletion completeDateEntry(const QString &typedText, const QString &fiscalYear,
                                 const QString &todayEntryDate)
{
    const QString typed = asciiDigits(typedText);
    QString text = typed;
    // Padding comes before the switch so that padded input lands in case 6: with fiscal year "02",
    // "1503" becomes "150302" and "153" becomes "15" + "03" + "02".
    if (typed.size() == 4)
        text = typed + fiscalYear;
    else if (typed.size() == 3)
        text = typed.left(2) + u'0' + typed.right(1) + fiscalYear;

    // left() copes with a shorter string by returning all of it.
    const QString yearAndMonth = todayEntryDate.left(8);

    DateCompletion result;
    switch (text.size()) {
    case 0:
        result.text = todayEntryDate;
        break;
    case 1:
        result.text = yearAndMonth + u'0' + text;
        break;
    case 2:
        result.text = yearAndMonth + text;
        break;
    case 6:
        // The century comes from today's date, so that 14xx years complete too.
        result.text = PersianCalendar::expandYear(text.mid(4, 2), todayEntryDate.left(4).toInt()) + u'/'
            + text.mid(2, 2) + u'/' + text.left(2);
        break;
    default:
        // Padded lengths 3 to 5 and 7 to 10 fall through unchanged; past ten, the digit-mapped
        // typed text is returned, not the padded one.
        if (text.size() > 10) {
            result.tooLong = true;
            result.text = typed;
        } else {
            result.text = text;
        }
        break;
    }
    return result;
}
