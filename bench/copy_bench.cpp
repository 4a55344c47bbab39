// An office's move from its embedded database to its server, timed:
//
//   export DEPOSIT_BENCH_PG="Provider=PostgreSQL;Host=...;Port=...;User ID=...;Password=;Initial Catalog=postgres"
//   copy_bench [--scale 1] [--baseline-rows 20000] [--dir FOLDER]
//
// (a) DatabaseCopy::copy, as `deposit-admin copy` runs it, of ten years of a
// large office (DecadeData) from an SQLite file into a new database on the
// server, its check of every table included; (c) that check's share, the
// target's tables summarised again (and, for comparison, the source's, which
// the copy sums as it reads them); against (b) the same rows written
// the plain way, one INSERT a row, each committed on its own. (b) is timed
// over the first --baseline-rows rows of each table and taken to the whole
// table at the rate measured (0: every row, which takes a long time).
// Targets: (a) under 60 s, and at least 10 times faster than (b).
#include "benchdata.h"
#include "database.h"
#include "databasecopy.h"
#include "decadedata.h"
#include "localzone.h"
#include "schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <ctime>
#include <memory>

namespace {

// A copy slower than this many seconds of wall time fails the run, whatever the ratio.
constexpr double kMaxSeconds = 60;
// The least ratio of the extrapolated plain time (b) to the copy time (a) for the run to pass.
constexpr double kMinRatio = 10;

using BenchData::out;

// Tags every failure message with this program's name before handing it to the shared reporter.
int fail(const QString &what, const Status &st)
{
    return BenchData::fail("copy_bench", what, st);
}

// This process's processor time so far (user and system), in seconds.
double processorSeconds()
{
    // Counts processor time in all of this process's threads, so time spent waiting on the server
    // is left out.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// nsecsElapsed gives nanoseconds; a timer that ran 1,500,000,000 ns reports 1.5 s.
double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// A new, empty database on the server, dropped again at the end.
class ServerDatabase
{
public:
    // m_admin connects to the catalog the server string names, and the new database is made
    // through it. The string handed to the copy is the same text with only "Initial Catalog=<old>"
    // swapped for the new name, so host, port and user stay as given.
    ServerDatabase(const QString &server, const QString &name) : m_admin(ConnectionString(server)), m_name(name)
    {
        const ConnectionString base(server);
        m_connection = server;
        m_connection.replace(QStringLiteral("Initial Catalog=") + base.value(QStringLiteral("Initial Catalog")),
                             QStringLiteral("Initial Catalog=") + name);
    }
    // The database is dropped on every way out of main, early failure returns included, because
    // the object lives on main's stack.
    ~ServerDatabase() { drop(); }

    // Dropping first clears any database left under the same name by an earlier run, so CREATE
    // DATABASE does not fail on it.
    Status make()
    {
        if (Status st = m_admin.open(); !st.ok())
            return st;
        drop();
        return m_admin.exec(QStringLiteral("CREATE DATABASE ") + m_name);
    }
    const QString &connection() const { return m_connection; }

private:
    // Does nothing unless make() opened the admin connection. WITH (FORCE) ends other sessions
    // still connected, so the drop is not refused. A failed drop is ignored.
    void drop()
    {
        if (m_admin.isOpen())
            (void)m_admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name + QStringLiteral(" WITH (FORCE)"));
    }

    // Stays open to the server's own catalog for the object's whole life, since a database cannot
    // be dropped from a connection to itself.
    Database m_admin;
    QString m_name;
    // Connection string for the new database; built once in the constructor.
    QString m_connection;
};

// (b): every row its own INSERT and its own commit; at most `limit` rows of
// a table (0: all). *written: rows written; *share: the time the whole
// table would take at the measured rate.
Status plainCopy(Database &source, Database &target, int limit, qint64 *written, double *whole)
{
    *written = 0;
    *whole = 0;
    // Each table is handled on its own: read from the source, one INSERT per row into the target,
    // then its time scaled up to the table's full row count.
    for (const TableDef &t : Schema::tables()) {
        QStringList names;
        QStringList marks;
        for (const FieldDef &f : t.fields) {
            names << source.dialect().quote(f.name);
            marks << QStringLiteral("?");
        }
        qint64 total = 0;
        // The full row count is needed for the extrapolation below, even when only `limit` rows
        // are read.
        if (Status st = source.exec(QStringLiteral("SELECT COUNT(*) FROM ") + source.dialect().quote(t.name), {},
                                    [&](const QSqlQuery &q) { total = q.value(0).toLongLong(); });
            !st.ok())
            return st;
        QString select = QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")),
                                                                 source.dialect().quote(t.name));
        // With limit 0 every row is read and the estimate becomes the measured time itself.
        if (limit > 0)
            select += QStringLiteral(" LIMIT %1").arg(limit);
        QStringList targetNames;
        for (const FieldDef &f : t.fields)
            targetNames << target.dialect().quote(f.name);
        // Column names are quoted again in the target's dialect, because the two databases need
        // not quote alike.
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(target.dialect().quote(t.name), targetNames.join(QStringLiteral(", ")),
                                        marks.join(QStringLiteral(", ")));
        qint64 rows = 0;
        Status st = Status::success();
        QElapsedTimer timer;
        timer.start();
        // The timer covers the source read and the inserts together, as both run inside this
        // callback.
        const Status read = source.exec(select, {}, [&](const QSqlQuery &q) {
            // After the first failed INSERT the remaining rows are skipped, and that failure is
            // reported with the table name.
            if (!st.ok())
                return;
            QVariantList values;
            for (int i = 0; i < t.fields.size(); ++i)
                values << q.value(i);
            st = target.exec(insert, values); // outside a transaction: committed on its own
            ++rows;
        });
        if (!read.ok())
            return read;
        if (!st.ok())
            return Status::failure(t.name + QStringLiteral(": ") + st.message());
        *written += rows;
        // Scales the measured time by total over rows read: 20,000 rows in 8 s from a table of
        // 500,000 count as 8 × 500,000 / 20,000 = 200 s. Empty tables add nothing.
        if (rows > 0)
            *whole += seconds(timer) * double(total) / double(rows);
    }
    return Status::success();
}

} // namespace

