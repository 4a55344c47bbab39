/*
 * Writes log-in events into the change history through the database's Auditor; refused(),
 * loggedIn() and loggedOut() do nothing when the database has none. Each record is made inside a
 * Workstation::ActingAs scope, which sets the name the history row is under for that call.
 * removeNameless() reads the doomed rows for the history before deleting them, because their
 * values are gone after the DELETE.
 */
#include "sessionlog.h"

#include "audit.h"
#include "auditchain.h"
#include "database.h"
#include "workstation.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kAccounts = QStringLiteral("user_pas");
const QString kSessions = QStringLiteral("user2");
const QString kUserName = QStringLiteral("user name");

const QString kChainBroken = QStringLiteral("تاريخچه تغييرات دست خورده است: %1\n"
                                            "آن را با deposit-admin history --verify وارسي كنيد");

} // namespace

namespace SessionLog {

Status removeNameless(Workstation &ws)
{
    Database &db = ws.db();
    const Dialect &d = db.dialect();
    // One WHERE, matching NULL names and, through the single bound empty-string parameter, blank
    // ones; the SELECT and the DELETE both use it, so the audited rows are the deleted rows.
    const QString where = QStringLiteral(" WHERE %1 IS NULL OR %1 = ?").arg(d.quote(kUserName));
    // The program's own change, whoever is at the log-in screen.
    Workstation::ActingAs program(ws, Workstation::kSystemUser);
    // The history rows and the delete share this transaction; every early return leaves it
    // uncommitted.
    Transaction tx(db);
    if (!tx.started().ok())
        return tx.started();
    if (const Auditor *auditor = db.auditor()) {
        QList<std::pair<int, QList<Auditor::FieldChange>>> removed;
        if (Status st = db.exec(QStringLiteral("SELECT * FROM ") + d.quote(kAccounts) + where, {QString()},
                                [&](const QSqlQuery &q) {
                                    const QSqlRecord r = q.record();
                                    QList<Auditor::FieldChange> fields;
                                    for (int i = 0; i < r.count(); ++i) {
                                        // Each field holding a value becomes a change from that
                                        // value to empty; the key column is left out because it
                                        // goes to record() as the row id.
                                        if (r.fieldName(i) != Schema::kKey && !q.value(i).toString().isEmpty())
                                            fields << Auditor::FieldChange{r.fieldName(i), q.value(i).toString(), QString()};
                                    }
                                    removed.append({q.value(Schema::kKey).toInt(), fields});
                                });
            !st.ok())
            return st;
        for (const auto &[id, fields] : std::as_const(removed)) {
            if (Status st = auditor->record(db, kAccounts, id, Auditor::Action::Delete, QString(), fields); !st.ok())
                return st;
        }
    }
    if (Status st = db.exec(QStringLiteral("DELETE FROM ") + d.quote(kAccounts) + where, {QString()}); !st.ok())
        return st;
    return tx.commit();
}

// The result of recordEvent is discarded, so a failed record never turns the refusal into an
// error; the acting name is cut to 50 characters while the field change keeps the typed name
// whole.
void refused(Workstation &ws, const QString &typedName)
{
    const Auditor *auditor = ws.db().auditor();
    if (!auditor)
        return;
    // The name typed is the one the row is under; a blank one is the program's.
    Workstation::ActingAs acting(ws, typedName.trimmed().isEmpty() ? Workstation::kSystemUser : typedName.left(50));
    (void)auditor->recordEvent(ws.db(), Auditor::kLogInRefused, kAccounts, 0, {{kUserName, QString(), typedName}});
}

Status loggedIn(Workstation &ws, const QString &name, int sessionId)
{
    const Auditor *auditor = ws.db().auditor();
    if (!auditor)
        return Status::success();
    Workstation::ActingAs acting(ws, name);
    return auditor->recordEvent(ws.db(), Auditor::kLogIn, kSessions, sessionId, {});
}

Status loggedOut(Workstation &ws)
{
    const Auditor *auditor = ws.db().auditor();
    if (!auditor || !ws.user().isLoggedIn())
        return Status::success();
    Workstation::ActingAs acting(ws, ws.user().name());
    return auditor->recordEvent(ws.db(), Auditor::kLogOut, kSessions, 0, {});
}

QString chainNotice(Workstation &ws)
{
    // A failed verify and a chain that does not hold give the same warning, filled with the
    // failure message or with the problem the report found.
    if (!ws.keepsHistory() || !(ws.user().hasRight(QStringLiteral("all")) || ws.user().isMaintenance()))
        return {};
    AuditChain::Report report;
    if (Status st = AuditChain::verify(ws.db(), &report); !st.ok())
        return kChainBroken.arg(st.message());
    return report.holds ? QString() : kChainBroken.arg(report.problem);
}

} // namespace SessionLog
