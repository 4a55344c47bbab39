#include "datefield.h"

#include "datebox.h"
#include "jalalicalendar.h"

#include <QHBoxLayout>
#include <QToolButton>

// Pairs a DateBox with a button that opens a JalaliCalendar popup below the field. text() and
// setText() go straight to the box, and the box is the focus proxy, so focusing the field focuses
// the box. The field keeps its own copy of today's-date callback for opening the calendar on a box
// that holds no date.
DateField::DateField(Messages &messages, std::function<QString()> fiscalYear, std::function<QString()> todayEntryDate,
                     QWidget *parent)
    : QWidget(parent), m_today(todayEntryDate),
      m_box(new DateBox(messages, std::move(fiscalYear), std::move(todayEntryDate))), m_button(new QToolButton),
      m_calendar(new JalaliCalendar(this))
{
    // Hidden until the button opens it.
    m_calendar->hide();
    m_button->setText(QStringLiteral("…"));
    // Clicking the button leaves the focus in the box.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolButtonStyle(Qt::ToolButtonTextOnly);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(m_box, 1);
    row->addWidget(m_button);
    setFocusProxy(m_box);

    connect(m_button, &QToolButton::clicked, this, &DateField::openCalendar);
    connect(m_calendar, &JalaliCalendar::picked, this, [this](const QString &date) {
        // A picked date is set as it is, without completion and without emitting completed.
        m_box->setText(date);
        m_box->setFocus(Qt::OtherFocusReason);
    });
}

QString DateField::text() const
{
    return m_box->text();
}

void DateField::setText(const QString &text)
{
    m_box->setText(text);
}

void DateField::openCalendar()
{
    // When the box's text is not a date the calendar accepts, the calendar opens on today's entry
    // date.
    if (!m_calendar->setDate(m_box->text()))
        m_calendar->setDate(m_today());
    // Right to left: the popup's right edge lines up with the field's right edge.
    m_calendar->popupAt(mapToGlobal(QPoint(width() - 1, height())));
}