int main(int argc, char **argv)
{
    LocalZone::pin();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("deposit-admin copy from SQLite to PostgreSQL, against one "
                                                    "committed INSERT a row."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("scale"), QStringLiteral("Share of the large office (1)."), QStringLiteral("x"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("baseline-rows"),
                      QStringLiteral("Rows of each table the plain way is timed over (20000; 0: all)."),
                      QStringLiteral("n"), QStringLiteral("20000")});
    parser.addOption({QStringLiteral("dir"), QStringLiteral("Folder for the SQLite file (a temporary one)."),
                      QStringLiteral("path")});
    // Ends the process for --help or an unknown option before any database work.
    parser.process(app);
    const QString server = qEnvironmentVariable("DEPOSIT_BENCH_PG");
    if (server.isEmpty()) {
        out() << "copy_bench: DEPOSIT_BENCH_PG must name a PostgreSQL server (a connection string)" << Qt::endl;
        // Exit code 2 means not run at all, kept apart from 1, which means a target was missed.
        return 2;
    }
    // Not validated: a non-number reads as 0, which DecadeData::Sizes::scaled raises to its floor
    // of 0.0001.
    const double scale = parser.value(QStringLiteral("scale")).toDouble();
    const int baselineRows = parser.value(QStringLiteral("baseline-rows")).toInt();

    // A folder under --dir is named from the XXXXXX template. Either way the folder and the SQLite
    // file in it are removed when `temp` goes out of scope.
    auto temp = parser.isSet(QStringLiteral("dir"))
                    ? std::make_unique<QTemporaryDir>(parser.value(QStringLiteral("dir")) + QStringLiteral("/copy_bench-XXXXXX"))
                    : std::make_unique<QTemporaryDir>();
    Database source(ConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + temp->filePath(QStringLiteral("office.db"))));
    if (Status st = source.open(Database::OpenMode::CreateFile); !st.ok())
        return fail(QStringLiteral("source"), st);
    if (Status st = source.createSchema(); !st.ok())
        return fail(QStringLiteral("source schema"), st);
    QElapsedTimer timer;
    // Times only the fill, for the summary line.
    timer.start();
    if (Status st = DecadeData::fill(source, DecadeData::Sizes::scaled(scale)); !st.ok())
        return fail(QStringLiteral("fill"), st);
    // The per-table row counts give the total for the rates, and the table list drives the
    // separate check timing in (c).
    QList<DatabaseCopy::TableRows> held;
    if (Status st = DatabaseCopy::rowsHeld(source, &held); !st.ok())
        return fail(QStringLiteral("rows"), st);
    qint64 allRows = 0;
    for (const DatabaseCopy::TableRows &t : std::as_const(held))
        allRows += t.rows;
    out() << "copy_bench: scale " << scale << ", " << allRows << " rows in " << held.size() << " tables (filled in "
          << QString::number(seconds(timer), 'f', 1) << " s), Qt " << qVersion()
