/*
 * Parses the restore command's arguments, turns away SQL Server connection strings, and sends an
 * SQLite or PostgreSQL target to its own restore path. Both paths refuse while recent session rows
 * suggest a workstation is logged in. Each then keeps the current database beside its replacement
 * before the backup goes in. At the end they read each table's row count back and add one event to
 * the restored database's history. The SQLite path copies the backup into a temporary file beside
 * the database, checks it there, copies the current file aside and only then commits the temporary
 * over it; the PostgreSQL path leaves dump and restore to PostgresDump.
 */
#include "restorecommand.h"

#include "clock.h"
#include "commandexit.h"
#include "connectionstring.h"
#include "database.h"
#include "databasecopy.h"
#include "movesafety.h"
#include "persiancalendar.h"
#include "postgresdump.h"
#include "safefile.h"
#include "sqlitebackup.h"
#include "storedtext.h"
#include "toolevent.h"
#include "unknownargument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// Shown with every usage error of runRestoreCommand: an unknown option, a missing value, a
// repeated option, or a missing --from or --connection.
const QString kUsage = QStringLiteral(
    "usage: deposit-admin restore --from FILE --connection \"<connection string>\" [--ignore-sessions]\n"
    "  the embedded database: FILE is a backup (deposit-admin backup, or a daily backup of the program);\n"
    "  it is checked, the replaced database is kept beside it as <database>.before-restore-<date>-<time>,\n"
    "  and the backup takes its place whole.\n"
    "  PostgreSQL: FILE is a dump of deposit-admin backup, restored with pg_restore in one transaction;\n"
    "  the database as it was is dumped beside FILE first.\n"
    "  SQL Server: use the server's own RESTORE DATABASE, or SQL Server Management Studio.\n"
    "  Refused while a workstation may be logged in (a session of the last 12 hours), and on\n"
    "  PostgreSQL while any other program is connected to the database;\n"
    "  --ignore-sessions: every workstation is certainly closed, whatever the sessions say.\n"
    "  DEPOSIT_CONNECTION stands for --connection when it is not given.\n");

// The program writes no log-out: a session row of the last hours (or later,
// from a workstation whose clock is ahead) may be a workstation still logged in.
constexpr int kSessionHours = 12;

// The parsed command line; from and connection stay empty until their option is given, which is
// how a missing or repeated option is detected.
struct Arguments
{
    QString from;
    QString connection;
    // Set by --ignore-sessions: it skips the session check entirely and, on SQLite, also lets a
    // target that cannot be opened be replaced; it does not skip PostgreSQL's check for other
    // connections.
    bool ignoreSessions = false;
};

