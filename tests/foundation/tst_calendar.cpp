/*
 * Tests the Persian calendar functions and completeDateEntry with table-driven data. The cases
 * cover Gregorian-to-Jalali conversion around Nowruz and leap days, date stamps built from a
 * two-digit fiscal year and today's date, and month names, which must be spelled with the Arabic
 * yeh. They also cover completing a short typed date from the fiscal year and today's date, and
 * expanding a two-digit year against a reference year. Each data row is checked by comparing one
 * function's result with the expected string.
 */
#include "clock.h"
#include "dateentry.h"
#include "persiancalendar.h"

#include <QRegularExpression>
#include <QTest>

class TestCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromGregorian_data();
    void fromGregorian();
    void entryDateFromClock();
    void dateStamp_data();
    void dateStamp();
    void displayDateNamesDayMonthAndYear();
    void monthName_data();
    void monthName();
    void monthNameUsesArabicYeh();
    void completeDateEntry_data();
    void completeDateEntry();
    void expandYear_data();
    void expandYear();
};

void TestCalendar::fromGregorian_data()
{
    QTest::addColumn<QDate>("gregorian");
    QTest::addColumn<QString>("jalali");

    // In a leap year the last day of Esfand is the 30th, and Nowruz follows it on the next
    // Gregorian day.
    QTest::newRow("2025-03-20 is leap day 1403/12/30") << QDate(2025, 3, 20) << "1403/12/30";
    QTest::newRow("2025-03-21 is Nowruz 1404/01/01") << QDate(2025, 3, 21) << "1404/01/01";
    // In a common year Esfand ends on the 29th.
    QTest::newRow("2024-03-19 is common year end 1402/12/29") << QDate(2024, 3, 19) << "1402/12/29";
    QTest::newRow("2024-03-20 is Nowruz 1403/01/01") << QDate(2024, 3, 20) << "1403/01/01";
    QTest::newRow("2021-03-20 is leap day 1399/12/30") << QDate(2021, 3, 20) << "1399/12/30";
    QTest::newRow("2014-05-01 is 1393/02/11") << QDate(2014, 5, 1) << "1393/02/11";
    QTest::newRow("2026-12-13 is 1405/09/22") << QDate(2026, 12, 13) << "1405/09/22";
}

void TestCalendar::fromGregorian()
{
    QFETCH(QDate, gregorian);
    QFETCH(QString, jalali);

    // Both forms are checked: the entry string, and the year, month and day fields with month and
    // day padded to two digits.
    QCOMPARE(PersianCalendar::entryDate(gregorian), jalali);

    const PersianCalendar::Date d = PersianCalendar::fromGregorian(gregorian);
    QCOMPARE(QStringLiteral("%1/%2/%3")
                 .arg(d.year)
                 .arg(d.month, 2, 10, QLatin1Char('0'))
                 .arg(d.day, 2, 10, QLatin1Char('0')),
             jalali);
}

void TestCalendar::entryDateFromClock()
{
    // One second before midnight is still the old year; midnight starts 1404.
    FixedClock clock(QDateTime(QDate(2025, 3, 20), QTime(23, 59, 59)));
    QCOMPARE(PersianCalendar::entryDate(clock.today()), QStringLiteral("1403/12/30"));
    clock.set(QDateTime(QDate(2025, 3, 21), QTime(0, 0)));
    QCOMPARE(PersianCalendar::entryDate(clock.today()), QStringLiteral("1404/01/01"));
}

void TestCalendar::dateStamp_data()
{
    QTest::addColumn<QString>("fiscalYear");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("stamp");

    // 2016-04-24 is Jalali 1395/02/05.
    QTest::newRow("fiscal year 94 on 1395/02/05 keeps 1394") << "94" << QDate(2016, 4, 24) << "1394/02/05";
    QTest::newRow("one-digit month and day are padded") << "93" << QDate(2014, 4, 25) << "1393/02/05";
    // With an empty fiscal year the year part is just "13", giving "13/02/05".
    QTest::newRow("empty fiscal year") << "" << QDate(2016, 4, 24) << "13/02/05";
    QTest::newRow("two-digit month and day on leap day") << "03" << QDate(2025, 3, 20) << "1403/12/30";
    QTest::newRow("fiscal year 05 in 1405 is in the 14th century") << "05" << QDate(2026, 12, 13) << "1405/09/22";
    // Each expected year is the reading of the two digits nearest today's year: 99 early in 1400
    // gives 1399, and 00 late in 1399 gives 1400.
    QTest::newRow("fiscal year 99 early in 1400 stays 1399") << "99" << QDate(2021, 3, 25) << "1399/01/05";
    // Persian digits in the fiscal year give the same result as Latin digits.
    QTest::newRow("fiscal year stored in Persian digits") << "۰۵" << QDate(2026, 12, 13) << "1405/09/22";
    QTest::newRow("fiscal year 00 late in 1399 is 1400") << "00" << QDate(2021, 3, 19) << "1400/12/29";
}

