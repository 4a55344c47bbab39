/*
 * Runs the deposit-admin entry point runAdminCommand with argument lists and checks its exit code,
 * its output, the files it leaves and the database contents afterwards. Each database case starts
 * from officeWithBackup, which loads the demo office, backs it up and then changes it so that a
 * restore can be seen; restore() reruns the command on the same connection, and currentContent
 * compares the result with the summary taken at backup time. PostgreSQL cases are skipped unless a
 * server is configured, or run with shell scripts placed first on PATH as pg_dump and pg_restore
 * so that their arguments and environment can be read back. kSecret is used as the password
 * throughout and must not appear in any output or child argument.
 */
#include "admincommands.h"
#include "clock.h"
#include "demodata.h"
#include "login.h"
#include "messages.h"
#include "schema.h"
#include "tablesummary.h"
#include "testdatabase.h"
#include "testworkstation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QtTest>

#include <utility>

namespace {

// Password the demo data is loaded with and that logInAt enters; a restored office must still
// accept it.
const QString kPassword = QStringLiteral("1234");
// Never to be seen on a command line or in a message.
const QString kSecret = QStringLiteral("Zx9Sec-سري");
// Fragment of the refusal for a recent session row; kInUse is the fragment for a database another
// connection holds open.
const QString kSessionRefused = QStringLiteral("may still be logged in");
const QString kInUse = QStringLiteral("is open in a program");

// Lists every entry in the folder, hidden ones included, sorted by name, so that a comparison also
// catches a leftover -wal file, temporary file or kept copy.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// SHA-256 of the file's bytes, or an empty array when it can't be opened, so two missing files
// compare equal and a missing file never equals an existing one.
QByteArray digest(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// True only when the file opened, was truncated and took every byte; an empty array gives true and
// an empty file, which the "in use" row uses to make an empty -wal file.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// True when others have neither read nor write permission; the execute bit for others is not
// looked at.
bool noAccessForOthers(const QString &path)
{
    return (QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::WriteOther)) == QFileDevice::Permissions();
}

// Puts `folder` first on the PATH for the life of the object.
class PathFirst
{
public:
    // With alone set, PATH is just the folder, so no installed pg_dump or pg_restore can be found;
    // otherwise the folder is put in front with a ':' separator and the rest stays reachable.
    explicit PathFirst(const QString &folder, bool alone = false) : m_path(qgetenv("PATH"))
    {
        qputenv("PATH", alone ? folder.toLocal8Bit() : folder.toLocal8Bit() + ':' + m_path);
    }
    // Puts back the value read at construction, so the change can't leak into later tests even
    // when a QVERIFY returns early.
    ~PathFirst() { qputenv("PATH", m_path); }

private:
    QByteArray m_path;
};

} // namespace

// deposit-admin restore on the embedded database and on PostgreSQL, and
// backup on PostgreSQL and SQL Server: what is restored, what is kept, what
// is refused, and where the password goes.
class TestAdminRestore : public QObject
{
    Q_OBJECT

private:
    FixedClock m_clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
    ScriptedMessages m_messages;
    QTemporaryDir m_dir;
    // Replaced by each officeWithBackup call, which destroys the previous case's database.
    std::unique_ptr<TestDatabase> m_office;
    QString m_backup;
    QStringList m_atBackup; // what the backup holds
    // Receives what runAdminCommand prints; QVERIFY2 shows it when a check fails.
    QString m_output;

    QString connection() const { return m_office->connection().text(); }
    // For SQLite connections this is the database file's path.
    QString databaseFile() const { return m_office->connection().value(QStringLiteral("Data Source")); }