// Sessions of the registry that may be workstations logged in on `db`, as
// "user on computer since time"; none when the database has no registry.
Status openSessions(Database &db, const QDateTime &now, QStringList *open)
{
    // Cleared first, so a registry that is absent or fails to read leaves no stale entries behind.
    open->clear();
    QStringList missing;
    if (Status st = db.missingTables(&missing); !st.ok())
        return st;
    // A database without the user2 table has no registry, which counts as nobody logged in rather
    // than as an error.
    if (missing.contains(QStringLiteral("user2")))
        return Status::success();
    const Dialect &d = db.dialect();
    // The cut-off is kSessionHours before now: at 20:00 it is 08:00 that morning. There is no
    // upper bound, so a row stamped in the future still counts.
    const QDateTime since = now.addSecs(-kSessionHours * 3600);
    // Every identifier goes through the dialect's quoting, since user is an SQL keyword and
    // computer-name holds a hyphen.
    return db.exec(QStringLiteral("SELECT %1, %2, %3 FROM %4")
                       .arg(d.quote(QStringLiteral("user")), d.quote(QStringLiteral("computer-name")),
                            d.quote(QStringLiteral("time_sabt")), d.quote(QStringLiteral("user2"))),
                   {}, [&](const QSqlQuery &q) {
                       // A time that cannot be read as a date-time leaves the row uncounted.
                       const QDateTime at = q.value(2).toDateTime();
                       // User and computer names are escaped with StoredText before they can reach
                       // the error stream.
                       if (at.isValid() && at >= since)
                           *open << QStringLiteral("%1 on %2 since %3")
                                        .arg(StoredText::escaped(q.value(0).toString()),
                                             StoredText::escaped(q.value(1).toString()),
                                             at.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
                   });
}

// 0 when nobody may be logged in on `db` (or the caller said so), else the failure.
int refuseWhileLoggedIn(Database &db, const Arguments &a, const Clock &clock, QTextStream &err)
{
    // With --ignore-sessions the registry is not read at all, so an unreadable one does not block
    // the restore.
    if (a.ignoreSessions)
        return 0;
    QStringList open;
    // A read failure refuses as well, because an unknown session state cannot be told from a
    // logged-in one; the message names --ignore-sessions as the way past it.
    if (Status st = openSessions(db, clock.now(), &open); !st.ok())
        return CommandExit::failed(err, QStringLiteral("the sessions of %1 cannot be read (%2); if no workstation "
                                                       "uses it, repeat with --ignore-sessions")
                                            .arg(db.describe(), st.message()));
    if (open.isEmpty())
        return 0;
    return CommandExit::failed(err, QStringLiteral("refused: workstations may still be logged in on %1 (%2); "
                                                   "close the program on each of them first, then repeat with "
                                                   "--ignore-sessions")
                                        .arg(db.describe(), open.join(QStringLiteral("; "))));
}

// The date and time of a kept database in its name: Jalali date, then time, sorting by both.
QString stamp(const Clock &clock)
{
    // One reading of the clock feeds both the date and the time, so the two cannot straddle
    // midnight.
    const QDateTime now = clock.now();
    QString date = PersianCalendar::entryDate(now.date());
    // Slashes in the entry date become dashes so the stamp can sit in a file name; the time
    // follows as HHmmss, so 14:30:05 adds -143005.
    date.replace(u'/', u'-');
    return date + u'-' + now.time().toString(QStringLiteral("HHmmss"));
}

// The first of `path`, `path`-2, `path`-3 ... that does not exist.
QString freeName(const QString &path)
{
    QString name = path;
    // With x and x-2 both present, n reaches 3 and x-3 is returned.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = path + u'-' + QString::number(n);
    return name;
}

// Rows of each table, as the database now holds them.
int reportRows(Database &db, QTextStream &out, QTextStream &err)
{
    QList<DatabaseCopy::TableRows> held;
    // By this point the restore has already happened, so failures here say so instead of implying
    // the database is unchanged.
    if (Status st = db.open(Database::OpenMode::ExistingOnly); !st.ok())
        return CommandExit::failed(err, QStringLiteral("restored, but not read back: ") + st.message());
    if (Status st = DatabaseCopy::rowsHeld(db, &held); !st.ok())
        return CommandExit::failed(err, QStringLiteral("restored, but not read back: ") + st.message());
    // A header line, then one tab-separated line per table that DatabaseCopy::rowsHeld reports.
    out << "table\trows restored\n";
    for (const DatabaseCopy::TableRows &r : std::as_const(held))
        out << r.table << '\t' << r.rows << '\n';
    out.flush();
    return 0;
}

// The restore in the restored database's own history: its history is the
// backup's from here on, and this row says where the rest went.
void recordRestore(Database &db, const Arguments &a, const QString &kept, const Clock &clock, QTextStream &err)
{
    // The details carry the backup path and where the replaced database was kept; kept is empty
    // when an SQLite restore replaced no file.
    ToolEvent::record(db, Auditor::kRestore,
                      {{QStringLiteral("from"), QString(), a.from}, {QStringLiteral("kept"), QString(), kept}}, clock, err);
}

// Copies the bytes of `from` over the (empty, temporary) file `to`; the
// caller syncs it (SafeFile::adoptTemporary).
Status copyBytes(const QString &from, const QString &to)
{
    QFile in(from);
    QFile copy(to);
    if (!in.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("%1 cannot be read: %2").arg(from, in.errorString()));
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Status::failure(SafeFile::failedText(to, copy.errorString()));
    for (;;) {
        // Reads 1 MiB at a time, so a large database is never held whole in memory. An empty block
        // means either end of file or a read error; the check after the loop tells them apart.
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty())
            break;
        // A short write is treated as a failure and is not retried.
        if (copy.write(block) != block.size())
            return Status::failure(SafeFile::failedText(to, copy.errorString()));
    }
    // Catches a read error that ended the loop early, so a truncated copy is not reported as
    // success.
    if (in.error() != QFileDevice::NoError)
        return Status::failure(QStringLiteral("%1 cannot be read: %2").arg(from, in.errorString()));
    // Flushed explicitly so that a buffered write error surfaces here; syncing to disk is left to
    // SafeFile::adoptTemporary.
    if (!copy.flush())
        return Status::failure(SafeFile::failedText(to, copy.errorString()));
    copy.close();
    return Status::success();
}

