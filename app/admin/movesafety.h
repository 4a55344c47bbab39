#pragma once

#include "status.h"

#include <QString>
#include <QStringList>

class Clock;
class Database;

// What keeps a move of the office's data from losing work: a database in
// use is not copied or restored over, a server database that would count
// bytes rather than letters is not written to, and the database the data
// left is marked so that a workstation still pointed at it stops.
namespace MoveSafety {

// The programs connected to the same server database besides this
// connection, as "user from address (application)"; none on other engines.
Status otherConnections(Database &db, QStringList *others);

// Whether programs have the database open now: the embedded database
// (`db` not yet opened) by a lock tried on its file, a server by its
// other connections. *who says which, for the message.
Status inUse(Database &db, bool *used, QString *who);

// A failure saying how to make the database anew when a PostgreSQL
// database does not keep its text as UTF-8 (a name of 60 Persian letters
// would not fit its columns); success on other engines.
Status requireUtf8(Database &db);

// Leaves MovedMarker in `source`, naming `target` and the clock's time.
Status markMoved(Database &source, const QString &target, const Clock &clock);

} // namespace MoveSafety