void TestCalendar::dateStamp()
{
    QFETCH(QString, fiscalYear);
    QFETCH(QDate, today);
    QFETCH(QString, stamp);

    QCOMPARE(PersianCalendar::dateStamp(fiscalYear, today), stamp);
}

void TestCalendar::displayDateNamesDayMonthAndYear()
{
    // 2025-03-21 is Friday, 1 Farvardin 1404.
    const QString text = PersianCalendar::displayDate(QDate(2025, 3, 21));
    QVERIFY2(text.contains(QStringLiteral("جمعه")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("فروردين")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("1404")), qPrintable(text));
    // Day 1 must appear as a number of its own, not only as a digit of 1404.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("(^|\\D)1(\\D|$)"))), qPrintable(text));
}

void TestCalendar::monthName_data()
{
    QTest::addColumn<QString>("dateString");
    QTest::addColumn<QString>("name");

    QTest::newRow("1393/09/30 -> Azar") << "1393/09/30" << "آذر";
    QTest::newRow("1393/01/01 -> Farvardin") << "1393/01/01" << "فروردين";
    QTest::newRow("1393/10/01 -> Dey") << "1393/10/01" << "دي";
    QTest::newRow("1393/12/29 -> Esfand") << "1393/12/29" << "اسفند";
    // The month must be two digits at its place: "9" as month gives no name.
    QTest::newRow("unpadded month 1393/9/30 -> empty") << "1393/9/30" << "";
    // Month 13 and a cut-off string both give an empty name rather than an error.
    QTest::newRow("month 13 -> empty") << "1393/13/01" << "";
    QTest::newRow("short 1393/0 -> empty") << "1393/0" << "";
    QTest::newRow("empty -> empty") << "" << "";
}

void TestCalendar::monthName()
{
    QFETCH(QString, dateString);
    QFETCH(QString, name);

    QCOMPARE(PersianCalendar::monthName(dateString), name);
}

void TestCalendar::monthNameUsesArabicYeh()
{
    // U+064A is the Arabic yeh and U+06CC the Farsi yeh. The names of months 01, 02, 04, 06 and 10
    // contain the Arabic one, and no name contains the Farsi one.
    const QChar arabicYeh(0x064A);
    const QChar farsiYeh(0x06CC);
    const QStringList codesWithYeh = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("04"), QStringLiteral("06"), QStringLiteral("10")};
    for (int m = 1; m <= 12; ++m) {
        const QString code = QString::number(m).rightJustified(2, u'0');
        const QString name = PersianCalendar::monthNameForCode(code);
        QVERIFY2(!name.isEmpty(), qPrintable(code));
        QVERIFY2(!name.contains(farsiYeh), qPrintable(code));
        QCOMPARE(name.contains(arabicYeh), codesWithYeh.contains(code));
    }
    // A one-digit code is not padded and gets no name.
    QCOMPARE(PersianCalendar::monthNameForCode(QStringLiteral("1")), QString());
}