// `from` copied whole into `file`'s temporary file, synced; its path in *temporary.
Status copyInto(const QString &from, SafeFile &file, QString *temporary)
{
    // The temporary takes SqliteBackup's permissions, set before the SafeFile is opened.
    file.setNewFilePermissions(SqliteBackup::permissions());
    if (Status st = file.open(); !st.ok())
        return st;
    *temporary = file.handOverTemporary();
    if (Status st = copyBytes(from, *temporary); !st.ok())
        return st;
    return file.adoptTemporary();
}

// A backup of this program's embedded database: an SQLite file, whole, with its tables.
Status checkEmbeddedBackup(const QString &path)
{
    // Three checks in turn: SqliteBackup::check passes, the table list can be read, and no
    // expected table is missing; every failure is worded as "not a backup of this program".
    if (Status st = SqliteBackup::check(path); !st.ok())
        return Status::failure(QStringLiteral("%1 is not a backup of this program: %2").arg(path, st.message()));
    QStringList missing;
    if (Status st = SqliteBackup::missingTables(path, &missing); !st.ok())
        return Status::failure(QStringLiteral("%1 is not a backup of this program: %2").arg(path, st.message()));
    if (!missing.isEmpty())
        return Status::failure(QStringLiteral("%1 is not a backup of this program: it lacks the tables %2")
                                   .arg(path, missing.join(QStringLiteral(", "))));
    return Status::success();
}

// SQLite keeps its write-ahead log and its index beside the database while
// any connection has it open, and removes them when the last one closes.
bool inUse(const QString &database)
{
    // Either companion file alone is enough to count the database as in use.
    return QFileInfo::exists(database + QStringLiteral("-wal")) || QFileInfo::exists(database + QStringLiteral("-shm"));
}

