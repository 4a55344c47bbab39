#pragma once

#include "connectionstring.h"
#include "status.h"

#include <QString>
#include <QStringList>

// The PostgreSQL server's own programs for its backups, run for
// deposit-admin backup and restore: pg_dump writes a dump in its custom
// format, pg_restore reads one back. The host, port, user and database of
// the connection string are their arguments; its password goes only into
// the environment of the child process (PGPASSWORD), never onto a command
// line (which every user of the computer can read) or into a message. The
// programs are run directly, without a shell.
class PostgresDump
{
public:
    explicit PostgresDump(ConnectionString connection);

    // pg_dump --format=custom of the connection's database into `path`,
    // which must not exist: the dump goes to a temporary file beside it,
    // which takes the name only once complete and synced, readable by its
    // owner and group only.
    Status dump(const QString &path) const;
    // Whether pg_restore reads `path` as a dump and finds the program's tables in it.
    Status checkDump(const QString &path) const;
    // pg_restore --clean --if-exists --no-owner of `path` into the
    // connection's database, in one transaction: a failure leaves the
    // database as it was.
    Status restore(const QString &path) const;

private:
    // The program's path on the PATH, or a failure that says how to install it.
    static Status locate(const QString &program, QString *path);
    Status run(const QString &program, const QStringList &arguments, QString *output = nullptr) const;
    // Host, port, user and database as options; a failure when no database is named.
    Status connectionArguments(QStringList *arguments) const;

    ConnectionString m_connection;
};
