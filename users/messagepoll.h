#pragma once

#include "status.h"

#include <QDateTime>
#include <QString>

class Database;

// The mailbox side of the short messages between workstations: the Message
// table and the meaning of its `alarm` values.
//
//   "y"    waiting to be shown to `sendto_user`      -> "n" when shown
//   "msg"  waiting, to be acknowledged unseen        -> "no" when acknowledged
//   "n", "no"  final
//
// A poll reads only the pending rows addressed to one user name (through
// the index on `alarm`), never the whole table, and takes the oldest of
// them. Taking is a conditional update from the pending to the final value,
// so when the same name is logged in on two workstations exactly one of
// them takes a message.
class MessagePoll
{
public:
    static inline const QString kTable = QStringLiteral("Message");
    static inline const QString kWaiting = QStringLiteral("y");
    static inline const QString kShown = QStringLiteral("n");
    static inline const QString kSilent = QStringLiteral("msg");
    static inline const QString kAcknowledged = QStringLiteral("no");

    // A pending message as the new-message box shows it.
    struct Message
    {
        int id = -1;
        QString sender;   // `user`
        QString date;     // `data`, the sender's Jalali date when it was written
        QDateTime time;   // `time`
        QString text;
        QString alarm;    // "y" or "msg"

        bool isValid() const { return id >= 0; }
        bool isSilent() const { return alarm == kSilent; }
    };

    enum class Outcome {
        Nothing,      // no pending message for this user, or another workstation took it first
        Acknowledged, // a "msg" row became "no"; nothing is to be shown
        Delivered,    // a "y" row became "n"; show it
    };

    explicit MessagePoll(Database &db);

    // The oldest pending message addressed to `recipient` (an invalid one
    // when there is none or the name is empty).
    Status head(const QString &recipient, Message *out);
    // Marks `message` shown or acknowledged. *taken is false when another
    // workstation has marked it first.
    Status take(const Message &message, bool *taken);
    // One tick of the poll: head(), then take().
    Status poll(const QString &recipient, Outcome *outcome, Message *message);

private:
    Database &m_db;
};
