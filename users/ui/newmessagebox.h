#pragma once

#include "messagepoll.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The box that shows a message that has arrived: who sent it, on which
// date and at what time, and its text, read-only; reply or back. Shown
// without blocking the other windows, centred on the desktop, on top, with
// no title-bar buttons.
class NewMessageBox : public QDialog
{
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("پيام جديد");
    static inline const QString kFromLabel = QStringLiteral("پيام توسط :");
    static inline const QString kDateLabel = QStringLiteral("در تاريخ :");
    static inline const QString kTimeLabel = QStringLiteral("در ساعت :");
    static inline const QString kSentLabel = QStringLiteral("ارسال شده");
    static inline const QString kTextLabel = QStringLiteral("متن پيام :");
    static inline const QString kReply = QStringLiteral("پاسخ دادن");
    static inline const QString kBack = QStringLiteral("بازگشت");

    explicit NewMessageBox(QWidget *parent = nullptr);

    void showMessage(const MessagePoll::Message &message);
    const MessagePoll::Message &message() const { return m_message; }

    QString senderText() const;
    QString dateText() const;
    QString timeText() const;
    QString messageText() const;
    QPushButton *replyButton() const { return m_reply; }
    QPushButton *backButton() const { return m_backButton; }

Q_SIGNALS:
    // "پاسخ دادن": the box has closed; open the send-message screen.
    void replyRequested();

private:
    QLabel *valueLabel(const QString &name);
    void reply();

    MessagePoll::Message m_message;
    QLabel *m_sender;
    QLabel *m_date;
    QLabel *m_time;
    QLineEdit *m_text;
    QPushButton *m_reply;
    QPushButton *m_backButton;
};
