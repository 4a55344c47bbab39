#pragma once

#include "keyboardrule.h"
#include "messagedraft.h"

#include <QDialog>

class DataGrid;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class SessionModel;
class Workstation;

// Writing a short message: sender, date and time of the new message, its
// text (at most 50 characters, cut by the box itself), the session rows to
// choose the recipient from, a gauge, and send / back. Stays on top and has
// no title-bar buttons. A failed send leaves the screen open with the
// message unsent; back writes nothing.
class SendMessageScreen : public QDialog
{
    Q_OBJECT
public:
    explicit SendMessageScreen(Workstation &workstation, QWidget *parent = nullptr);

    MessageDraft &draft() { return m_draft; }
    QLineEdit *textBox() const { return m_text; }
    // The grid, made by the first showing; nullptr before.
    DataGrid *grid() const { return m_grid; }
    QProgressBar *gauge() const { return m_gauge; }
    QLabel *recipientLabel() const { return m_recipient; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *backButton() const { return m_back; }

    // Shows the screen for an answer to `sender`: the sender's latest
    // session row is the chosen recipient.
    void showReplyTo(const QString &sender);
    // "ارسال پيام".
    void send();
    // "بازگشت": nothing is stored.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *valueLabel();
    void showRecipient();

    Workstation &m_ws;
    MessageDraft m_draft;
    KeyboardRule m_keyboard;
    QLabel *m_sender;
    QLabel *m_date;
    QLabel *m_time;
    QLineEdit *m_text;
    QWidget *m_gridPlace;
    SessionModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_recipient;
    QProgressBar *m_gauge;
    QPushButton *m_send;
    QPushButton *m_back;
    // The recipient of the next showing (an answer's), taken by it.
    QString m_replyTo;
};
