/*
 * Copies every table of one database into another for the "copy" command. The two connection
 * strings come from the arguments or from environment variables. Before the target is opened, the
 * source is checked for being in use and for values past the target's limits. The target is then
 * opened, compared with the source and checked for UTF-8, and DatabaseCopy does the copy with a
 * progress line and per-table checks. Only after a complete copy is the event recorded in the
 * target and the source marked as moved, so a failed copy never marks the source.
 */
#include "copycommand.h"

#include "connectionstring.h"
#include "database.h"
#include "databasecopy.h"
#include "schemaupgrade.h"
#include "storedtext.h"
#include "unknownargument.h"
#include "commandexit.h"
#include "clock.h"
#include "toolevent.h"
#include "movesafety.h"

#include <QElapsedTimer>
#include <QHash>

#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
// These map the POSIX names to their underscore-named Windows versions, so ProgressLine builds on
// both platforms.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

const QString kUsage = QStringLiteral(
    "usage: deposit-admin copy --from \"<connection string>\" --to \"<connection string>\" [--replace] [--force]\n"
    "  copies every table of the program (deposits, users, sessions, messages, the change history)\n"
    "  with its keys into the target, in one transaction, and compares every table afterwards;\n"
    "  a target that holds rows is refused unless --replace, which removes them first; a source\n"
    "  holding a value past its column's limit (an amount of more than 18 digits) is refused,\n"
    "  each such value named, before anything is written; a value not of its column's kind (a time\n"
    "  that names no real day) stops the copy, named by table, row and column. Times go across as\n"
    "  the wall-clock time they hold, whatever the local zone's clock changes.\n"
    "  A source in use (a workstation's program has it open) is refused unless --force. Once copied,\n"
    "  the source is marked as moved: a workstation still pointed at it says where the data went and\n"
    "  stops. A PostgreSQL target must keep its text as UTF-8.\n"
    "  DEPOSIT_COPY_FROM and DEPOSIT_COPY_TO stand for --from and --to when they are not given.\n");

// 0 when no program uses the source (or the caller said to go on), else the refusal.
int refuseWhileInUse(Database &source, bool force, QTextStream &err)
{
    // --force skips the query entirely: no in-use check runs at all.
    if (force)
        return 0;
    bool used = false;
    QString who;
    // A failure of the query itself is also a refusal, so the copy never goes on when it cannot
    // tell whether the source is in use.
    if (Status st = MoveSafety::inUse(source, &used, &who); !st.ok())
        return CommandExit::failed(err, QStringLiteral("the source: ") + st.message());
    if (!used)
        return 0;
    return CommandExit::failed(err, QStringLiteral("refused: %1 is in use (%2); close the program on every "
                                                   "workstation first, or repeat with --force (work typed there "
                                                   "afterwards stays behind)")
                                        .arg(source.describe(), who));
}

// Progress on one line of a terminal; nothing when the output goes elsewhere.
class ProgressLine
{
public:
    // Whether to draw is decided once, from whether the process's standard output is a terminal,
    // not from where `out` is connected.
    explicit ProgressLine(QTextStream &out) : m_out(out), m_shown(isatty(fileno(stdout)) != 0) {}

    void operator()(const QString &table, qint64 done, qint64 total)
    {
        if (!m_shown)
            return;
        // Each new table restarts the timer, so the rate shown is for that table alone.
        if (table != m_table) {
            m_table = table;
            m_clock.restart();
        }
        // Elapsed milliseconds are floored at 1, so the first call never divides by zero. For
        // example, 5000 rows after 2500 ms show 2000 rows/s.
        const double seconds = std::max<qint64>(1, m_clock.elapsed()) / 1000.0;
        // The carriage return redraws the same line, and the trailing spaces cover what is left of
        // a longer earlier line.
        m_out << QStringLiteral("\r%1: %2 of %3 rows (%4 rows/s)   ")
                     .arg(table)
                     .arg(done)
                     .arg(total)
                     .arg(qint64(done / seconds));
        // The line is ended only when a table's count reaches its total, so the next table starts
        // on a fresh line.
        if (done == total)
            m_out << "\n";
        m_out.flush();
    }

private:
    QTextStream &m_out;
    bool m_shown;
    QString m_table;
    QElapsedTimer m_clock;
};

} // namespace

bool isCopyCommand(const QStringList &arguments)
{
    return arguments.value(0) == u"copy";
}

int runCopyCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QHash<QString, QString> values;
    bool replace = false;
    bool force = false;
    // --replace and --force may appear anywhere and more than once. The only other arguments
    // accepted are --from and --to, each followed by its value.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--replace" || a == u"--force") {
            (a == u"--replace" ? replace : force) = true;
            continue;
        }
        if (a != u"--from" && a != u"--to")
            return CommandExit::usage(err, describeUnknownArgument(a), kUsage);
        if (i + 1 >= arguments.size())
            return CommandExit::usage(err, QStringLiteral("%1 needs a value").arg(a), kUsage);
        if (values.contains(a))
            return CommandExit::usage(err, QStringLiteral("%1 is given twice").arg(a), kUsage);
        values.insert(a, arguments[++i]);
    }
    // The environment is read only for a value not given on the command line. A variable set to an
    // empty string still ends in "--from and --to are required".
    if (!values.contains(QStringLiteral("--from")) && qEnvironmentVariableIsSet("DEPOSIT_COPY_FROM"))
        values.insert(QStringLiteral("--from"), qEnvironmentVariable("DEPOSIT_COPY_FROM"));
    if (!values.contains(QStringLiteral("--to")) && qEnvironmentVariableIsSet("DEPOSIT_COPY_TO"))
        values.insert(QStringLiteral("--to"), qEnvironmentVariable("DEPOSIT_COPY_TO"));
    if (values.value(QStringLiteral("--from")).isEmpty() || values.value(QStringLiteral("--to")).isEmpty())
        return CommandExit::usage(err, QStringLiteral("--from and --to are required"), kUsage);

    Database source{ConnectionString(values.value(QStringLiteral("--from")))};
    Database target{ConnectionString(values.value(QStringLiteral("--to")))};
    // The embedded database is tried before this tool opens it, a server's with this connection left out.
    const bool embedded = source.connection().provider().compare(u"SQLite", Qt::CaseInsensitive) == 0;
    // For an embedded file the in-use check comes before the open. For a server it must come
    // after, since it needs the open connection.
    if (embedded) {
        if (int rc = refuseWhileInUse(source, force, err))
            return rc;
    }
    if (Status st = source.open(Database::OpenMode::ExistingOnly); !st.ok())
        return CommandExit::failed(err, QStringLiteral("the source: ") + st.message());
    if (!embedded) {
        if (int rc = refuseWhileInUse(source, force, err))
            return rc;
    }
    // A value the target's column would refuse: refused before the target is
    // opened (or made), each value named, rather than by the server once
    // the rows before it are written.
    QList<SchemaUpgrade::Excess> excess;
    // pastLimits only reads the source, so a refusal here leaves the target not even opened.
    if (Status st = SchemaUpgrade::pastLimits(source, &excess); !st.ok())
        return CommandExit::failed(err, QStringLiteral("the source: ") + st.message());
    if (!excess.isEmpty()) {
        err << "deposit-admin: " << SchemaUpgrade::pastLimitsHeading(excess.size()) << '\n';
        for (const SchemaUpgrade::Excess &e : std::as_const(excess))
            err << "  " << StoredText::escapedMessage(e.describe()) << '\n';
        return CommandExit::failed(err, target.describe() + QStringLiteral(" is unchanged"));
    }

    if (Status st = target.open(Database::OpenMode::CreateFile); !st.ok())
        return CommandExit::failed(err, QStringLiteral("the target: ") + st.message());
    // This is checked only after both are open. Two connection strings that differ in form but
    // describe the same database of the same kind are refused here.
    if (source.dialect().kind() == target.dialect().kind() && source.describe() == target.describe())
        return CommandExit::failed(err, QStringLiteral("the source and the target are the same database"));
    if (Status st = MoveSafety::requireUtf8(target); !st.ok())
        return CommandExit::failed(err, QStringLiteral("the target: ") + st.message());

    // The rows counted here are those --replace will remove. They are listed per table, so the
    // output shows what is lost before the copy starts.
    if (replace) {
        // Said before it is done.
        QList<DatabaseCopy::TableRows> held;
        if (Status st = DatabaseCopy::rowsHeld(target, &held); !st.ok())
            return CommandExit::failed(err, QStringLiteral("the target: ") + st.message());
        for (const DatabaseCopy::TableRows &r : std::as_const(held)) {
            if (r.rows > 0)
                out << "Removing " << r.rows << " row(s) of " << r.table << " from " << target.describe() << "."
                    << Qt::endl;
        }
    }
    ProgressLine progress(out);
    QList<DatabaseCopy::TableCheck> checks;
    // progress is passed by reference, so the single ProgressLine keeps its table and timer across
    // calls.
    const Status copied = DatabaseCopy::copy(source, target, replace, std::ref(progress), &checks);
    // The comparison is written whenever any table was checked, even when the copy then fails, so
    // a DIFFER shows which table disagreed.
    if (!checks.isEmpty()) {
        out << "table\trows in source\trows in target\tchecksums\n";
        for (const DatabaseCopy::TableCheck &c : std::as_const(checks))
            out << c.table << '\t' << c.sourceRows << '\t' << c.targetRows << '\t'
                << (c.sourceSum == c.targetSum ? "same" : "DIFFER") << '\n';
        out.flush();
    }
    if (!copied.ok())
        return CommandExit::failed(err, copied.message() + QStringLiteral("; ") + target.describe() + QStringLiteral(" is unchanged"));
    // Recorded in the target once every table is checked: the copy's own row comes after them.
    ToolEvent::record(target, Auditor::kCopy, {{QStringLiteral("from"), QString(), source.describe()}}, SystemClock(), err);
    out << "Copied " << source.describe() << " into " << target.describe() << "; every table checked." << Qt::endl;
    // Failing to mark the source is only reported on err; the command still ends with exit code 0,
    // since the copy itself is complete and recorded.
    if (Status st = MoveSafety::markMoved(source, target.describe(), SystemClock()); !st.ok())
        err << "deposit-admin: " << source.describe() << " could not be marked as moved ("
            << StoredText::escapedMessage(st.message()) << "); keep every workstation from using it" << Qt::endl;
    else
        out << "Marked " << source.describe() << " as moved: a workstation still using it stops." << Qt::endl;
    return 0;
}
