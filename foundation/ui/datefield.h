#pragma once

#include <QWidget>

#include <functional>

class DateBox;
class JalaliCalendar;
class Messages;
class QToolButton;

// A date box with a small button beside it that opens a Jalali month to
// pick the date from. The box keeps all its own behaviour (Enter completes
// a short entry and moves on); a picked day writes yyyy/mm/dd into it.
class DateField : public QWidget
{
    Q_OBJECT
public:
    // The same arguments as DateBox's; todayEntryDate also opens the calendar
    // when the box holds no date.
    DateField(Messages &messages, std::function<QString()> fiscalYear, std::function<QString()> todayEntryDate,
              QWidget *parent = nullptr);

    DateBox *box() const { return m_box; }
    QToolButton *calendarButton() const { return m_button; }
    JalaliCalendar *calendar() const { return m_calendar; }

    QString text() const;
    void setText(const QString &text);

    // Opens the calendar below the field on the box's date, or on today's
    // entry date when the box does not hold a date string.
    void openCalendar();

private:
    std::function<QString()> m_today;
    DateBox *m_box;
    QToolButton *m_button;
    JalaliCalendar *m_calendar;
};