void TestCalendar::completeDateEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fiscalYear");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tooLong");

    const QString today = QStringLiteral("1393/02/11");
    QTest::newRow("empty -> today") << "" << "93" << today << "1393/02/11" << false;
    // One or two digits are the day; month and year come from today.
    QTest::newRow("d 5 -> 1393/02/05") << "5" << "93" << today << "1393/02/05" << false;
    QTest::newRow("dd 15 -> 1393/02/15") << "15" << "93" << today << "1393/02/15" << false;
    // Three digits are a day and a one-digit month, so 152 is day 15 of month 02.
    QTest::newRow("ddm 152 -> 1393/02/15") << "152" << "93" << today << "1393/02/15" << false;
    QTest::newRow("ddmm 1502 -> 1393/02/15") << "1502" << "93" << today << "1393/02/15" << false;
    // Six digits are day, month and a two-digit year expanded against today, so 010194 becomes
    // 1394/01/01.
    QTest::newRow("ddmmyy 150293 -> 1393/02/15") << "150293" << "93" << today << "1393/02/15" << false;
    QTest::newRow("ddmmyy 010194 -> 1394/01/01") << "010194" << "93" << today << "1394/01/01" << false;
    // Full dates and lengths of 5, 8 or 10 characters come back as typed.
    QTest::newRow("full 1393/2/5 unchanged") << "1393/2/5" << "93" << today << "1393/2/5" << false;
    QTest::newRow("8 digits 13930205 unchanged") << "13930205" << "93" << today << "13930205" << false;
    QTest::newRow("5 chars 12345 unchanged") << "12345" << "93" << today << "12345" << false;
    QTest::newRow("10 chars unchanged") << "1393/02/15" << "93" << today << "1393/02/15" << false;
    QTest::newRow("11 chars -> too long") << "1393/02/155" << "93" << today << "1393/02/155" << true;
    // "13" + "1393393" + "/02/15" would be 15 characters, over ten, so tooLong is set and the
    // typed text is kept.
    QTest::newRow("ddmm with long fiscal year -> too long, typed text kept")
        << "1502" << "1393393" << today << "1502" << true;

    // Fiscal year still 93 after Nowruz: day-only entries follow today,
    // day-and-month entries follow the fiscal year.
    const QString newYear = QStringLiteral("1394/01/05");
    QTest::newRow("after Nowruz d 7 -> 1394/01/07") << "7" << "93" << newYear << "1394/01/07" << false;
    // Only a typed month takes the fiscal year: day-only entries stay in today's 1394.
    QTest::newRow("after Nowruz ddmm 0701 -> 1393/01/07") << "0701" << "93" << newYear << "1393/01/07" << false;

    QTest::newRow("ddmmyy in the 14th century -> 1405/09/22")
        << "220905" << "05" << QStringLiteral("1405/09/25") << "1405/09/22" << false;
    QTest::newRow("ddmm 2209 with fiscal year 05 -> 1405/09/22")
        << "2209" << "05" << QStringLiteral("1405/09/25") << "1405/09/22" << false;
    // A year of 99 from 1405 is read as the nearer 1399, not 1499.
    QTest::newRow("ddmmyy of last century from 1405 -> 1399")
        << "010199" << "05" << QStringLiteral("1405/09/25") << "1399/01/01" << false;

    QTest::newRow("empty fiscal year ddmm stays 4 chars") << "1502" << "" << today << "1502" << false;
    // With no fiscal year, three digits are only padded to dd0m and not completed.
    QTest::newRow("empty fiscal year ddm -> dd0m") << "152" << "" << today << "1502" << false;
    // Six characters are split with no check: dd "ab", mm "/c", yy "de". The parts are assembled
    // as "13de" + "/" + "/c" + "/" + "ab".
    QTest::newRow("no digit checks on ddmmyy") << "ab/cde" << "93" << today << "13de//c/ab" << false;
    // The short today date gives only "1393", followed by the padded day "05".
    QTest::newRow("short today date, d") << "5" << "93" << "1393" << "13930" "5" << false;
    // With an empty today date, the typed day comes back alone.
    QTest::newRow("empty today date, dd") << "15" << "93" << "" << "15" << false;
}

void TestCalendar::completeDateEntry()
{
    QFETCH(QString, typed);
    QFETCH(QString, fiscalYear);
    QFETCH(QString, today);
    QFETCH(QString, text);
    QFETCH(bool, tooLong);

    const DateCompletion result = ::completeDateEntry(typed, fiscalYear, today);
    QCOMPARE(result.text, text);
    QCOMPARE(result.tooLong, tooLong);
}

void TestCalendar::expandYear_data()
{
    QTest::addColumn<QString>("yy");
    QTest::addColumn<int>("reference");
    QTest::addColumn<QString>("year");
    QTest::newRow("94 in 1395") << "94" << 1395 << "1394";
    QTest::newRow("05 in 1405") << "05" << 1405 << "1405";
    QTest::newRow("99 in 1400") << "99" << 1400 << "1399";
    // A single digit is not two digits, so it is only prefixed: "13" + "4".
    QTest::newRow("not two digits") << "4" << 1405 << "134";
    QTest::newRow("Persian digits") << "۰۵" << 1405 << "1405";
    QTest::newRow("four digits are the year") << "1405" << 1405 << "1405";
    // Near the int limit, 99 still resolves to the nearer year below the reference without
    // overflow.
    QTest::newRow("reference near the integer limit") << "99" << 2147483600 << "2147483599";
}

void TestCalendar::expandYear()
{
    QFETCH(QString, yy);
    QFETCH(int, reference);
    QFETCH(QString, year);
    QCOMPARE(PersianCalendar::expandYear(yy, reference), year);
}

QTEST_GUILESS_MAIN(TestCalendar)
#include "tst_calendar.moc"
