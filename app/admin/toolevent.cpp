/*
 * Writes one history row for a whole-database action of this tool, naming the tool and the account
 * that ran it. A failure of that write only reaches the error stream and never turns into a
 * failure of the work.
 */
#include "toolevent.h"

#include "clock.h"
#include "database.h"
#include "persiancalendar.h"
#include "storedtext.h"

#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace ToolEvent {

AuditContext context(const Clock &clock)
{
    // USER, then USERNAME, then on Unix the effective uid's account name, or the bare uid number
    // when the system has no entry for it.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
#ifdef Q_OS_UNIX
    // A scheduled job runs without USER: the account it runs under, from the system.
    if (user.isEmpty()) {
        const passwd *account = getpwuid(geteuid());
        user = account ? QString::fromLocal8Bit(account->pw_name) : QString::number(geteuid());
    }
#endif
    const QDateTime now = clock.now();
    // The host name is cut at its first dot and then to 15 characters, so a.example.org becomes a.
    return {QStringLiteral("deposit-admin (%1)").arg(user), QSysInfo::machineHostName().section(u'.', 0, 0).left(15),
            PersianCalendar::entryDate(now.date()), now};
}

void record(Database &db, const QString &action, const QList<Auditor::FieldChange> &details, const Clock &clock,
            QTextStream &err)
{
    if (!Auditor::isKept(db)) {
        err << "deposit-admin: " << db.describe() << " keeps no current change history, so this is not recorded in it"
            << Qt::endl;
        return;
    }
    // A failed write is only reported, since record returns nothing to its caller.
    if (Status st = Auditor::recordEvent(db, context(clock), action, QString(), 0, details); !st.ok())
        err << "deposit-admin: not recorded in the change history: " << StoredText::escapedMessage(st.message())
            << Qt::endl;
}

} // namespace ToolEvent
