#include "historycommand.h"

#include "adminstation.h"
#include "history.h"
#include "unknownargument.h"
#include "commandexit.h"
#include "storedtext.h"

#include <QHash>

namespace {

const QString kUsage = QStringLiteral(
    "usage: deposit-admin history [--contract G] [--from yyyy/mm/dd] [--to yyyy/mm/dd] [--table T] [--user U] "
    "--connection \"<connection string>\"\n");

// A value as one cell of a tab-separated line, nothing in it a control
// to the terminal (ESC is "\x1b", a tab "\t", a backslash "\\").
QString cell(const QVariant &value)
{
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
                                     QStringLiteral("table"),    QStringLiteral("user"), QStringLiteral("connection")};
    QHash<QString, QString> values;
    for (int i = 1; i < arguments.size(); i += 2) {
        const QString &a = arguments[i];
        const QString name = a.startsWith(QStringLiteral("--")) ? a.mid(2) : QString();
        if (!options.contains(name))
            return CommandExit::usage(err, describeUnknownArgument(a), kUsage);
        if (i + 1 >= arguments.size())
            return CommandExit::usage(err, QStringLiteral("%1 needs a value").arg(a), kUsage);
        if (values.contains(name))
            return CommandExit::usage(err, QStringLiteral("%1 is given twice").arg(a), kUsage);
        values.insert(name, arguments[i + 1]);
    }
    if (values.value(QStringLiteral("connection")).isEmpty())
        return CommandExit::usage(err, QStringLiteral("--connection is required"), kUsage);

    ChangeHistory::Criteria c;
    c.contract = values.value(QStringLiteral("contract"));
    c.fromDate = values.value(QStringLiteral("from"));
    c.toDate = values.value(QStringLiteral("to"));
    c.table = values.value(QStringLiteral("table"));
    c.user = values.value(QStringLiteral("user"));
    if (Status st = ChangeHistory::check(c); !st.ok())
        return CommandExit::usage(err, st.message(), kUsage);

    // The tool is run by whoever administers the server: no log-in, no rights check.
    AdminStation station(values.value(QStringLiteral("connection")), err);
    if (Status st = station.connect(); !st.ok())
        return CommandExit::failed(err, st.message());
    ChangeHistory history(station.ws());
    if (Status st = history.open(c); !st.ok())
        return CommandExit::failed(err, st.message());

    const QStringList columns{ChangeHistory::kDate,     ChangeHistory::kTime,     ChangeHistory::kUser,
                              ChangeHistory::kComputer, ChangeHistory::kTable,    ChangeHistory::kRowId,
                              ChangeHistory::kAction,   ChangeHistory::kContract, ChangeHistory::kField,
                              ChangeHistory::kOld,      ChangeHistory::kNew};
    QList<int> index;
    for (const QString &name : columns)
        index << history.rows().fieldIndex(name);
    out << columns.join(u'\t') << '\n';
    const RecordSet &rows = history.rows();
    for (int r = 0; r < rows.count(); ++r) {
        QStringList cells;
        for (int i : std::as_const(index))
            cells << cell(rows.valueAt(r, i));
        out << cells.join(u'\t') << '\n';
    }
    out.flush();
    return 0;
}
