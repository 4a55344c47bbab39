/*
 * Table-driven checks of EntryValues, the parsing behind the number and date boxes of the deposit
 * screens. readNumber turns typed text into a qlonglong QVariant or a null one, and reports a
 * refusal through a Status whose message names the box. widenYear turns a two-digit year into four
 * digits relative to the current year, and checkDate accepts or refuses a solar date by its month
 * lengths and leap year. Each _data slot lists rows of input and expected result, and Qt runs the
 * matching slot once per row.
 */
#include "entryvalues.h"

#include <QtTest>

// What the number boxes of the deposit screens accept, and the widening of
// a two-digit credit-entry year.
class TestEntryValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("value");
        const QVariant empty;
        // Accepted input ignores grouping commas, the Arabic separator, plain and no-break spaces,
        // and reads Persian and Arabic-Indic digits as their ASCII values.
        QTest::newRow("plain digits") << QStringLiteral("1500000") << true << QVariant(qlonglong(1500000));
        QTest::newRow("typed separators ignored") << QStringLiteral("1,500,000") << true << QVariant(qlonglong(1500000));
        QTest::newRow("pasted with blanks and Arabic separator")
            << QStringLiteral(" 1٬500 000\u00a0") << true << QVariant(qlonglong(1500000));
        QTest::newRow("Persian digits") << QStringLiteral("۱۲۳۴۵") << true << QVariant(qlonglong(12345));
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("٩٨٧") << true << QVariant(qlonglong(987));
        // Eighteen nines is the largest value accepted; nineteen digits are refused even when,
        // like 10^18, the value would still fit in a qint64.
        QTest::newRow("eighteen digits exact")
            << QStringLiteral("999,999,999,999,999,999") << true << QVariant(qlonglong(999999999999999999LL));
        // Empty or blank text is accepted as a null QVariant, so the column is stored empty rather
        // than as zero.
        QTest::newRow("empty leaves the column empty") << QString() << true << empty;
        QTest::newRow("blanks leave the column empty") << QStringLiteral("   ") << true << empty;
        QTest::newRow("nineteen digits refused") << QStringLiteral("1000000000000000000") << false << empty;
        QTest::newRow("letters refused") << QStringLiteral("12a4") << false << empty;
        QTest::newRow("Persian letters refused") << QStringLiteral("۱۲ هزار") << false << empty;
        QTest::newRow("sign refused") << QStringLiteral("-500") << false << empty;
        QTest::newRow("fraction refused") << QStringLiteral("12.5") << false << empty;
        // Text made only of separators is refused, unlike empty text, because there is no digit in
        // it.
        QTest::newRow("separators alone refused") << QStringLiteral(",,") << false << empty;
    }

    void readNumber()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QVariant, value);
        // Seeded with a string so that a refused row can prove readNumber did not write to the
        // output.
        QVariant out = QStringLiteral("untouched");
        const Status st = EntryValues::readNumber(typed, QStringLiteral("مبلغ سپرده"), &out);
        QCOMPARE(st.ok(), accepted);
        if (accepted) {
            // Nullness is compared as well as the number, because a null QVariant and zero both
            // give 0 from toLongLong().
            QCOMPARE(out.isNull(), value.isNull());
            QCOMPARE(out.toLongLong(), value.toLongLong());
        } else {
            // The message names the box; the value is not touched.
            QVERIFY2(st.message().contains(QStringLiteral("مبلغ سپرده")), qPrintable(st.message()));
            QCOMPARE(out.toString(), QStringLiteral("untouched"));
        }
    }

    void widenYear_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("today");
        QTest::addColumn<QString>("widened");
        // In 1395, the year 93 becomes 1393. The year 05 becomes 1305 because 1405 would be nine
        // years ahead.
        QTest::newRow("93 in 1395") << QStringLiteral("93") << 1395 << QStringLiteral("1393");
        // Never past next year: a credit entry is not of a year to come.
        QTest::newRow("05 in 1395") << QStringLiteral("05") << 1395 << QStringLiteral("1305");
        // In 1405, the year 10 would give 1410, beyond next year, so it falls back to 1310; 06
        // gives 1406, exactly next year, and is kept.
        QTest::newRow("10 in 1405") << QStringLiteral("10") << 1405 << QStringLiteral("1310");
        QTest::newRow("next year: 06 in 1405") << QStringLiteral("06") << 1405 << QStringLiteral("1406");
        QTest::newRow("this year: 05 in 1405") << QStringLiteral("05") << 1405 << QStringLiteral("1405");
        // Next year may cross into a new century: in 1399, the year 00 gives 1400 rather than
        // 1300.
        QTest::newRow("next century's turn: 00 in 1399") << QStringLiteral("00") << 1399 << QStringLiteral("1400");
        QTest::newRow("99 in 1403") << QStringLiteral("99") << 1403 << QStringLiteral("1399");
        QTest::newRow("Persian 93") << QStringLiteral("۹۳") << 1395 << QStringLiteral("1393");
        // Only exactly two digits are widened, and Persian digits come out as ASCII. Any other
        // length or non-digit text comes back as typed.
        QTest::newRow("four digits unchanged") << QStringLiteral("1393") << 1395 << QStringLiteral("1393");
        QTest::newRow("one digit unchanged") << QStringLiteral("9") << 1395 << QStringLiteral("9");
        QTest::newRow("two letters unchanged") << QStringLiteral("ab") << 1395 << QStringLiteral("ab");
        QTest::newRow("empty unchanged") << QString() << 1395 << QString();
    }

    void widenYear()
    {
        QFETCH(QString, typed);
        QFETCH(int, today);
        QFETCH(QString, widened);
        QCOMPARE(EntryValues::widenYear(typed, today), widened);
    }

    void checkDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // Zero padding is optional, and empty text means no date and is accepted.
        QTest::newRow("full date") << QStringLiteral("1393/02/05") << true;
        QTest::newRow("short form kept") << QStringLiteral("1393/2/5") << true;
        QTest::newRow("eleven characters") << QStringLiteral("1393/02/055") << false;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("Persian digits") << QStringLiteral("۱۴۰۵/۰۹/۲۳") << true;
        // Each part must be non-empty digits, the month from 1 to 12 and the day from 1 to the
        // month's length.
        QTest::newRow("month 13") << QStringLiteral("1405/13/01") << false;
        QTest::newRow("month 00") << QStringLiteral("1405/00/10") << false;
        QTest::newRow("day 00") << QStringLiteral("1405/13/00") << false;
        QTest::newRow("day 0 of a real month") << QStringLiteral("1405/05/00") << false;
        // A day of 90 is beyond the length of any month.
        QTest::newRow("completed from 905") << QStringLiteral("1405/05/90") << false;
        // Farvardin (month 1) allows 31 days and Mehr (month 7) only 30. Esfand (month 12) allows
        // 30 in a leap year such as 1403 and 29 in a common year such as 1404.
        QTest::newRow("31 in Farvardin") << QStringLiteral("1405/01/31") << true;
        QTest::newRow("32 in Farvardin") << QStringLiteral("1405/01/32") << false;
        QTest::newRow("31 in Mehr") << QStringLiteral("1405/07/31") << false;
        QTest::newRow("30 in Mehr") << QStringLiteral("1405/07/30") << true;
        QTest::newRow("Esfand 30 of a leap year") << QStringLiteral("1403/12/30") << true;
        QTest::newRow("Esfand 30 of a common year") << QStringLiteral("1404/12/30") << false;
        QTest::newRow("Esfand 29 of a common year") << QStringLiteral("1404/12/29") << true;
        // A date needs all three slash-separated parts; a year alone is refused.
        QTest::newRow("year only") << QStringLiteral("1405") << false;
        QTest::newRow("letters") << QStringLiteral("1405/ab/01") << false;
        QTest::newRow("a part missing") << QStringLiteral("1405//01") << false;
    }

    void checkDate()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const QString caption = QStringLiteral("تاریخ قرارداد");
        const Status st = EntryValues::checkDate(text, caption);
        QCOMPARE(st.ok(), accepted);
        // A refusal names the box.
        if (!accepted)
            QVERIFY2(st.message().contains(caption), qPrintable(st.message()));
    }
};

QTEST_GUILESS_MAIN(TestEntryValues)
#include "tst_entryvalues.moc"
