#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

class Clock;
class ConnectionString;

// Putting a backup in the place of the office's database:
//   deposit-admin restore --from FILE --connection "<connection string>" [--ignore-sessions]
// The embedded database: FILE is a backup file (deposit-admin backup, or a
// daily backup of the desktop program), checked before anything is touched;
// the replaced database is kept beside it and the backup takes its place in
// one rename. PostgreSQL: FILE is a dump of deposit-admin backup, restored
// by pg_restore in one transaction after the database as it is has been
// dumped beside FILE. SQL Server: refused, its own RESTORE DATABASE is used.
// Refused while a workstation may be logged in on the database.
bool isRestoreCommand(const QStringList &arguments);
// 0 on success, 2 on a usage error, 1 on a failure (the database unchanged).
// `clock` tells which sessions are recent enough to count as logged in.
int runRestoreCommand(const QStringList &arguments, QTextStream &out, QTextStream &err, const Clock &clock);

// What backup and restore say for a SQL Server database, whose backups are the server's own.
QString sqlServerBackups();
// Whether the connection string names a SQL Server database (told without connecting).
bool namesSqlServer(const ConnectionString &connection);