// Order matters here. The backup is refused if it has a WAL beside it, then checked and compared
// with the target. Sessions are checked on an existing target. The backup is then copied beside
// the target and checked again, and the current file is kept under a stamped name. Only after all
// that does the copy replace the target, so any failure before that final commit leaves the target
// untouched.
int restoreEmbedded(const Arguments &a, QTextStream &out, QTextStream &err, const Clock &clock)
{
    const ConnectionString connection(a.connection);
    // The target is the connection's Data Source made absolute, so it can be compared with the
    // backup and used as the base of the kept name.
    const QString target = QFileInfo(connection.value(QStringLiteral("Data Source"))).absoluteFilePath();
    // A file with -wal or -shm beside it may hold changes not yet in the main file, so it is
    // refused as a live database.
    if (inUse(a.from))
        return CommandExit::failed(err, QStringLiteral("%1 has a write-ahead log beside it: it is a database in use, "
                                                       "not a backup; make a backup of it with deposit-admin backup")
                                            .arg(a.from));
    if (Status st = checkEmbeddedBackup(a.from); !st.ok())
        return CommandExit::failed(err, st.message());
    // canonicalFilePath is empty for a file that does not exist, so a new target never matches. An
    // existing target that is the backup under a link or another spelling of the path is caught
    // here.
    if (QFileInfo(a.from).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return CommandExit::failed(err, QStringLiteral("the backup and the database are the same file"));

    // With no file at the target there is nothing to keep and no sessions to check; the backup
    // simply becomes the new file.
    const bool replacing = QFileInfo::exists(target);
    if (replacing) {
        Database db{connection};
        if (Status st = db.open(Database::OpenMode::ExistingOnly); !st.ok() && !a.ignoreSessions)
            return CommandExit::failed(err, st.message() + QStringLiteral("; if no workstation uses it, repeat with "
                                                                          "--ignore-sessions"));
        if (int rc = refuseWhileLoggedIn(db, a, clock, err))
            return rc;
    }
    // Also a program still at its log-in screen, or any other program, holds it open.
    const QString inUseText =
        QStringLiteral("%1 is open in a program (its write-ahead log is beside it); close every program using it first")
            .arg(target);
    // Checked after the sessions, because a running program with no recent session row still holds
    // the file open.
    if (replacing && inUse(target))
        return CommandExit::failed(err, inUseText);

    // The backup beside the database, checked again there, before anything is replaced.
    SafeFile restored(target);
    QString temporary;
    if (Status st = copyInto(a.from, restored, &temporary); !st.ok())
        return CommandExit::failed(err, st.message());
    // Checked again at its new place, so a copy damaged on the way is never committed.
    if (Status st = checkEmbeddedBackup(temporary); !st.ok())
        return CommandExit::failed(err, st.message());

    QString kept;
    if (replacing) {
        // The kept name is the target's path plus .before-restore- and the stamp, with -2, -3 …
        // added if that name is taken.
        kept = freeName(target + QStringLiteral(".before-restore-") + stamp(clock));
        SafeFile keep(kept);
        QString keepTemporary;
        // The current file is copied rather than moved, so the target stays in place until the
        // commit below; a failure here stops before anything is replaced.
        Status st = copyInto(target, keep, &keepTemporary);
        if (st.ok())
            st = keep.commit();
        if (!st.ok())
            return CommandExit::failed(err, QStringLiteral("the database as it is could not be kept, so nothing was "
                                                           "restored: ") + st.message());
        // Copying the current file takes time, and a program that opened the target meanwhile
        // would lose its work to the replacement, so the target is checked once more.
        if (inUse(target)) // a program started meanwhile
            return CommandExit::failed(err, inUseText);
    }
    // This is the only step that changes the target.
    if (Status st = restored.commit(); !st.ok())
        return CommandExit::failed(err, st.message());
    if (replacing)
        out << "Kept the replaced database as " << kept << "." << Qt::endl;
    // A fresh Database on the restored file; the one used for the session check ended with the
    // block above.
    Database db{connection};
    if (int rc = reportRows(db, out, err))
        return rc;
    // Recorded only when the row report succeeded, since a failed report returns first.
    recordRestore(db, a, kept, clock, err);
    out << "Restored " << a.from << " into " << target << "." << Qt::endl;
    return 0;
}

// The dump is checked before connecting. Sessions and other connections are checked on a live
// connection, which is closed before any dump or restore runs. The current database is dumped
// beside the backup, and the restore runs only if that dump succeeded.
int restoreServer(const Arguments &a, QTextStream &out, QTextStream &err, const Clock &clock)
{
    const ConnectionString connection(a.connection);
    const PostgresDump tools(connection);
    if (Status st = tools.checkDump(a.from); !st.ok())
        return CommandExit::failed(err, st.message());
    Database db{connection};
    if (Status st = db.open(Database::OpenMode::ExistingOnly); !st.ok())
        return CommandExit::failed(err, st.message());
    if (int rc = refuseWhileLoggedIn(db, a, clock, err))
        return rc;
    // Connected is certain, whatever the sessions say: pg_restore would replace the tables under them.
    QStringList others;
    // Other connections are refused even with --ignore-sessions: a connected program is a
    // certainty, while a session row only suggests one.
    if (Status st = MoveSafety::otherConnections(db, &others); !st.ok())
        return CommandExit::failed(err, st.message());
    if (!others.isEmpty())
        return CommandExit::failed(err, QStringLiteral("refused: programs are connected to %1 (%2); close the program "
                                                       "on every workstation first")
                                            .arg(db.describe(), others.join(QStringLiteral("; "))));
    // This tool holds no connection of its own during dump and restore; reportRows reopens it
    // afterwards.
    db.close();

    // The database as it is, dumped beside the backup first: a wrong choice of backup can be undone.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
    // Initial Catalog becomes part of a file name: every character outside letters, digits, _, .
    // and - turns into _, so "my db/x" gives my_db_x.
    const QString name = connection.value(QStringLiteral("Initial Catalog")).replace(unsafe, QStringLiteral("_"));
    // Kept in the backup's own directory: for /b/x.dump the kept dump is
    // /b/<name>.before-restore-<stamp>.dump, with -2, -3 … added if it exists.
    const QString kept = freeName(QFileInfo(a.from).absoluteDir().filePath(
        QStringLiteral("%1.before-restore-%2.dump").arg(name, stamp(clock))));
    if (Status st = tools.dump(kept); !st.ok())
        return CommandExit::failed(err, QStringLiteral("the database as it is could not be kept, so nothing was "
                                                       "restored: ") + st.message());
    out << "Kept the replaced database as " << kept << "." << Qt::endl;
    // The failure message reports the database as unchanged, in line with the usage text's
    // one-transaction pg_restore.
    if (Status st = tools.restore(a.from); !st.ok())
        return CommandExit::failed(err, st.message() + QStringLiteral("; ") + db.describe() + QStringLiteral(" is as it was"));
    if (int rc = reportRows(db, out, err))
        return rc;
    recordRestore(db, a, kept, clock, err);
    out << "Restored " << a.from << " into " << db.describe() << "." << Qt::endl;
    return 0;
}

} // namespace

