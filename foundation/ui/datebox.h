#pragma once

#include <QLineEdit>

#include <functional>

class Messages;

// A date box: Enter completes a short entry (today, a day of this month,
// ddmm, ddm, ddmmyy) and moves on to the next box. Leaving it otherwise
// leaves the text alone.
class DateBox : public QLineEdit
{
    Q_OBJECT
public:
    // fiscalYear and todayEntryDate are read at every completion.
    DateBox(Messages &messages, std::function<QString()> fiscalYear, std::function<QString()> todayEntryDate,
            QWidget *parent = nullptr);

    // The box that takes the focus after completion; the next in the tab chain when unset.
    void setNext(QWidget *next) { m_next = next; }
    void complete();

Q_SIGNALS:
    void completed(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Messages &m_messages;
    std::function<QString()> m_fiscalYear;
    std::function<QString()> m_today;
    QWidget *m_next = nullptr;
};
