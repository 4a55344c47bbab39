#pragma once

#include "audit.h"

#include <QTextStream>

class Clock;
class Database;

// What the tool did to a whole database (a restore, a copy, an upgrade of
// its tables), kept as one row of that database's change history once the
// work is done, under the tool and the computer's user who ran it. A
// database without a current history (a backup from before it, say) gets
// no row: the error stream says so and the work stands.
namespace ToolEvent {

// "deposit-admin (USER)", this computer, the clock's date and time.
AuditContext context(const Clock &clock);
void record(Database &db, const QString &action, const QList<Auditor::FieldChange> &details, const Clock &clock,
            QTextStream &err);

} // namespace ToolEvent
