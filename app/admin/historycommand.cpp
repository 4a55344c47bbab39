/*
 * Implements the "history" command. With --verify it walks the change history's chain straight
 * from the database. Otherwise it opens the history through a workstation with filter criteria and
 * prints the matching rows as tab-separated text. Options are --name value pairs plus a bare
 * --verify. The criteria are checked before connecting, so a bad date is a usage error.
 */
#include "historycommand.h"

#include "adminstation.h"
#include "auditchain.h"
#include "database.h"
#include "history.h"
#include "unknownargument.h"
#include "commandexit.h"
#include "storedtext.h"

#include <QHash>

namespace {

const QString kUsage = QStringLiteral(
    "usage: deposit-admin history [--contract G] [--from yyyy/mm/dd] [--to yyyy/mm/dd] [--table T] [--user U]\n"
    "       [--company C] [--action A] [--field F] --connection \"<connection string>\"\n"
    "       deposit-admin history --verify --connection \"<connection string>\"\n");

// Walks the history's chain: 0 when it holds, 1 naming the first place it
// does not. Read straight from the database, without a workstation: one
// whose history table is gone would not connect.
int verify(const QString &connection, QTextStream &out, QTextStream &err)
{
    Database db{ConnectionString(connection)};
    if (Status st = db.open(); !st.ok())
        return CommandExit::failed(err, st.message());
    AuditChain::Report report;
    if (Status st = AuditChain::verify(db, &report); !st.ok())
        return CommandExit::failed(err, st.message());
    if (!report.holds)
        return CommandExit::failed(err, QStringLiteral("the change history does not hold: ") + report.problem);
    // The counts and the head digest are printed only when the chain holds. Rows written before
    // the chain began are reported separately and do not stop it from holding.
    out << "The change history holds: " << report.chained << " row(s) in the chain";
    if (report.unchained > 0)
        out << ", " << report.unchained << " row(s) written before it began";
    out << ".\nLast digest (note it down; a history written again ends in another): "
        << (report.head.isEmpty() ? QStringLiteral("-") : report.head) << Qt::endl;
    return 0;
}

// A value as one cell of a tab-separated line, nothing in it a control
// to the terminal (ESC is "\x1b", a tab "\t", a backslash "\\").
QString cell(const QVariant &value)
{
    // The value goes through QVariant::toString(), so a null value becomes an empty cell.
    return StoredText::escaped(value.toString());
}

} // namespace

bool isHistoryCommand(const QStringList &arguments)
{
    return arguments.value(0) == u"history";
}

int runHistoryCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    static const QStringList options{QStringLiteral("contract"), QStringLiteral("from"), QStringLiteral("to"),
                                     QStringLiteral("table"),    QStringLiteral("user"), QStringLiteral("company"),
                                     QStringLiteral("action"),   QStringLiteral("field"), QStringLiteral("connection")};
    QHash<QString, QString> values;
    QStringList given = arguments;
    // Every --verify is removed before the rest are paired, so it may sit anywhere among the
    // options and appear more than once.
    const bool verifying = given.removeAll(QStringLiteral("--verify")) > 0;
    // Once --verify is gone, the rest must alternate name and value, so i steps by two from the
    // first argument after "history".
    for (int i = 1; i < given.size(); i += 2) {
        const QString &a = given[i];
        const QString name = a.startsWith(QStringLiteral("--")) ? a.mid(2) : QString();
        if (!options.contains(name))
            return CommandExit::usage(err, describeUnknownArgument(a), kUsage);
        if (i + 1 >= given.size())
            return CommandExit::usage(err, QStringLiteral("%1 needs a value").arg(a), kUsage);
        if (values.contains(name))
            return CommandExit::usage(err, QStringLiteral("%1 is given twice").arg(a), kUsage);
        values.insert(name, given[i + 1]);
    }
    if (values.value(QStringLiteral("connection")).isEmpty())
        return CommandExit::usage(err, QStringLiteral("--connection is required"), kUsage);
    if (verifying) {
        // values always holds connection at this point, so any second entry is a filter, which
        // --verify does not take.
        if (values.size() > 1)
            return CommandExit::usage(err, QStringLiteral("--verify takes only --connection"), kUsage);
        return verify(values.value(QStringLiteral("connection")), out, err);
    }

    ChangeHistory::Criteria c;
    c.contract = values.value(QStringLiteral("contract"));
    c.fromDate = values.value(QStringLiteral("from"));
    c.toDate = values.value(QStringLiteral("to"));
    c.table = values.value(QStringLiteral("table"));
    c.user = values.value(QStringLiteral("user"));
    c.company = values.value(QStringLiteral("company"));
    c.action = values.value(QStringLiteral("action"));
    c.field = values.value(QStringLiteral("field"));
    // The criteria are checked before a connection is made, so a mistyped value costs no
    // connection and exits with 2.
    if (Status st = ChangeHistory::check(c); !st.ok())
        return CommandExit::usage(err, st.message(), kUsage);

    // The tool is run by whoever administers the server: no log-in, no rights check.
    AdminStation station(values.value(QStringLiteral("connection")), err);
    if (Status st = station.connect(); !st.ok())
        return CommandExit::failed(err, st.message());
    ChangeHistory history(station.ws());
    if (Status st = history.open(c); !st.ok())
        return CommandExit::failed(err, st.message());

    // The output's column order is fixed here, whatever order the history query returns its fields
    // in.
    const QStringList columns{ChangeHistory::kDate,     ChangeHistory::kTime,     ChangeHistory::kUser,
                              ChangeHistory::kComputer, ChangeHistory::kTable,    ChangeHistory::kRowId,
                              ChangeHistory::kAction,   ChangeHistory::kContract, ChangeHistory::kField,
                              ChangeHistory::kOld,      ChangeHistory::kNew};
    // Each column's position is looked up once by name and reused for every row.
    QList<int> index;
    for (const QString &name : columns)
        index << history.rows().fieldIndex(name);
    out << columns.join(u'\t') << '\n';
    const RecordSet &rows = history.rows();
    // Every value goes through cell(), so an embedded tab or line break cannot shift a column or
    // start a new line.
    for (int r = 0; r < rows.count(); ++r) {
        QStringList cells;
        for (int i : std::as_const(index))
            cells << cell(rows.valueAt(r, i));
        out << cells.join(u'\t') << '\n';
    }
    out.flush();
    return 0;
}