    // The demo office on `engine`, its backup, then changes made after it.
    bool officeWithBackup(const QString &engine = QStringLiteral("sqlite"))
    {
        QString why;
        m_office = TestDatabase::create(engine, &why);
        // A failure here returns false before any backup is attempted.
        if (!m_office || !DemoData::load(m_office->db(), m_clock, {kPassword, PasswordHash::minimum()}).ok())
            return false;
        // Summary taken before the backup: a successful restore must bring back exactly this.
        m_atBackup = tableSummary(m_office->db());
        // An SQLite backup is a database file; a server backup is a dump file.
        m_backup = m_dir.filePath(engine == u"sqlite" ? QStringLiteral("office.db") : QStringLiteral("office.dump"));
        // Also clears the -wal that the "in use" row of an earlier case leaves beside the backup,
        // since restore refuses a backup that has one.
        QFile::remove(m_backup);
        QFile::remove(m_backup + QStringLiteral("-wal"));
        if (runAdminCommand({QStringLiteral("backup"), QStringLiteral("--connection"), connection(),
                             QStringLiteral("--out"), m_backup},
                            &m_output)
            != 0)
            return false;
        // Changes made after the backup: riz_seporde emptied and sherkat row 9001 added, so the
        // live summary differs from m_atBackup in two tables.
        return m_office->db().exec(QStringLiteral("DELETE FROM riz_seporde")).ok()
            && m_office->db()
                   .exec(QStringLiteral("INSERT INTO sherkat (cod_sherkat, onvan_sherkat) VALUES (?, ?)"),
                         {9001, QStringLiteral("شركت پس از پشتيبان")})
                   .ok();
    }

    // Restores m_backup onto the office's own connection; extra options such as --ignore-sessions
    // are appended.
    int restore(const QStringList &more = {})
    {
        return runAdminCommand(QStringList{QStringLiteral("restore"), QStringLiteral("--from"), m_backup,
                                           QStringLiteral("--connection"), connection()}
                                   + more,
                               &m_output);
    }

    // A workstation of the office logs in at `at` (its clock) and is closed again; its session row stays.
    bool logInAt(const QDateTime &at)
    {
        // A clock of its own, so the session row is stamped at `at` and a test can choose how old
        // the session looks.
        const FixedClock clock(at);
        QString why;
        auto station = TestWorkstation::create(*m_office, clock, m_messages, SiteSettings(), &why);
        if (!station)
            return false;
        Login login(station->ws());
        // Counts only an Accepted outcome as logged in.
        return login.open().ok() && login.logIn(QStringLiteral("مدير"), kPassword).outcome == Login::Outcome::Accepted;
    }

    QStringList currentContent()
    {
        // A fresh connection, so the content is read even when m_office's connection has been
        // closed.
        auto db = m_office->connectAgain();
        // A restore is recorded in the restored history; the rest is the backup's.
        return db && dropToolEvents(*db) >= 0 ? tableSummary(*db) : QStringList{QStringLiteral("unreadable")};
    }

private Q_SLOTS:
    // The backup takes the database's place; the replaced one is kept beside
    // it; rows per table are reported; the office logs in on what was restored.
    void restoresTheBackupAndKeepsTheReplacedOne()
    {
        QVERIFY2(officeWithBackup(), qPrintable(m_output));
        // The live content after the changes; the kept copy must hold exactly this.
        const QStringList replaced = tableSummary(m_office->db());
        // Closed first, or the restore would be refused as in use.
        m_office->db().close();

        QVERIFY2(restore() == 0, qPrintable(m_output));
        QCOMPARE(currentContent(), m_atBackup);
        // The expected count comes from the backup summary: an entry "riz_seporde 40" gives
        // section 1 as "40", so the output must contain "riz_seporde\t40".
        QVERIFY2(m_output.contains(QStringLiteral("riz_seporde\t") + m_atBackup.filter(QRegularExpression(QStringLiteral("^riz_seporde ")))
                                                                          .value(0)
                                                                          .section(u' ', 1, 1)),
                 qPrintable(m_output));
        // The restored file must deny others both read and write.
        QVERIFY(noAccessForOthers(databaseFile()));

        const QString folder = QFileInfo(databaseFile()).absolutePath();
        // Kept copy name: test.db.before-restore- followed by a four-digit, two-digit and
        // two-digit group and then six digits.
        const QStringList kept = entries(folder).filter(QRegularExpression(QStringLiteral("^test\\.db\\.before-restore-\\d{4}-\\d{2}-\\d{2}-\\d{6}$")));
        QCOMPARE(kept.size(), 1);
        // Only the database and the kept copy remain: no -wal, temporary or second kept file.
        QCOMPARE(entries(folder), (QStringList{QStringLiteral("test.db"), kept[0]}));
        QVERIFY(m_output.contains(kept[0]));
        // Opening the kept copy proves it is still a usable database, not just a file with the
        // right name.
        Database old{ConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + QDir(folder).filePath(kept[0]))};
        QVERIFY(old.open().ok());
        QCOMPARE(tableSummary(old), replaced);

