#pragma once

#include "status.h"

#include <QString>

class Workstation;

// What the change history keeps of log-ins beside the session registry
// (user2, which holds only who is logged in now): each log-in and log-out
// as an event row of table user2, a refused log-in with the name typed, and
// every write to user_pas that log-in itself makes. Nothing is kept where
// the database keeps no history.
namespace SessionLog {

// Removes the accounts without a name, each removal a row of the history
// (the program's own change), all in one transaction.
Status removeNameless(Workstation &ws);
// A log-in refused: the name as typed. Kept when it can be; the refusal
// stands either way.
void refused(Workstation &ws, const QString &typedName);
// An accepted log-in, in the caller's transaction with its session row.
Status loggedIn(Workstation &ws, const QString &name, int sessionId);
// The current user leaves (another logs in on this workstation, or the
// program ends); nothing when nobody is logged in.
Status loggedOut(Workstation &ws);

// For a user with every right, once logged in: the warning that the
// history's chain does not hold, or an empty text.
QString chainNotice(Workstation &ws);

} // namespace SessionLog