#ifdef NDEBUG
          << ", optimised build"
#else
          << ", DEBUG build (figures not meaningful)"
#endif
          << Qt::endl;

    // The process id keeps names distinct when two runs share one server.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    ServerDatabase copied(server, QStringLiteral("copy_bench_a_") + pid);
    ServerDatabase plain(server, QStringLiteral("copy_bench_b_") + pid);
    // Both server databases exist before any timing starts, so CREATE DATABASE is counted in
    // neither (a) nor (b).
    if (Status st = copied.make(); !st.ok())
        return fail(QStringLiteral("server database"), st);
    if (Status st = plain.make(); !st.ok())
        return fail(QStringLiteral("server database"), st);

    // (a)
    Database target{ConnectionString(copied.connection())};
    if (Status st = target.open(); !st.ok())
        return fail(QStringLiteral("target"), st);
    QList<DatabaseCopy::TableCheck> checks;
    timer.restart();
    // Taken right after the wall timer starts, so both figures cover the same copy.
    const double processorBefore = processorSeconds();
    // The copied target gets no createSchema call here, unlike the plain one in (b).
    if (Status st = DatabaseCopy::copy(source, target, false, {}, &checks); !st.ok())
        return fail(QStringLiteral("copy"), st);
    const double copySeconds = seconds(timer);
    const double copyProcessor = processorSeconds() - processorBefore;

    // (c)
    double checkSource = 0;
    // Each table is summarised on the source and again on the target, timed apart. Only the target
    // time is reported as the check's share of (a).
    double checkTarget = 0;
    for (const DatabaseCopy::TableRows &t : std::as_const(held)) {
        qint64 rows = 0;
        QByteArray sum;
        timer.restart();
        if (Status st = DatabaseCopy::summarise(source, t.table, &rows, &sum); !st.ok())
            return fail(QStringLiteral("check"), st);
        checkSource += seconds(timer);
        timer.restart();
        if (Status st = DatabaseCopy::summarise(target, t.table, &rows, &sum); !st.ok())
            return fail(QStringLiteral("check"), st);
        checkTarget += seconds(timer);
    }

    // (b)
    Database bare{ConnectionString(plain.connection())};
    if (Status st = bare.open(); !st.ok())
        return fail(QStringLiteral("baseline target"), st);
    // The plain way writes into tables that must already exist, so the schema is made first and
    // its time is not counted.
    if (Status st = bare.createSchema(); !st.ok())
        return fail(QStringLiteral("baseline schema"), st);
    qint64 plainRows = 0;
    double plainSeconds = 0;
    if (Status st = plainCopy(source, bare, baselineRows, &plainRows, &plainSeconds); !st.ok())
        return fail(QStringLiteral("baseline"), st);
    // Closing here comes before the ServerDatabase destructors drop the two databases at return.
    target.close();
    bare.close();

    // A copy measured at zero seconds gives a ratio of 0, which fails the ratio target. For
    // example, 900 s plain against 45 s copied gives 20.
    const double ratio = copySeconds > 0 ? plainSeconds / copySeconds : 0;
    out() << "(a) copy, checked          " << QString::number(copySeconds, 'f', 1).rightJustified(8) << " s   "
          << qRound64(double(allRows) / copySeconds) << " rows/s; this process busy "
          << QString::number(copyProcessor, 'f', 1) << " s of it (the rest: the server, or waiting on it)" << Qt::endl;
    out() << "    of which the check      ~" << QString::number(checkTarget, 'f', 1).rightJustified(7)
          << " s   (the target read again; the source is summed as it is read for the copy, which alone would take "
          << QString::number(checkSource, 'f', 1) << " s)" << Qt::endl;
    out() << "(b) a row, a commit        " << QString::number(plainSeconds, 'f', 1).rightJustified(8) << " s   "
          << (baselineRows > 0 ? QStringLiteral("(timed over %1 rows, taken to all at that rate)").arg(plainRows)
                               : QStringLiteral("(every row)"))
          << Qt::endl;
    const bool fast = copySeconds < kMaxSeconds;
    const bool ahead = ratio >= kMinRatio;
    out() << "ratio (b)/(a) " << QString::number(ratio, 'f', 1) << " (target at least " << kMinRatio << "); copy "
          << (fast ? "within" : "OVER") << " " << kMaxSeconds << " s" << Qt::endl;
    // Exit 0 only when the copy is both under kMaxSeconds and at least kMinRatio times faster;
    // otherwise 1.
    return fast && ahead ? 0 : 1;
}