QString sqlServerBackups()
{
    return QStringLiteral("a SQL Server database is backed up and restored by the server itself: use its "
                          "BACKUP DATABASE and RESTORE DATABASE statements, or SQL Server Management Studio");
}

// With ODBC the Dialect key decides, and an absent Dialect counts as SQL Server. Other providers
// match case-insensitively by prefix, so SQLOLEDB.1 or MSOLEDBSQL19 both match.
bool namesSqlServer(const ConnectionString &connection)
{
    const QString provider = connection.provider().toLower();
    if (provider == u"odbc") {
        const QString dialect = connection.value(QStringLiteral("Dialect")).toLower();
        return dialect.isEmpty() || dialect == u"sqlserver";
    }
    return provider.startsWith(u"sqloledb") || provider.startsWith(u"msoledbsql") || provider.startsWith(u"sqlncli");
}

// value(0) yields an empty string for an empty list, so no arguments simply means "not this
// command".
bool isRestoreCommand(const QStringList &arguments)
{
    return arguments.value(0) == u"restore";
}

// SQL Server is refused before the backup file is looked at. The file must then be a regular file
// before the provider, compared ignoring case, picks the restore path.
int runRestoreCommand(const QStringList &arguments, QTextStream &out, QTextStream &err, const Clock &clock)
{
    Arguments a;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &option = arguments[i];
        if (option == u"--ignore-sessions") {
            a.ignoreSessions = true;
            continue;
        }
        // --from and --connection each consume the next argument. A second occurrence is refused
        // once the first has stored a value.
        QString *target = option == u"--from" ? &a.from : option == u"--connection" ? &a.connection : nullptr;
        if (!target)
            return CommandExit::usage(err, describeUnknownArgument(option), kUsage);
        if (i + 1 >= arguments.size())
            return CommandExit::usage(err, QStringLiteral("%1 needs a value").arg(option), kUsage);
        if (!target->isEmpty())
            return CommandExit::usage(err, QStringLiteral("%1 is given twice").arg(option), kUsage);
        *target = arguments[++i];
    }
    if (a.from.isEmpty() || a.connection.isEmpty())
        return CommandExit::usage(err, QStringLiteral("--from and --connection are required"), kUsage);
    const ConnectionString connection(a.connection);
    if (namesSqlServer(connection))
        return CommandExit::failed(err, sqlServerBackups());
    if (!QFileInfo(a.from).isFile())
        return CommandExit::failed(err, QStringLiteral("%1 is not a file").arg(a.from));
    const QString provider = connection.provider();
    if (provider.compare(u"SQLite", Qt::CaseInsensitive) == 0)
        return restoreEmbedded(a, out, err, clock);
    if (provider.compare(u"PostgreSQL", Qt::CaseInsensitive) == 0)
        return restoreServer(a, out, err, clock);
    return CommandExit::failed(err, QStringLiteral("restore works on the embedded (SQLite) database and on "
                                                   "PostgreSQL (Provider=SQLite or Provider=PostgreSQL)"));
}