        // Uses the real time; logging in proves the restored users and kPassword work.
        QVERIFY(logInAt(QDateTime::currentDateTime()));
    }

    void refusedWhileAWorkstationMayBeLoggedIn_data()
    {
        // A negative value puts the session in the future: -2 stamps it at now plus 7200 seconds,
        // as from a workstation whose clock runs ahead.
        QTest::addColumn<int>("sessionHoursAgo"); // -1: no session
        QTest::addColumn<bool>("programOpen");
        QTest::addColumn<bool>("ignoreSessions");
        QTest::addColumn<QString>("refusal"); // empty: restored
        QTest::newRow("logged in just now") << 0 << false << false << kSessionRefused;
        QTest::newRow("logged in from a clock two hours ahead") << -2 << false << false << kSessionRefused;
        // A 48-hour-old session is 172800 seconds back and does not block the restore.
        QTest::newRow("logged in two days ago") << 48 << false << false << QString();
        QTest::newRow("logged in just now, --ignore-sessions") << 0 << false << true << QString();
        QTest::newRow("a program at its log-in screen") << -1 << true << false << kInUse;
        // --ignore-sessions does not override a connection that is still open.
        QTest::newRow("a program at its log-in screen, --ignore-sessions") << -1 << true << true << kInUse;
    }

    void refusedWhileAWorkstationMayBeLoggedIn()
    {
        QFETCH(int, sessionHoursAgo);
        QFETCH(bool, programOpen);
        QFETCH(bool, ignoreSessions);
        QFETCH(QString, refusal);
        QVERIFY2(officeWithBackup(), qPrintable(m_output));
        if (sessionHoursAgo != -1)
            QVERIFY(logInAt(QDateTime::currentDateTime().addSecs(-sessionHoursAgo * 3600)));
        // Taken after the login, so a refused restore must leave even the session row in place.
        const QStringList before = tableSummary(m_office->db());
        // When programOpen is set, m_office's own open connection is the program at its log-in
        // screen.
        if (!programOpen)
            m_office->db().close();

        const int code = restore(ignoreSessions ? QStringList{QStringLiteral("--ignore-sessions")} : QStringList());
        if (refusal.isEmpty()) {
            QVERIFY2(code == 0, qPrintable(m_output));
            QCOMPARE(currentContent(), m_atBackup);
            return;
        }
        // Exit code 1 for every refusal in this table.
        QCOMPARE(code, 1);
        QVERIFY2(m_output.contains(refusal), qPrintable(m_output));
        // The session refusal names the user who logged in.
        if (refusal == kSessionRefused)
            QVERIFY(m_output.contains(QStringLiteral("مدير on ")));
        m_office->db().close();
        // Nothing kept, nothing left half way.
        QCOMPARE(entries(QFileInfo(databaseFile()).absolutePath()), QStringList{QStringLiteral("test.db")});
        // Compared with before, not m_atBackup: a refusal keeps the changes made after the backup.
        QCOMPARE(currentContent(), before);
    }

    void refusesWhatIsNotABackup_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        // Text laid out like the restore report, but no database.
        QTest::newRow("a text file") << QStringLiteral("text") << QStringLiteral("is not a backup of this program");
        QTest::newRow("an SQLite file without the program's tables") << QStringLiteral("foreign")
                                                                      << QStringLiteral("lacks the tables");
        QTest::newRow("a damaged backup") << QStringLiteral("damaged") << QStringLiteral("is not a backup of this program");
        // An empty -wal beside the backup marks it as open in a program.
        QTest::newRow("a database in use") << QStringLiteral("in use") << QStringLiteral("write-ahead log");
        QTest::newRow("no such file") << QStringLiteral("missing") << QStringLiteral("is not a file");
    }

    // Nothing is touched: the database byte for byte, no kept copy, no temporary file.
    void refusesWhatIsNotABackup()
    {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        QVERIFY2(officeWithBackup(), qPrintable(m_output));
        m_office->db().close();
        if (kind == u"text") {
            // The file must be rejected by its content, even though it looks like command output.
            QVERIFY(write(m_backup, "table\trows\nsherkat\t12\n"));
        } else if (kind == u"foreign") {
            QFile::remove(m_backup);
            // A real SQLite file whose only table is a sherkat with other columns, so the refusal
            // is about missing tables rather than the file's format.
            Database other{ConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + m_backup)};
            QVERIFY(other.open(Database::OpenMode::CreateFile).ok());
            QVERIFY(other.exec(QStringLiteral("CREATE TABLE sherkat (ID INTEGER PRIMARY KEY, onvan TEXT)")).ok());
        } else if (kind == u"damaged") {
            QFile f(m_backup);
            // More than four 4096-byte blocks are needed so the overwrite of bytes 8192 to 16383
            // falls wholly inside the file.
            QVERIFY(f.open(QIODevice::ReadWrite) && f.size() > 4 * 4096);
            QVERIFY(f.seek(2 * 4096));
            // Fill byte written over two whole blocks of the backup.
            QVERIFY(f.write(QByteArray(2 * 4096, '\xA5')) == 2 * 4096);
        } else if (kind == u"in use") {
            QVERIFY(write(m_backup + QStringLiteral("-wal"), QByteArray()));
        } else {
            QFile::remove(m_backup);
        }
        const QString folder = QFileInfo(databaseFile()).absolutePath();
        // Listing and hash taken before the restore: afterwards neither may differ.
        const QStringList files = entries(folder);
        const QByteArray before = digest(databaseFile());

        QCOMPARE(restore(), 1);
        QVERIFY2(m_output.contains(says), qPrintable(m_output));
        QCOMPARE(entries(folder), files);
        QCOMPARE(digest(databaseFile()), before);
    }

    // pg_dump and pg_restore: the rows of the backup come back over the
    // changes made since, the database as it was is dumped beside the backup,
    // and an open session refuses the restore on a server too.
    void serverRoundTrip()
    {
        // Skipped unless DEPOSIT_TEST_PG names a PostgreSQL server.
        if (TestDatabase::postgresServer().isEmpty())
            QSKIP("DEPOSIT_TEST_PG is not set");
        QVERIFY2(officeWithBackup(QStringLiteral("postgresql")), qPrintable(m_output));
        // The dump must deny others both read and write.
        QVERIFY(noAccessForOthers(m_backup));
        const QStringList changed = tableSummary(m_office->db());
        // The post-backup changes show in the summary, so a restore is detectable.
        QVERIFY(changed != m_atBackup);

        // A user2 row stamped now acts as a session from another computer and must block the
        // restore.
        QVERIFY(m_office->db()
                    .exec(QStringLiteral("INSERT INTO user2 (\"user\", \"computer-name\", time_sabt) VALUES (?, ?, ?)"),
                          {QStringLiteral("مدير"), QStringLiteral("desk-2"), QDateTime::currentDateTime()})
                    .ok());
        QCOMPARE(restore(), 1);
        QVERIFY2(m_output.contains(kSessionRefused), qPrintable(m_output));
        // Without the session row the content is back to what it was after the changes, so the
        // refused restore wrote nothing.
        QVERIFY(m_office->db().exec(QStringLiteral("DELETE FROM user2")).ok());
        QCOMPARE(currentContent(), changed);
        // No session row, but a program still connected (this test's own connection): refused all the same.
        QCOMPARE(restore(), 1);
        QVERIFY2(m_output.contains(QStringLiteral("programs are connected")), qPrintable(m_output));
        QCOMPARE(currentContent(), changed);
        // Only once this connection is closed can the restore go ahead.
        m_office->db().close();

        QVERIFY2(restore() == 0, qPrintable(m_output));
        QCOMPARE(currentContent(), m_atBackup);
        QVERIFY(m_output.contains(QStringLiteral("sherkat\t")));
        // The database as it was is dumped into the backup's folder as
        // t_<name>.before-restore-<digits and dashes>.dump.
        const QStringList kept =
            entries(m_dir.path()).filter(QRegularExpression(QStringLiteral("^t_\\w+\\.before-restore-[-\\d]+\\.dump$")));
        QCOMPARE(kept.size(), 1);
    }

    void serverProgramsMissing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("program");
        QTest::newRow("backup") << QStringLiteral("backup") << QStringLiteral("pg_dump");
        QTest::newRow("restore") << QStringLiteral("restore") << QStringLiteral("pg_restore");
    }

    // A clear message before anything is touched, without the password.
    void serverProgramsMissing()
    {
        QFETCH(QString, command);
        QFETCH(QString, program);
        // Empty folder used as the whole PATH, so neither program can be found.
        QTemporaryDir empty;
        const QString dump = m_dir.filePath(QStringLiteral("missing-tools.dump"));
        // A file that begins PGDMP, so the refusal concerns the missing program rather than the
        // file.
        QVERIFY(write(dump, "PGDMP"));
        const QString server = QStringLiteral("Provider=PostgreSQL;Host=127.0.0.1;Port=1;User ID=finance;Password=")
            + kSecret + QStringLiteral(";Initial Catalog=office");
        const QStringList arguments = command == u"backup"
            ? QStringList{command, QStringLiteral("--connection"), server, QStringLiteral("--out"),
                          m_dir.filePath(QStringLiteral("new.dump"))}
            : QStringList{command, QStringLiteral("--from"), dump, QStringLiteral("--connection"), server};
        // Set after the dump file is written and lives until the end of the case.
        const PathFirst path(empty.path(), true);
        QCOMPARE(runAdminCommand(arguments, &m_output), 1);
        QVERIFY2(m_output.contains(program + QStringLiteral(" was not found")), qPrintable(m_output));
        // The message names the postgresql-client package to install.
        QVERIFY(m_output.contains(QStringLiteral("postgresql-client")));
        QVERIFY(!m_output.contains(kSecret));
        // The failed backup must not create its output file.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("new.dump"))));
    }

    void passwordOnlyInTheChildsEnvironment_data()
    {
        QTest::addColumn<bool>("dumpFails");
        QTest::newRow("dump written") << false;
        QTest::newRow("dump fails midway") << true;
    }

    // pg_dump (here a stand-in that records what it was given) gets the
    // server, port, user and database as arguments and the password only in
    // its environment; a dump that fails leaves no file.
    void passwordOnlyInTheChildsEnvironment()
    {
        QFETCH(bool, dumpFails);
        QTemporaryDir tools;
        const QDir t(tools.path());
        QString list;
        // One line per schema table in pg_restore's listing format, so the restore script reports
        // every table the program needs.
        for (const TableDef &table : Schema::tables())
            list += QStringLiteral("1; 1259 1 TABLE public %1 finance\n").arg(table.name);
        // Script that writes its arguments one per line to `arguments`, its PGPASSWORD to
        // `password`, and PGDMP to the path after --file; it then exits 0, or prints an error and
        // exits 1 when dumpFails.
        const QByteArray dump = "#!/bin/sh\n"
                                "printf '%s\\n' \"$@\" > '" + t.filePath(QStringLiteral("arguments")).toUtf8() + "'\n"
                                "printf '%s' \"$PGPASSWORD\" > '" + t.filePath(QStringLiteral("password")).toUtf8() + "'\n"
                                "while [ $# -gt 0 ]; do [ \"$1\" = --file ] && printf PGDMP > \"$2\"; shift; done\n"
            + (dumpFails ? "echo 'pg_dump: error: connection lost' >&2; exit 1\n" : "exit 0\n");
        // Prints the table list whatever arguments it gets.
        const QByteArray restore = "#!/bin/sh\ncat <<'EOF'\n" + list.toUtf8() + "EOF\n";
        for (const auto &[name, text] : {std::pair{QStringLiteral("pg_dump"), dump}, std::pair{QStringLiteral("pg_restore"), restore}}) {
            QVERIFY(write(t.filePath(name), text));
            // Owner read and execute only, so the shell can run both scripts.
            QVERIFY(QFile::setPermissions(t.filePath(name), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        const QString out = m_dir.filePath(QStringLiteral("stand-in.dump"));
        QFile::remove(out);
        // Taken before the backup: a failed dump must leave the folder exactly like this.
        const QStringList before = entries(m_dir.path());
        // Put in front, not alone, so /bin/sh and the programs the scripts use are still found.
        const PathFirst path(tools.path());
        const int code = runAdminCommand({QStringLiteral("backup"), QStringLiteral("--connection"),
                                          QStringLiteral("Provider=PostgreSQL;Host=db.office;Port=5999;User ID=finance;"
                                                         "Password=") + kSecret + QStringLiteral(";Initial Catalog=seporde"),
                                          QStringLiteral("--out"), out},
                                         &m_output);
        QVERIFY(!m_output.contains(kSecret));
        QFile arguments(t.filePath(QStringLiteral("arguments")));
        QVERIFY(arguments.open(QIODevice::ReadOnly));
        const QStringList given = QString::fromUtf8(arguments.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(!given.join(u' ').contains(kSecret));
        // Joined with spaces, so "--host db.office" matches an option and its value passed as
        // separate arguments.
        for (const QString &pair : {QStringLiteral("--host db.office"), QStringLiteral("--port 5999"),
                                    QStringLiteral("--username finance"), QStringLiteral("--dbname seporde")})
            QVERIFY2(given.join(u' ').contains(pair), qPrintable(given.join(u' ')));
        QVERIFY(given.contains(QStringLiteral("--format=custom")));
        QVERIFY(given.contains(QStringLiteral("--no-password")));
        QFile password(t.filePath(QStringLiteral("password")));
        QVERIFY(password.open(QIODevice::ReadOnly));
        // The password reaches the child unchanged and only through PGPASSWORD.
        QCOMPARE(QString::fromUtf8(password.readAll()), kSecret);
        if (dumpFails) {
            QCOMPARE(code, 1);
            QVERIFY(m_output.contains(QStringLiteral("connection lost")));
            // The script wrote PGDMP at its --file path before failing, yet the folder is
            // unchanged: that partial file is gone.
            QCOMPARE(entries(m_dir.path()), before);
        } else {
            QVERIFY2(code == 0, qPrintable(m_output));
            // On success the output holds exactly the five bytes the script wrote.
            QCOMPARE(digest(out), QCryptographicHash::hash("PGDMP", QCryptographicHash::Sha256));
            QVERIFY(noAccessForOthers(out));
        }
    }

    // SQL Server keeps its own backups: the usage text and the commands say so.
    void sqlServerIsLeftToItsOwnTools()
    {
        const QString server = QStringLiteral("Provider=SQLOLEDB.1;User ID=sa;Password=") + kSecret
            + QStringLiteral(";Initial Catalog=seporde;Data Source=nowhere");
        const QString file = m_dir.filePath(QStringLiteral("sqlserver.bak"));
        // An existing file, so restore is refused because of the provider, not the path.
        QVERIFY(write(file, "backup"));
        QCOMPARE(runAdminCommand({QStringLiteral("backup"), QStringLiteral("--connection"), server,
                                  QStringLiteral("--out"), m_dir.filePath(QStringLiteral("new.bak"))},
                                 &m_output),
                 1);
        // The refusal points to the server's own BACKUP DATABASE command.
        QVERIFY2(m_output.contains(QStringLiteral("BACKUP DATABASE")), qPrintable(m_output));
        QCOMPARE(runAdminCommand({QStringLiteral("restore"), QStringLiteral("--from"), file,
                                  QStringLiteral("--connection"), server},
                                 &m_output),
                 1);
        QVERIFY2(m_output.contains(QStringLiteral("RESTORE DATABASE")), qPrintable(m_output));
        QVERIFY(!m_output.contains(kSecret));
        // With no arguments the exit code is 2 and the usage text is printed, which covers SQL
        // Server restores and the restore syntax.
        QCOMPARE(runAdminCommand({}, &m_output), 2);
        QVERIFY(m_output.contains(QStringLiteral("RESTORE DATABASE")));
        QVERIFY(m_output.contains(QStringLiteral("deposit-admin restore --from FILE")));
    }
};

QTEST_MAIN(TestAdminRestore)
#include "tst_adminrestore.moc"
