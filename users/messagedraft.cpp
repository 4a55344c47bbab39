/*
 * Writes a message draft into the Message table. open takes one clock reading for the date and
 * time, clears the text and the sent flag, opens the session registry and picks a recipient.
 * setText checks the text before keeping it. send inserts a single row with the waiting alarm;
 * after a successful send, further calls do nothing until open runs again.
 */
#include "messagedraft.h"

#include "clock.h"
#include "database.h"
#include "messagepoll.h"
#include "persiancalendar.h"
#include "storedtext.h"
#include "workstation.h"

#include <QSqlQuery>

namespace {

// An empty text, never a missing (NULL) one.
QString filled(const QString &text)
{
    // A non-null empty string, so an unset field is bound as empty text rather than NULL.
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

MessageDraft::MessageDraft(Workstation &workstation) : m_ws(workstation), m_sessions(workstation) {}

Status MessageDraft::open(const QString &replyTo)
{
    m_sender = m_ws.user().name();
    // The date and the time of one reading of the clock.
    m_time = m_ws.clock().now();
    m_date = PersianCalendar::entryDate(m_time.date());
    m_text.clear();
    m_sent = false;
    if (Status st = m_sessions.open(); !st.ok())
        return st;
    // replyTo wins when it is given and has a session row. Otherwise the latest row of someone
    // other than the sender is chosen; when neither fits, the choice stays where opening the
    // registry left it.
    if (replyTo.isEmpty() || !m_sessions.chooseLatest([&](const QString &user) { return user == replyTo; }))
        (void)m_sessions.chooseLatest([this](const QString &user) { return user != m_sender; });
    return Status::success();
}

void MessageDraft::close()
{
    m_sessions.close();
}

Status MessageDraft::setText(const QString &text)
{
    // The length limit of 50 is checked before the column check, so overlong text gets this
    // system's own message.
    if (text.size() > kMaxText)
        return Status::failure(kTextTooLong.arg(kMaxText));
    // Written straight to the table, not through a record set: its own check here.
    if (Status st = StoredText::check(MessagePoll::kTable, QStringLiteral("text"), text,
                                      kTextLabel.section(u':', 0, 0).trimmed());
        !st.ok())
        return st;
    // A refused text leaves the previous one in place.
    m_text = text;
    return Status::success();
}

Status MessageDraft::send()
{
    // Keeps a second send from inserting the row again.
    if (m_sent)
        return Status::success();
    const QString user = m_sessions.selectedUser();
    const QString computer = m_sessions.selectedComputer();
    const QStringList columns{QStringLiteral("user"),        QStringLiteral("data"),
                              QStringLiteral("time"),        QStringLiteral("text"),
                              QStringLiteral("sendto_user"), QStringLiteral("sendto_comp"),
                              QStringLiteral("alarm")};
    Database &db = m_ws.db();
    // The values follow the order of the columns; the returned key is read by an empty callback
    // and not kept.
    const Status st = db.exec(db.dialect().insertReturningKey(MessagePoll::kTable, columns),
                              {filled(m_sender), filled(m_date), m_time, filled(m_text), filled(user),
                               filled(computer), MessagePoll::kWaiting},
                              [](const QSqlQuery &) {});
    // m_sent stays false on failure, so send() can be tried again.
    if (!st.ok())
        return Status::failure(kSendFailed.arg(st.message()));
    m_sent = true;
    return Status::success();
}
