#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include <optional>

class QGridLayout;
class QLabel;
class QToolButton;

// A Jalali month to pick a date from: the month's name and year, month back
// and forward, and the days in weeks from Saturday, right to left. Clicking
// a day emits picked() with the date string yyyy/mm/dd and closes a popup.
class JalaliCalendar : public QFrame
{
    Q_OBJECT
public:
    struct YearMonthDay
    {
        int year = 0;
        int month = 0;
        int day = 0;
    };

    explicit JalaliCalendar(QWidget *parent = nullptr);

    // The parts of a date string ("1403/12/30"); nullopt unless it is exactly
    // ten characters yyyy/mm/dd with ASCII digits naming a real Jalali day.
    static std::optional<YearMonthDay> readDate(const QString &dateString);
    static QString dateString(int year, int month, int day);

    // Shows the month of a date string and marks its day; false (nothing
    // changes) when the text is not a date string.
    bool setDate(const QString &dateString);
    void showMonth(int year, int month);
    void nextMonth();
    void previousMonth();

    int year() const { return m_year; }
    int month() const { return m_month; }
    int daysInMonth() const;
    // Column of the 1st of the shown month, 0 for Saturday through 6 for Friday.
    int firstColumn() const;
    QString title() const;

    // Button of a day of the shown month (1..daysInMonth()), else nullptr.
    QToolButton *dayButton(int day) const;
    // Grid position of a day: row 0 is the first week, column 0 Saturday.
    QPoint cellOf(int day) const;
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }

    // Opens as a popup window with its top right corner at `topRight`.
    void popupAt(const QPoint &topRight);

Q_SIGNALS:
    void picked(const QString &dateString);

private:
    void pick(int day);
    void fill();

    int m_year = 0;
    int m_month = 0;
    std::optional<YearMonthDay> m_marked;
    QLabel *m_title;
    QToolButton *m_previous;
    QToolButton *m_next;
    QGridLayout *m_days;
    QList<QToolButton *> m_dayButtons; // 31, index day - 1
};
