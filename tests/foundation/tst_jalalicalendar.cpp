/*
 * Checks the Jalali month popup on its own and through DateField. monthGrid checks the title, the
 * month length, the column of the 1st and the right-to-left layout; readDate checks which texts
 * count as dates. The DateField tests click the calendar button, pick a day and read the box, with
 * today fixed so results do not depend on the clock. monthBackAndForward checks that the arrows
 * cross year ends and that a clicked day emits picked with its date string.
 */
#include "datebox.h"
#include "datefield.h"
#include "jalalicalendar.h"
#include "messages.h"

#include <QToolButton>
#include <QtTest>

// The month popup beside a date box: the days of a month laid out from
// Saturday, right to left; a clicked day goes into the box.
class TestJalaliCalendar : public QObject
{
    Q_OBJECT

private:
    // Month 2 of 1393 has 31 days: the "short entry" row clicks day 31 and expects 1393/02/31.
    static constexpr auto kToday = u"1393/02/11";

private Q_SLOTS:
    void monthGrid_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("firstColumn"); // 0 Saturday .. 6 Friday
        // 1403 is a leap year with 30 days in Esfand, 1402 a common one with 29; 1404/01 then
        // starts right after 1403/12/30.
        QTest::newRow("1403/12 leap Esfand, starts Wednesday") << 1403 << 12 << "اسفند 1403" << 30 << 4;
        QTest::newRow("1402/12 common Esfand, starts Tuesday") << 1402 << 12 << "اسفند 1402" << 29 << 3;
        QTest::newRow("1404/01 starts Friday") << 1404 << 1 << "فروردين 1404" << 31 << 6;
        QTest::newRow("1404/07 thirty days, starts Tuesday") << 1404 << 7 << "مهر 1404" << 30 << 3;
    }

    void monthGrid()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, title);
        QFETCH(int, days);
        QFETCH(int, firstColumn);
        JalaliCalendar calendar;
        calendar.showMonth(year, month);
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        QCOMPARE(calendar.title(), title);
        QCOMPARE(calendar.daysInMonth(), days);
        QCOMPARE(calendar.firstColumn(), firstColumn);
        QVERIFY(calendar.dayButton(days));
        QVERIFY(calendar.dayButton(days)->isVisible());
        QCOMPARE(calendar.dayButton(days + 1), nullptr);
        // cellOf gives (column, week row); day 8 is one week on, so same column, next row.
        QCOMPARE(calendar.cellOf(1), QPoint(firstColumn, 0));
        QCOMPARE(calendar.cellOf(8), QPoint(firstColumn, 1));
        // Right to left: a day lies left of the day before it within a week
        // and the next week starts again at the right.
        const int saturday = 8 - firstColumn; // the first Saturday after the 1st
        // E.g. firstColumn 4 gives saturday 4: day 3 sits in the Friday column 6 of week 0, day 4
        // in column 0 of week 1, day 5 to its left. For 1404/01, firstColumn 6 gives saturday 2.
        QVERIFY(calendar.dayButton(saturday + 1)->x() < calendar.dayButton(saturday)->x());
        QVERIFY(calendar.dayButton(saturday)->x() > calendar.dayButton(saturday - 1)->x());
        QVERIFY(calendar.dayButton(saturday)->y() > calendar.dayButton(saturday - 1)->y());
    }

    // Only zero-padded yyyy/mm/dd in ASCII digits with a day that exists in that month passes;
    // Esfand 30 passes in 1403 but not in 1402.
    void readDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("date string") << "1403/12/30" << true;
        QTest::newRow("Esfand 30 of a common year") << "1402/12/30" << false;
        QTest::newRow("month 13") << "1403/13/01" << false;
        QTest::newRow("day 00") << "1403/01/00" << false;
        QTest::newRow("unpadded") << "1403/1/5" << false;
        QTest::newRow("Persian digits") << "۱۴۰۳/۱۲/۰۱" << false;
        QTest::newRow("typed short entry") << "5" << false;
        QTest::newRow("empty") << "" << false;
    }

    void readDate()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(JalaliCalendar::readDate(text).has_value(), valid);
    }

    void pickingDayWritesBox_data()
    {
        QTest::addColumn<QString>("inBox");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("written");
        // The popup opens on the box's month when the box holds a valid date, else on today's
        // month 1393/02; the clicked day replaces the day part.
        QTest::newRow("opens on the box's date") << "1403/12/05" << 30 << "1403/12/30";
        QTest::newRow("empty box opens on today") << "" << 1 << "1393/02/01";
        QTest::newRow("short entry opens on today") << "5" << 31 << "1393/02/31";
        QTest::newRow("impossible date opens on today") << "1402/12/30" << 9 << "1393/02/09";
    }

    void pickingDayWritesBox()
    {
        QFETCH(QString, inBox);
        QFETCH(int, day);
        QFETCH(QString, written);
        ScriptedMessages messages;
        DateField field(messages, [] { return QStringLiteral("93"); },
                        [] { return QString::fromUtf16(kToday); });
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        field.setText(inBox);
        QTest::mouseClick(field.calendarButton(), Qt::LeftButton);
        JalaliCalendar *calendar = field.calendar();
        QTRY_VERIFY(calendar->isVisible());
        // Only the first 8 characters, "yyyy/mm/", are compared: the month the popup opened on.
        QCOMPARE(JalaliCalendar::dateString(calendar->year(), calendar->month(), 1).left(8), written.left(8));
        QTest::mouseClick(calendar->dayButton(day), Qt::LeftButton);
        QCOMPARE(field.box()->text(), written);
        // Picking a day closes the popup and shows no message.
        QVERIFY(!calendar->isVisible());
        QVERIFY(messages.shown.isEmpty());
    }

    // With the calendar button beside it, the box still completes the short entry "152" on Enter
    // to 1393/02/15.
    void boxKeepsItsEnterCompletion()
    {
        ScriptedMessages messages;
        DateField field(messages, [] { return QStringLiteral("93"); },
                        [] { return QString::fromUtf16(kToday); });
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        field.box()->setFocus();
        QTest::keyClicks(field.box(), QStringLiteral("152"));
        QTest::keyClick(field.box(), Qt::Key_Return);
        QCOMPARE(field.text(), QStringLiteral("1393/02/15"));
    }

    void monthBackAndForward_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("forward out of Esfand") << "1403/12/10" << true << 1404 << 1 << 31;
        QTest::newRow("back out of Farvardin") << "1404/01/10" << false << 1403 << 12 << 30;
        // 1404/06 has 31 days and 1404/07 only 30, so the last day clicked differs from the one
        // started on.
        QTest::newRow("forward within the year") << "1404/06/31" << true << 1404 << 7 << 30;
        QTest::newRow("back within the year") << "1402/02/01" << false << 1402 << 1 << 31;
    }

    void monthBackAndForward()
    {
        QFETCH(QString, from);
        QFETCH(bool, forward);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        JalaliCalendar calendar;
        QVERIFY(calendar.setDate(from));
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        QTest::mouseClick(forward ? calendar.nextButton() : calendar.previousButton(), Qt::LeftButton);
        QCOMPARE(calendar.year(), year);
        QCOMPARE(calendar.month(), month);
        QCOMPARE(calendar.daysInMonth(), days);
        QSignalSpy picked(&calendar, &JalaliCalendar::picked);
        QTest::mouseClick(calendar.dayButton(days), Qt::LeftButton);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.at(0).at(0).toString(), JalaliCalendar::dateString(year, month, days));
    }
};

// A QApplication is needed, since the tests show widgets.
QTEST_MAIN(TestJalaliCalendar)
#include "tst_jalalicalendar.moc"
