/*
 * Shows one Jalali month as a grid of day buttons. The constructor makes all 31 buttons once, and
 * fill() places and shows only those the month has. m_year and m_month hold the shown month, and
 * every change of it goes through showMonth(), which refills. m_marked holds the chosen day across
 * month changes. pick() marks a day, refills, hides a popup and emits the date string.
 */
#include "jalalicalendar.h"

#include "persiancalendar.h"

#include <QCalendar>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kWeekDays = 7;
constexpr int kMaxDays = 31;

// Saturday first, as the Persian week runs.
constexpr const char16_t *kWeekdayInitials[kWeekDays] = {
    u"ش", u"ی", u"د", u"س", u"چ", u"پ", u"ج",
};

// A fresh Jalali calendar object for each call.
QCalendar jalali()
{
    return QCalendar(QCalendar::System::Jalali);
}

// Pads to two digits: 3 gives "03", while 12 stays "12".
QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

} // namespace

JalaliCalendar::JalaliCalendar(QWidget *parent)
    : QFrame(parent), m_title(new QLabel), m_previous(new QToolButton), m_next(new QToolButton),
      m_days(new QGridLayout)
{
    // Right to left also makes grid column 0, Saturday, the rightmost.
    setLayoutDirection(Qt::RightToLeft);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);

    // Right to left: the earlier month sits on the right, the later on the left.
    m_previous->setArrowType(Qt::RightArrow);
    m_next->setArrowType(Qt::LeftArrow);
    m_previous->setAutoRaise(true);
    m_next->setAutoRaise(true);
    connect(m_previous, &QToolButton::clicked, this, &JalaliCalendar::previousMonth);
    connect(m_next, &QToolButton::clicked, this, &JalaliCalendar::nextMonth);
    m_title->setAlignment(Qt::AlignCenter);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);

    auto *header = new QHBoxLayout;
    header->addWidget(m_previous);
    header->addWidget(m_title, 1);
    header->addWidget(m_next);

    m_days->setSpacing(1);
    // Grid row 0 holds the weekday initials; day rows start at 1.
    for (int column = 0; column < kWeekDays; ++column) {
        auto *label = new QLabel(QString::fromUtf16(kWeekdayInitials[column]));
        label->setAlignment(Qt::AlignCenter);
        m_days->addWidget(label, 0, column);
    }
    // One button per possible day; fill() decides which of them show and where.
    for (int day = 1; day <= kMaxDays; ++day) {
        auto *button = new QToolButton(this);
        button->setText(QString::number(day));
        button->setAutoRaise(true);
        button->setCheckable(true);
        // Every button gets the width of two digits plus padding, so one-digit and two-digit days
        // line up in even columns.
        button->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00")) + 14);
        connect(button, &QToolButton::clicked, this, [this, day] { pick(day); });
        m_dayButtons << button;
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addLayout(header);
    column->addLayout(m_days);

    // The calendar starts on the current Jalali month, converted from today's Gregorian date.
    const PersianCalendar::Date today = PersianCalendar::fromGregorian(QDate::currentDate());
    showMonth(today.year, today.month);
}

std::optional<JalaliCalendar::YearMonthDay> JalaliCalendar::readDate(const QString &text)
{
    // Length and slash positions are checked first, so the digit indexes below stay inside the
    // string.
    if (text.size() != 10 || text[4] != u'/' || text[7] != u'/')
        return std::nullopt;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    // For example, "1403/12/30" gives year 1403, month 12 and day 30.
    const YearMonthDay parts{text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt()};
    // Year 0 is refused, and isDateValid refuses month 13 or day 31 in a shorter month.
    if (parts.year < 1 || !jalali().isDateValid(parts.year, parts.month, parts.day))
        return std::nullopt;
    return parts;
}

QString JalaliCalendar::dateString(int year, int month, int day)
{
    // dateString(1403, 1, 5) gives "1403/01/05".
    return QString::number(year).rightJustified(4, u'0') + u'/' + twoDigits(month) + u'/' + twoDigits(day);
}

