/*
 * Polls the Message table for one recipient. head reads the pending rows for that user name and
 * keeps the one with the lowest ID. take moves that row to its final alarm only if the row still
 * holds the alarm that head read. poll chains the two and reports whether this call took the
 * message.
 */
#include "messagepoll.h"

#include "database.h"

#include <QSqlQuery>

MessagePoll::MessagePoll(Database &db) : m_db(db) {}

Status MessagePoll::head(const QString &recipient, Message *out)
{
    *out = Message();
    // An empty name returns the invalid message without running a query.
    if (recipient.isEmpty())
        return Status::success();
    const Dialect &d = m_db.dialect();
    // No ORDER BY: the rows come straight from the alarm index, and the
    // oldest of the few pending ones is picked here.
    const QString sql = QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 WHERE %6 IN (?, ?) AND %8 = ?")
                            .arg(d.quote(QStringLiteral("ID")), d.quote(QStringLiteral("user")),
                                 d.quote(QStringLiteral("data")), d.quote(QStringLiteral("time")),
                                 d.quote(QStringLiteral("text")), d.quote(QStringLiteral("alarm")), d.quote(kTable),
                                 d.quote(QStringLiteral("sendto_user")));
    return m_db.exec(sql, {kWaiting, kSilent, recipient}, [out](const QSqlQuery &q) {
        const int id = q.value(0).toInt();
        // Keeps the smallest ID over all rows: for IDs read as 12, 7, 9 the message is 7. The
        // first row always fills the still-invalid message.
        if (out->isValid() && out->id < id)
            return;
        out->id = id;
        out->sender = q.value(1).toString();
        out->date = q.value(2).toString();
        out->time = q.value(3).toDateTime();
        out->text = q.value(4).toString();
        out->alarm = q.value(5).toString();
    });
}

Status MessagePoll::take(const Message &message, bool *taken)
{
    *taken = false;
    if (!message.isValid())
        return Status::success();
    const Dialect &d = m_db.dialect();
    const QString alarm = d.quote(QStringLiteral("alarm"));
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %2 = ?")
                            .arg(d.quote(kTable), alarm, d.quote(QStringLiteral("ID")));
    const QString final = message.isSilent() ? kAcknowledged : kShown;
    int affected = 0;
    // Matching the old alarm makes the update conditional. One affected row means this call took
    // the message; none means the row had already left that state.
    if (Status st = m_db.exec(sql, {final, message.id, message.alarm}, {}, &affected); !st.ok())
        return st;
    *taken = affected == 1;
    return Status::success();
}

Status MessagePoll::poll(const QString &recipient, Outcome *outcome, Message *message)
{
    *outcome = Outcome::Nothing;
    if (Status st = head(recipient, message); !st.ok())
        return st;
    bool taken = false;
    if (Status st = take(*message, &taken); !st.ok())
        return st;
    if (!taken) {
        *message = Message();
        return Status::success();
    }
    *outcome = message->isSilent() ? Outcome::Acknowledged : Outcome::Delivered;
    return Status::success();
}
