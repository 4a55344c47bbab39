#pragma once

#include "sessionregistry.h"
#include "status.h"

#include <QDateTime>
#include <QString>

class Workstation;

// A short message being written on the send-message screen: sender, date
// and time fixed when the screen opens, the text typed, the recipient
// chosen from the session registry. Nothing is written before send(), so
// going back leaves no row. All texts of that screen stand here.
class MessageDraft
{
public:
    static inline const QString kCaption = QStringLiteral("ارسال پيام");
    static inline const QString kSenderLabel = QStringLiteral("فرستنده :");
    static inline const QString kDateLabel = QStringLiteral("تاريخ :");
    static inline const QString kTimeLabel = QStringLiteral("ساعت :");
    static inline const QString kTextLabel = QStringLiteral("متن پيام :");
    static inline const QString kRecipientLabel = QStringLiteral("گيرنده :");
    static inline const QString kSendButton = QStringLiteral("ارسال پيام");
    static inline const QString kBackButton = QStringLiteral("بازگشت");
    // Refusal of this system's own.
    static inline const QString kTextTooLong = QStringLiteral("متن پيام حداكثر %1 حرف مي تواند باشد");
    static inline const QString kSendFailed = QStringLiteral("ارسال پيام: %1");

    static constexpr int kMaxText = 50;

    explicit MessageDraft(Workstation &workstation);

    // Starts a new message from the current user, now, and reads the
    // session registry for the recipients. The recipient chosen at first is
    // `replyTo` (its latest session row) when given and listed, else the
    // latest log-in of someone other than the sender; only when the list
    // holds nobody else, its first row.
    Status open(const QString &replyTo = QString());
    void close();
    bool isOpen() const { return m_sessions.isOpen(); }

    SessionRegistry &sessions() { return m_sessions; }
    const QString &sender() const { return m_sender; }
    const QString &date() const { return m_date; }
    const QDateTime &time() const { return m_time; }

    const QString &text() const { return m_text; }
    Status setText(const QString &text);
    // The user of the chosen session row.
    QString recipient() const { return m_sessions.selectedUser(); }

    // Stores the message for the chosen recipient with alarm "y". With an
    // empty registry the recipient fields are stored empty. A message is
    // stored once: after a success, send() does nothing more.
    Status send();
    bool isSent() const { return m_sent; }

private:
    Workstation &m_ws;
    SessionRegistry m_sessions;
    QString m_sender;
    QString m_date;
    QDateTime m_time;
    QString m_text;
    bool m_sent = false;
};
