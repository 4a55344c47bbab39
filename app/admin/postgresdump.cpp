/*
 * Runs pg_dump and pg_restore as child processes for one PostgreSQL connection.
 * connectionArguments turns the connection string's keys into options, locate finds a program on
 * the PATH, and run starts it with the password, connect timeout and lock timeout in its
 * environment. run waits without limit and turns a failing exit into a message carrying its
 * scrubbed standard error. dump has pg_dump write a SafeFile's temporary file, checks it with
 * checkDump and only then commits it, while restore loads a dump in one transaction.
 */
#include "postgresdump.h"

#include "safefile.h"
#include "schema.h"
#include "sqlitebackup.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// How long a dump or a restore waits for a lock a workstation holds, and
// for the server to answer the connection, before it gives up.
const QString kLockWait = QStringLiteral("30s");
// A bare number of seconds, as PGCONNECT_TIMEOUT takes it, while the lock wait carries its unit
// for the server setting and pg_dump's option.
const QString kConnectWait = QStringLiteral("10");

} // namespace

PostgresDump::PostgresDump(ConnectionString connection) : m_connection(std::move(connection)) {}

Status PostgresDump::connectionArguments(QStringList *arguments) const
{
    // Without a database pg_restore would print the dump instead of restoring it.
    if (m_connection.value(QStringLiteral("Initial Catalog")).isEmpty())
        return Status::failure(QStringLiteral("the connection string names no database (Initial Catalog)"));
    // Keys that are missing or empty add no option, so the client programs fall back to their own
    // defaults.
    const auto add = [&](const QString &option, const QString &key) {
        const QString value = m_connection.value(key);
        if (!value.isEmpty())
            *arguments << option << value;
    };
    add(QStringLiteral("--host"), QStringLiteral("Host"));
    add(QStringLiteral("--port"), QStringLiteral("Port"));
    add(QStringLiteral("--username"), QStringLiteral("User ID"));
    add(QStringLiteral("--dbname"), QStringLiteral("Initial Catalog"));
    // Never a prompt for a password: the tool may run without a terminal.
    *arguments << QStringLiteral("--no-password");
    return Status::success();
}

Status PostgresDump::locate(const QString &program, QString *path)
{
    *path = QStandardPaths::findExecutable(program);
    if (path->isEmpty())
        return Status::failure(QStringLiteral("%1 was not found on the PATH; install the PostgreSQL client programs "
                                              "(on Debian: apt-get install postgresql-client), of the server's "
                                              "version or newer")
                                   .arg(program));
    return Status::success();
}

Status PostgresDump::run(const QString &program, const QStringList &arguments, QString *output) const
{
    QString path;
    if (Status st = locate(program, &path); !st.ok())
        return st;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An empty password leaves any PGPASSWORD that the tool's own environment already has.
    if (!m_connection.password().isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), m_connection.password());
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), kConnectWait);
    // A workstation in the middle of a save holds its locks only a moment;
    // one that never lets go ends the restore instead of holding it forever.
    const QString options = environment.value(QStringLiteral("PGOPTIONS"));
    environment.insert(QStringLiteral("PGOPTIONS"),
                       (options.isEmpty() ? QString() : options + u' ') + QStringLiteral("-c lock_timeout=") + kLockWait);
    process.setProcessEnvironment(environment);
    process.setProgram(path);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return Status::failure(QStringLiteral("%1 did not start: %2").arg(program, process.errorString()));
    // -1 waits with no time limit; both outputs are read only after the process has ended.
    process.waitForFinished(-1);
    const QString said = m_connection.scrub(QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    // A crash counts as a failure even when the exit code reads 0.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return Status::failure(QStringLiteral("%1 failed (exit code %2)%3")
                                   .arg(program)
                                   .arg(process.exitCode())
                                   .arg(said.isEmpty() ? QString() : QStringLiteral(": ") + said));
    return Status::success();
}

Status PostgresDump::dump(const QString &path) const
{
    // The first of two checks for the name; the second runs just before commit.
    if (QFileInfo::exists(path))
        return Status::failure(QStringLiteral("%1 already exists; choose a new file").arg(path));
    SafeFile file(path);
    file.setNewFilePermissions(SqliteBackup::permissions());
    if (Status st = file.open(); !st.ok())
        return st;
    QStringList arguments;
    if (Status st = connectionArguments(&arguments); !st.ok())
        return st;
    // pg_dump is given the temporary file's name, so the dump lands beside `path` and takes that
    // name only through commit().
    const QString temporary = file.handOverTemporary();
    arguments << QStringLiteral("--format=custom") << QStringLiteral("--lock-wait-timeout=") + kLockWait
              << QStringLiteral("--file") << temporary;
    if (Status st = run(QStringLiteral("pg_dump"), arguments); !st.ok())
        return st;
    if (Status st = file.adoptTemporary(); !st.ok())
        return st;
    // A dump that pg_restore cannot list, or that lacks a required table, is never committed under
    // `path`.
    if (Status st = checkDump(temporary); !st.ok())
        return st;
    if (QFileInfo::exists(path)) // made by someone else meanwhile
        return Status::failure(QStringLiteral("%1 already exists; choose a new file").arg(path));
    return file.commit();
}

Status PostgresDump::checkDump(const QString &path) const
{
    if (!QFileInfo(path).isFile())
        return Status::failure(QStringLiteral("%1 is not a file").arg(path));
    // Located here so that a missing pg_restore gives the install hint as it is, rather than
    // wrapped in the "is not a dump" message below.
    QString program;
    if (Status st = locate(QStringLiteral("pg_restore"), &program); !st.ok())
        return st;
    QString list;
    // Absolute, so that no file name is taken for an option.
    const QString file = QFileInfo(path).absoluteFilePath();
    if (Status st = run(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, &list); !st.ok())
        return Status::failure(QStringLiteral("%1 is not a dump of a PostgreSQL database that pg_restore reads: %2")
                                   .arg(path, st.message()));
    // Lines such as "215; 1259 16390 TABLE public user_pas postgres".
    static const QRegularExpression table(QStringLiteral("^\\d+; \\d+ \\d+ TABLE \\S+ (\\S+) "),
                                          QRegularExpression::MultilineOption);
    QStringList present;
    for (auto m = table.globalMatch(list); m.hasNext();)
        present << m.next().captured(1);
    QStringList missing;
    // Optional tables may be absent; every other table of Schema::tables() must appear, and extra
    // tables in the dump are ignored.
    for (const TableDef &t : Schema::tables()) {
        if (!Schema::isOptional(t.name) && !present.contains(t.name))
            missing << t.name;
    }
    if (!missing.isEmpty())
        return Status::failure(QStringLiteral("%1 is not a backup of this program: it lacks the tables %2")
                                   .arg(path, missing.join(QStringLiteral(", "))));
    return Status::success();
}

Status PostgresDump::restore(const QString &path) const
{
    QStringList arguments;
    if (Status st = connectionArguments(&arguments); !st.ok())
        return st;
    // --clean with --if-exists drops each object before recreating it without failing on ones
    // absent, --no-owner leaves objects owned by the connecting user, and --exit-on-error stops at
    // the first error so the single transaction rolls back.
    arguments << QStringLiteral("--clean") << QStringLiteral("--if-exists") << QStringLiteral("--no-owner")
              << QStringLiteral("--single-transaction") << QStringLiteral("--exit-on-error")
              << QFileInfo(path).absoluteFilePath(); // absolute: never taken for an option
    return run(QStringLiteral("pg_restore"), arguments);
}
