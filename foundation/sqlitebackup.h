#pragma once

#include "status.h"

#include <QFileDevice>
#include <QString>
#include <QStringList>

class Database;

// Backups of the embedded (SQLite) database: written by deposit-admin backup
// and by the desktop program at the first log-in of a day, and checked again
// before deposit-admin restore puts one in the database's place.
namespace SqliteBackup {

// Owner and group only: a backup holds the accounts' password hashes.
QFileDevice::Permissions permissions();

// Writes a consistent copy of the open embedded database `db` to `path`,
// which must not exist. VACUUM INTO writes it while others keep working,
// into a temporary file beside `path`; that file is synced, passes
// PRAGMA integrity_check and only then takes the name. A failure leaves no
// file behind; an earlier file of the name is never replaced.
Status write(Database &db, const QString &path);

// Opens the file at `path` as an SQLite database without writing anything to
// it or beside it, and runs PRAGMA integrity_check. A failure says why: not
// there, not a database, damaged.
Status check(const QString &path);

// The program's tables (Schema, apart from the optional ones) that the
// SQLite file at `path` lacks; a failure when it cannot be read.
Status missingTables(const QString &path, QStringList *missing);

} // namespace SqliteBackup