bool JalaliCalendar::setDate(const QString &text)
{
    const std::optional<YearMonthDay> parts = readDate(text);
    if (!parts)
        return false;
    // The mark stays set when the month changes, and fill() checks its button only while its month
    // is shown.
    m_marked = parts;
    showMonth(parts->year, parts->month);
    return true;
}

void JalaliCalendar::showMonth(int year, int month)
{
    m_year = year;
    m_month = month;
    fill();
}

void JalaliCalendar::nextMonth()
{
    // Month 12 rolls over to month 1 of the next year; previousMonth() goes from 1403/01 back to
    // 1402/12.
    if (m_month == 12)
        showMonth(m_year + 1, 1);
    else
        showMonth(m_year, m_month + 1);
}

void JalaliCalendar::previousMonth()
{
    if (m_month == 1)
        showMonth(m_year - 1, 12);
    else
        showMonth(m_year, m_month - 1);
}

// QCalendar takes the month before the year.
int JalaliCalendar::daysInMonth() const
{
    return jalali().daysInMonth(m_month, m_year);
}

int JalaliCalendar::firstColumn() const
{
    const QCalendar calendar = jalali();
    const int dayOfWeek = calendar.dayOfWeek(calendar.dateFromParts(m_year, m_month, 1)); // Monday 1 .. Sunday 7
    // Qt numbers Monday 1 through Sunday 7, and Saturday is 6. A Saturday 1st gives (6-6+7)%7 = 0,
    // a Sunday 1st gives 1, and a Friday 1st gives 6.
    return (dayOfWeek - Qt::Saturday + kWeekDays) % kWeekDays;
}

QString JalaliCalendar::title() const
{
    return PersianCalendar::monthNameForCode(twoDigits(m_month)) + u' ' + QString::number(m_year);
}

QToolButton *JalaliCalendar::dayButton(int day) const
{
    // A button exists for days beyond the month, but they are refused here.
    if (day < 1 || day > daysInMonth())
        return nullptr;
    return m_dayButtons[day - 1];
}

QPoint JalaliCalendar::cellOf(int day) const
{
    // Days count on from the 1st's column. With firstColumn() 3, day 10 falls in cell 12: column 5
    // of row 1.
    const int cell = firstColumn() + day - 1;
    return QPoint(cell % kWeekDays, cell / kWeekDays);
}

void JalaliCalendar::fill()
{
    m_title->setText(title());
    const int days = daysInMonth();
    for (int day = 1; day <= kMaxDays; ++day) {
        QToolButton *button = m_dayButtons[day - 1];
        // Taken out before being placed again, so a button never holds its old cell from the last
        // month.
        m_days->removeWidget(button);
        if (day > days) {
            button->hide();
            continue;
        }
        const QPoint cell = cellOf(day);
        m_days->addWidget(button, cell.y() + 1, cell.x()); // row 0 holds the weekday initials
        // Buttons are checkable, so a click toggles them; each refill resets the check to the
        // marked day only.
        button->setChecked(m_marked && m_marked->year == m_year && m_marked->month == m_month
                           && m_marked->day == day);
        button->show();
    }
}

void JalaliCalendar::pick(int day)
{
    m_marked = YearMonthDay{m_year, m_month, day};
    fill();
    const QString text = dateString(m_year, m_month, day);
    // Only a popup, made a window by popupAt(), hides itself; an embedded calendar stays shown.
    if (isWindow())
        hide();
    Q_EMIT picked(text);
}

void JalaliCalendar::popupAt(const QPoint &topRight)
{
    // The Popup flag makes this a top-level window that closes when the user clicks outside it.
    setWindowFlags(Qt::Popup);
    adjustSize();
    // Aligns the right edges: with width 200 and topRight.x 500, the left edge is 301 and the last
    // pixel column is 500.
    move(topRight.x() - width() + 1, topRight.y());
    show();
}
