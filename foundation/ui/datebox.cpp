#include "datebox.h"

#include "dateentry.h"
#include "messages.h"

#include <QKeyEvent>

// A line edit for dates: Enter runs completeDateEntry on the text, the fiscal year and today's
// entry date, both fetched through the callbacks at that moment, then emits completed and passes
// the focus on. Digits are turned to ASCII as they are typed.
DateBox::DateBox(Messages &messages, std::function<QString()> fiscalYear, std::function<QString()> todayEntryDate,
                 QWidget *parent)
    : QLineEdit(parent), m_messages(messages), m_fiscalYear(std::move(fiscalYear)), m_today(std::move(todayEntryDate))
{
    setLayoutDirection(Qt::LeftToRight);
    setAlignment(Qt::AlignCenter);
    // Digits typed on a Persian keyboard become ASCII digits as they are
    // typed: what the box holds is what is stored and compared.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &typed) {
        // textEdited fires only for the user's edits, not for setText, so the setText below does
        // not run this again.
        const QString ascii = asciiDigits(typed);
        if (ascii == typed)
            return;
        // setText moves the cursor to the end; the position is saved and put back.
        const int at = cursorPosition();
        setText(ascii);
        setCursorPosition(at);
    });
}

void DateBox::complete()
{
    const DateCompletion done = completeDateEntry(text(), m_fiscalYear(), m_today());
    // A too-long entry keeps its text as typed, yet completed is still emitted and the focus still
    // moves on.
    if (done.tooLong)
        m_messages.inform(kDateTooLongMessage);
    else
        setText(done.text);
    Q_EMIT completed(text());
    if (m_next)
        m_next->setFocus(Qt::TabFocusReason);
    else
        focusNextChild();
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    // Both the main Return key and the keypad Enter complete; the event is accepted here and not
    // passed on.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        complete();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
