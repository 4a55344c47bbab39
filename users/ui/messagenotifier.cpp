#include "messagenotifier.h"

#include "messagepoll.h"
#include "messages.h"
#include "messageservice.h"
#include "newmessagebox.h"
#include "workstation.h"

#include <QScopedValueRollback>

MessageNotifier::MessageNotifier(Workstation &workstation, NewMessageBox &box, QObject *parent)
    : QObject(parent), m_ws(workstation), m_box(box)
{
}

void MessageNotifier::poll()
{
    // An error box waits for the user while the ticks go on: no second poll meanwhile.
    // Nor while the window waits for the database on another call.
    // Nor while a notice or question waits for the user's answer: a server
    // that has stopped answering would keep the user from it at every tick.
    if (m_busy || m_box.isVisible() || !m_ws.user().isLoggedIn() || !m_ws.isConnected() || m_ws.db().isWaiting()
        || DesktopMessages::waitsForAnswer())
        return;
    const QScopedValueRollback busy(m_busy, true);
    MessagePoll mailbox(m_ws.db());
    MessagePoll::Outcome outcome = MessagePoll::Outcome::Nothing;
    MessagePoll::Message message;
    if (Status st = mailbox.poll(m_ws.user().name(), &outcome, &message); !st.ok()) {
        if (!m_failing) {
            m_failing = true;
            m_ws.messages().error(st.message());
        }
        return;
    }
    m_failing = false;
    if (outcome == MessagePoll::Outcome::Delivered)
        m_box.showMessage(message);
}
