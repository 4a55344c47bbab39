/*
 * Runs the deposit-admin command line. runAdminCommand first refuses a role or account password
 * typed on the command line. takeSecrets then moves the connection string and passwords from
 * standard input or the environment into the argument list. The arguments go to the first command
 * module whose is…Command accepts them. Anything left is parsed by parseOptions into an Options
 * record and run by schema, init, backup, demo or report; each writes results to out and problems
 * to err. Usage errors return 2, and failures return what CommandExit gives. The QString overload
 * follows the same path, with both streams writing into one string.
 */
#include "admincommands.h"

#include "accountcommand.h"
#include "ageingcommand.h"
#include "audit.h"
#include "backupkeep.h"
#include "clock.h"
#include "copycommand.h"
#include "database.h"
#include "demodata.h"
#include "depositprintout.h"
#include "dialect.h"
#include "historycommand.h"
#include "lettercommands.h"
#include "movesafety.h"
#include "listreport.h"
#include "passwordhash.h"
#include "pdfexport.h"
#include "postgresdump.h"
#include "reportbook.h"
#include "reportfonts.h"
#include "reportpages.h"
#include "restorecommand.h"
#include "rolecommand.h"
#include "schemaupgrade.h"
#include "sqlitebackup.h"
#include "storedtext.h"
#include "toolevent.h"
#include "unknownargument.h"
#include "commandexit.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlQuery>

#include <cstdio>
#include <optional>

namespace {

// Printed after any usage error from parseOptions or an unknown command, and handed to the letter
// commands for theirs.
const char *const kUsage =
    "usage:\n"
    "  deposit-admin schema --dialect sqlite|postgresql|sqlserver\n"
    "  deposit-admin init --connection \"<connection string>\"\n"
    "  deposit-admin demo --connection \"<connection string>\" --password PASSWORD\n"
    "  deposit-admin backup --connection \"<connection string>\" --out FILE\n"
    "  deposit-admin backup --connection \"<connection string>\" --out FOLDER --keep N\n"
    "      (a scheduled job's backups: named by day and time, only the newest N kept)\n"
    "      (the embedded database: a copy checked with PRAGMA integrity_check; PostgreSQL: pg_dump\n"
    "       --format=custom; SQL Server: its own BACKUP DATABASE, or SQL Server Management Studio)\n"
    "  deposit-admin restore --from FILE --connection \"<connection string>\" [--ignore-sessions]\n"
    "      (refused while a workstation may be logged in; the replaced database is kept; PostgreSQL:\n"
    "       pg_restore; SQL Server: its own RESTORE DATABASE, or SQL Server Management Studio)\n"
    "  deposit-admin report companies|types --connection \"<connection string>\" --out FILE.pdf\n"
    "  deposit-admin report register --connection \"<connection string>\" --out FILE.pdf\n"
    "  deposit-admin report lines --contract G --company C --connection \"<connection string>\" --out FILE.pdf\n"
    "  deposit-admin report refund-sheet --line ID [--account A --bank B] [--settings deposit.ini --site ID]\n"
    "      --connection \"<connection string>\" --out FILE.pdf\n"
    "  deposit-admin report search [--kind K] [--contract G] [--company C] [--from D --to D]\n"
    "      [--order noe_seporde|gharardad|t_gharardad|onvan_sherkat|mablagh_seporde|mablagh_esterdad|ID]\n"
    "      --connection \"<connection string>\" --out FILE.pdf\n"
    "  deposit-admin report contract-status --contract G --connection \"<connection string>\" --out FILE.pdf\n"
    "  deposit-admin report company-status --company C --connection \"<connection string>\" --out FILE.pdf\n"
    "  deposit-admin report receipt --kind K --from D --to D --connection \"<connection string>\" --out FILE.pdf\n"
    "  deposit-admin export receipt --kind K --from D --to D --connection \"<connection string>\" --path P\n"
    "  deposit-admin report refund-request --kind K [--number N] [--date D] --tick ID[,ID...]\n"
    "      --connection \"<connection string>\" --out FILE.pdf\n"
    "  deposit-admin export refund-request --kind K [--number N] [--date D] --tick ID[,ID...]\n"
    "      --connection \"<connection string>\" --path P\n"
    "  (export writes P.xls; with --beyond-deposit yes a refund past what is left of its deposit is meant;\n"
    "   without it such a request stops and stores nothing)\n"
    "  deposit-admin report ageing [--kind K] [--company C] [--dormant-years N] [--as-of yyyy/mm/dd]\n"
    "      --connection \"<connection string>\"\n"
    "      --out FILE.pdf\n"
    "  deposit-admin history [--contract G] [--from D] [--to D] [--table T] [--user U] [--company C]\n"
    "      [--action A] [--field F]   (--user: any part of the name, ي/ی and ك/ک alike)\n"
    "      --connection \"<connection string>\"   (tab-separated changes on standard output)\n"
    "  deposit-admin history --verify --connection \"<connection string>\"\n"
    "      (walks the history's chain of digests; names the first row that does not match)\n"
    "  deposit-admin workstation-role --role NAME --connection \"<owner's connection string>\"\n"
    "      (PostgreSQL: the role workstations connect as; the history only to read and add to;\n"
    "       its password by --role-password-stdin or DEPOSIT_ROLE_PASSWORD)\n"
    "  deposit-admin account add|rights|password|list --name NAME --connection \"<connection string>\"\n"
    "      (the log-in's accounts and their rights; deposit-admin account alone tells the options)\n"
    "  deposit-admin copy --from \"<connection string>\" --to \"<connection string>\" [--replace] [--force]\n"
    "      (every table, keys and all, into another database of any engine; DEPOSIT_COPY_FROM and\n"
    "       DEPOSIT_COPY_TO stand for --from and --to)\n"
    "Passwords kept out of the process list, which every user of the computer can read:\n"
    "  --connection-stdin   the connection string is the first line of standard input\n"
    "  --password-stdin     the password of demo or of an account is the next line of standard input\n"
    "  DEPOSIT_CONNECTION   environment variable: the connection string when --connection is not given\n"
    "  DEPOSIT_PASSWORD     environment variable: the password of demo when --password is not given\n";

// The values of the commands parseOptions handles. The optional fields tell an absent --contract,
// --company, --account or --bank from an empty one. error holds the first problem, which stops
// parsing.
struct Options
{
    QString command;
    QString dialect;
    QString connection;
    QString out;
    int keep = 0; // backup: a folder of dated backups, the newest this many kept
    QString password;
    QString cost;
    QString list; // report: which list
    // report lines / refund-sheet: the contract, or the refund line and what the bank panel would hold
    std::optional<QString> contract;
    std::optional<QString> company;
    QString line;
    std::optional<QString> account;
    std::optional<QString> bank;
    QString error;
};

// The first argument is the command. The rest are options each followed by its value, except that
// report also takes one bare word as its list.
Options parseOptions(const QStringList &args)
{
    Options o;
    if (args.isEmpty()) {
        o.error = QStringLiteral("no command given");
        return o;
    }
    o.command = args.first();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the following argument as the value of option a. At the end of the list it sets
        // error instead and leaves the target as it was.
        auto next = [&](QString *target) {
            if (i + 1 >= args.size()) {
                o.error = a + QStringLiteral(" needs a value");
                return;
            }
            *target = args[++i];
        };
        if (a == u"--dialect")
            next(&o.dialect);
        else if (a == u"--connection")
            next(&o.connection);
        else if (a == u"--out")
            next(&o.out);
        else if (a == u"--keep" && o.command == u"backup") {
            QString value;
            next(&value);
            bool ok = false;
            o.keep = value.toInt(&ok);
            // A missing value already set error through next(), and that message is kept.
            // Otherwise a non-number or a count below 1 is refused, so "--keep 0" and "--keep x"
            // both fail.
            if (o.error.isEmpty() && (!ok || o.keep < 1))
                o.error = QStringLiteral("--keep needs a number of backups, 1 or more");
        }
        else if (a == u"--password")
            next(&o.password);
        else if (a == u"--cost") // not in the usage text: "minimum" keeps tests fast
            next(&o.cost);
        else if (o.command == u"report" && (a == u"--contract" || a == u"--company" || a == u"--account"
                                            || a == u"--bank")) {
            QString value;
            next(&value);
            // target is a reference to the matching member, so the assignment below fills that
            // optional. It is filled even when next() failed, but parsing stops right after.
            std::optional<QString> &target = a == u"--contract" ? o.contract
                : a == u"--company"                             ? o.company
                : a == u"--account"                             ? o.account
                                                                : o.bank;
            target = value;
        } else if (o.command == u"report" && a == u"--line")
            next(&o.line);
        else if (o.command == u"report" && o.list.isEmpty() && !a.startsWith(u'-'))
            o.list = a;
        else
            o.error = describeUnknownArgument(a);
        // Parsing stops at the first error, so later arguments are never looked at.
        if (!o.error.isEmpty())
            break;
    }
    // The cost is checked only after every other argument parsed cleanly.
    if (o.error.isEmpty() && !o.cost.isEmpty() && o.cost != u"interactive" && o.cost != u"minimum")
        o.error = QStringLiteral("--cost must be interactive or minimum");
    return o;
}

// Returns 0 when the database opened; otherwise it writes the message and returns the failure
// code, which callers pass on as it is.
int openDatabase(const Options &o, Database::OpenMode mode, Database &db, QTextStream &err)
{
    if (o.connection.isEmpty())
        return CommandExit::failed(err, QStringLiteral("--connection is required"));
    if (Status st = db.open(mode); !st.ok())
        return CommandExit::failed(err, st.message());
    return 0;
}

// Prints the named dialect's whole schema script without opening any database.
int schema(const Options &o, QTextStream &out, QTextStream &err)
{
    const auto dialect = Dialect::byName(o.dialect);
    if (!dialect)
        return CommandExit::failed(err, QStringLiteral("--dialect must be sqlite, postgresql or sqlserver"));
    out << dialect->schemaScript();
    return 0;
}

// What init did, one line each, as the upgrade's row of the change history.
void recordUpgrade(Database &db, const QList<SchemaUpgrade::Change> &changes, int created, bool upgraded,
                   QTextStream &err)
{
    // One detail per schema change, one with the number of tables made and one marking the history
    // store upgraded, all recorded as a single upgrade event.
    QList<Auditor::FieldChange> details;
    for (const SchemaUpgrade::Change &change : changes)
        details << Auditor::FieldChange{change.table, QString(), change.describe()};
    if (created > 0)
        details << Auditor::FieldChange{QStringLiteral("tables"), QString(), QString::number(created)};
    if (upgraded)
        details << Auditor::FieldChange{QStringLiteral("audit_log"), QString(), QStringLiteral("upgraded")};
    ToolEvent::record(db, Auditor::kUpgrade, details, SystemClock(), err);
}

int init(const Options &o, QTextStream &out, QTextStream &err)
{
    // CreateFile mode lets init start an embedded database that does not exist yet.
    Database db{ConnectionString(o.connection)};
    if (int rc = openDatabase(o, Database::OpenMode::CreateFile, db, err))
        return rc;
    // The encoding is checked before the transaction, so a database it refuses is left untouched.
    if (Status st = MoveSafety::requireUtf8(db); !st.ok())
        return CommandExit::failed(err, st.message());
    // Tables made by an earlier version are brought into this version's
    // form, missing tables made and the history converted, all in one
    // transaction: a failure leaves the database as it was.
    Transaction tx(db);
    if (!tx.started().ok())
        return CommandExit::failed(err, tx.started().message());
    QList<SchemaUpgrade::Change> changes;
    // The pending changes are gathered first and then applied. The same list is later printed and
    // recorded, so what is reported is exactly what was applied.
    if (Status st = SchemaUpgrade::pending(db, &changes); !st.ok())
        return CommandExit::failed(err, st.message());
    if (Status st = SchemaUpgrade::apply(db, changes); !st.ok())
        return CommandExit::failed(err, st.message());
    int created = 0;
    if (Status st = db.createSchema(&created); !st.ok())
        return CommandExit::failed(err, st.message());
    bool upgraded = false;
    if (Status st = Auditor::upgradeStore(db, &upgraded); !st.ok())
        return CommandExit::failed(err, st.message());
    if (Status st = tx.commit(); !st.ok())
        return CommandExit::failed(err, st.message());
    // Results are printed only after the commit, so nothing is reported for a transaction that
    // failed.
    for (const SchemaUpgrade::Change &change : std::as_const(changes))
        out << change.describe() << Qt::endl;
    if (created > 0)
        out << "Created " << created << " table(s) in " << db.describe() << "." << Qt::endl;
    if (upgraded)
        out << "The change history in " << db.describe() << " was brought into its current form." << Qt::endl;
    // A database already up to date gets no history row; any change is recorded as one upgrade
    // row, outside the transaction.
    if (created == 0 && !upgraded && changes.isEmpty())
        out << "The database " << db.describe() << " already holds every table; nothing was changed." << Qt::endl;
    else
        recordUpgrade(db, changes, created, upgraded, err);
    // Values the columns of a server would refuse (SQLite keeps them): said
    // here, so that a later copy to a server meets none unannounced. The
    // upgrade above is done and kept: the exit code says it worked, and
    // the copy refuses on its own while any of them is left.
    QList<SchemaUpgrade::Excess> excess;
    // Failing to check the limits is only a warning. init still returns 0 because the upgrade is
    // already committed.
    if (Status st = SchemaUpgrade::pastLimits(db, &excess); !st.ok()) {
        err << "deposit-admin: " << StoredText::escapedMessage(st.message()) << Qt::endl;
        return 0;
    }
    if (!excess.isEmpty()) {
        err << "deposit-admin: " << SchemaUpgrade::pastLimitsHeading(excess.size()) << '\n';
        for (const SchemaUpgrade::Excess &e : std::as_const(excess))
            err << "  " << StoredText::escapedMessage(e.describe()) << '\n';
        err.flush();
    }
    return 0;
}

// SQL Server connection strings are refused with sqlServerBackups()' message. PostgreSQL is dumped
// by PostgresDump, and any other connection is opened and must turn out to be SQLite.
int backup(const Options &o, QTextStream &out, QTextStream &err)
{
    if (o.out.isEmpty())
        return CommandExit::failed(err, QStringLiteral("--out is required"));
    if (o.connection.isEmpty())
        return CommandExit::failed(err, QStringLiteral("--connection is required"));
    const ConnectionString connection(o.connection);
    if (namesSqlServer(connection))
        return CommandExit::failed(err, sqlServerBackups());
    // The provider name is compared without regard to case.
    const bool server = connection.provider().compare(u"PostgreSQL", Qt::CaseInsensitive) == 0;
    // With --keep, --out is the folder of a scheduled job's backups.
    QString target = o.out;
    // With --keep the folder is made if needed. The file name comes from BackupKeep::nameFor and
    // the current time, so each scheduled run gets a new file.
    if (o.keep > 0) {
        if (!QDir().mkpath(o.out) || !QFileInfo(o.out).isDir())
            return CommandExit::failed(err, QStringLiteral("%1 is not a folder the backups can go into").arg(o.out));
        target = BackupKeep::nameFor(o.out, QDateTime::currentDateTime(), server);
    }
    // An existing file is never overwritten, timed names included.
    if (QFileInfo::exists(target))
        return CommandExit::failed(err, QStringLiteral("%1 already exists; choose a new file").arg(target));
    if (server) {
        // pg_dump connects by itself.
        if (Status st = PostgresDump(connection).dump(target); !st.ok())
            return CommandExit::failed(err, st.message());
    } else {
        Database db{connection};
        if (int rc = openDatabase(o, Database::OpenMode::ExistingOnly, db, err))
            return rc;
        // Only the embedded database is copied here; other engines that open are refused after
        // connecting.
        if (db.dialect().kind() != Dialect::Kind::Sqlite)
            return CommandExit::failed(err, QStringLiteral("backup works on the embedded (SQLite) database and on "
                                                           "PostgreSQL; back up this server with its own tools"));
        if (Status st = SqliteBackup::write(db, target); !st.ok())
            return CommandExit::failed(err, st.message());
    }
    out << "Backup written to " << target << "." << Qt::endl;
    // Pruning runs only after the new backup was written. A file that could not be removed still
    // fails the command, though the new backup exists.
    if (o.keep > 0) {
        QString failed;
        for (const QString &name : BackupKeep::removeBeyond(o.out, o.keep, &failed))
            out << "Older backup removed: " << name << "." << Qt::endl;
        if (!failed.isEmpty())
            return CommandExit::failed(err, QStringLiteral("the older backup %1 could not be removed").arg(failed));
    }
    return 0;
}

// Creates any missing tables, then loads the demo data. The password is required because the demo
// users are given it, and --cost minimum picks the cheaper hash.
int demo(const Options &o, QTextStream &out, QTextStream &err)
{
    if (o.password.isEmpty())
        return CommandExit::failed(err, QStringLiteral("--password is required: the demo users log in with it"));
    Database db{ConnectionString(o.connection)};
    if (int rc = openDatabase(o, Database::OpenMode::CreateFile, db, err))
        return rc;
    int created = 0;
    if (Status st = db.createSchema(&created); !st.ok())
        return CommandExit::failed(err, st.message());
    if (created > 0)
        out << "Created " << created << " table(s) in " << db.describe() << "." << Qt::endl;
    const DemoData::Options options{o.password, o.cost == u"minimum" ? PasswordHash::minimum()
                                                                      : PasswordHash::interactive()};
    const SystemClock clock;
    if (Status st = DemoData::load(db, clock, options); !st.ok())
        return CommandExit::failed(err, st.message());
    out << "Demo data loaded into " << db.describe() << ". Log in as "
        << DemoData::userNames().join(QStringLiteral(" or ")) << " with the password you gave." << Qt::endl;
    return 0;
}

// The deposit register's list, a contract's deposit lines or a refund line's
// refund sheet, as the deposit screens print them, as a PDF file.
int depositReport(const Options &o, QTextStream &out, QTextStream &err)
{
    // The checks that need no database come first: --out, both --contract and --company for lines,
    // and a numeric --line for refund-sheet.
    if (o.out.isEmpty())
        return CommandExit::failed(err, QStringLiteral("--out is required"));
    if (o.list == u"lines" && (!o.contract || !o.company))
        return CommandExit::failed(err, QStringLiteral("report lines needs --contract and --company"));
    bool lineOk = false;
    // o.line is parsed for every deposit list, but only refund-sheet uses it.
    const int line = o.line.toInt(&lineOk);
    if (o.list == u"refund-sheet" && !lineOk)
        return CommandExit::failed(err, QStringLiteral("report refund-sheet needs --line with the ID of a refund line"));
    // Laying out text needs the font database, which only a GUI application object provides.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return CommandExit::failed(err, QStringLiteral("report needs the program to run with a QGuiApplication"));
    Database db{ConnectionString(o.connection)};
    if (int rc = openDatabase(o, Database::OpenMode::ExistingOnly, db, err))
        return rc;
    ReportBook book;
    DepositPrintout printout(book, db);
    ReportPages pages;
    Status st;
    if (o.list == u"register") {
        st = printout.registerList(&pages);
    } else if (o.list == u"lines") {
        st = printout.linesList(*o.contract, *o.company, &pages);
    } else {
        bool printed = false;
        // The names above the signatures are the site's; this tool has none.
        st = printout.refundSheet(line, o.account, o.bank, RefundSigners{}, &pages, &printed);
        // A sheet that printed nothing is a line without a date. It is reported as a failure and
        // no file is written.
        if (st.ok() && !printed)
            return CommandExit::failed(err, QStringLiteral("line %1 has no date: a refund sheet is made only for a dated line").arg(line));
    }
    if (!st.ok())
        return CommandExit::failed(err, st.message());
    // The pages are written with the fonts ReportFonts::load() gives, to the path in --out.
    if (Status written = PdfExport::writeFile(pages, ReportFonts::load(), o.out); !written.ok())
        return CommandExit::failed(err, written.message());
    out << "Wrote " << pages.count() << " page(s) to " << o.out << "." << Qt::endl;
    return 0;
}

// The printed companies or deposit types list, in base order, as a PDF file.
int report(const Options &o, QTextStream &out, QTextStream &err)
{
    // The deposit lists go to depositReport; after this only companies and types are accepted.
    if (o.list == u"register" || o.list == u"lines" || o.list == u"refund-sheet")
        return depositReport(o, out, err);
    ListReport::List list;
    if (o.list == u"companies")
        list = ListReport::List::Companies;
    else if (o.list == u"types")
        list = ListReport::List::DepositTypes;
    else
        return CommandExit::failed(err, QStringLiteral("report needs the list to print: companies or types"));
    if (o.out.isEmpty())
        return CommandExit::failed(err, QStringLiteral("--out is required"));
    // Text is laid out with the font database, which only a GUI application object provides.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return CommandExit::failed(err, QStringLiteral("report needs the program to run with a QGuiApplication"));
    Database db{ConnectionString(o.connection)};
    if (int rc = openDatabase(o, Database::OpenMode::ExistingOnly, db, err))
        return rc;
    ReportBook book;
    ReportPages pages;
    // Both list reports share the layout path; only the List value differs.
    if (Status st = ListReport::layout(book, db, list, &pages); !st.ok())
        return CommandExit::failed(err, st.message());
    if (Status st = PdfExport::writeFile(pages, ReportFonts::load(), o.out); !st.ok())
        return CommandExit::failed(err, st.message());
    out << "Wrote " << pages.count() << " page(s) to " << o.out << "." << Qt::endl;
    return 0;
}

} // namespace

namespace {

// The connection string and the demo password may come from standard input
// or the environment instead of the command line, where every user of the
// computer can read them: they are put into the arguments here, inside the
// process, as if they had been given.
// Where takeSecrets() puts the workstation role's password; never taken from the command line.
const QString kRolePassword = QStringLiteral("--role-password");

// Returns false, after writing why, when a -stdin flag finds no line. Otherwise the arguments hold
// the secrets as ordinary options.
bool takeSecrets(QStringList *arguments, QTextStream &err)
{
    QTextStream in(stdin);
    // Replaces the flag with its option and inserts the next line of standard input as the value.
    // Only the first occurrence of the flag is replaced.
    const auto fromInput = [&](const QString &flag, const QString &option) {
        const qsizetype at = arguments->indexOf(flag);
        if (at < 0)
            return true;
        const QString line = in.readLine();
        if (line.isNull()) {
            err << "deposit-admin: " << flag << ": nothing on standard input\n";
            return false;
        }
        arguments->replace(at, option);
        arguments->insert(at + 1, line);
        return true;
    };
    // Lines are read in this order: connection, then password, then role password. With several
    // flags given, standard input must hold the lines in that order, and the first missing line
    // stops the command.
    if (!fromInput(QStringLiteral("--connection-stdin"), QStringLiteral("--connection"))
        || !fromInput(QStringLiteral("--password-stdin"), QStringLiteral("--password"))
        || !fromInput(QStringLiteral("--role-password-stdin"), kRolePassword))
        return false;
    const auto fromEnvironment = [&](const char *variable, const QString &option) {
        const QString value = qEnvironmentVariable(variable);
        // A variable is used only when it is not empty, a command is given, the command is not
        // schema, and the option is not already present. So a value from the command or from
        // standard input wins over the environment.
        if (!value.isEmpty() && !arguments->isEmpty() && arguments->first() != u"schema"
            && !arguments->contains(option))
            *arguments << option << value;
    };
    fromEnvironment("DEPOSIT_CONNECTION", QStringLiteral("--connection"));
    // DEPOSIT_PASSWORD serves only demo and DEPOSIT_ACCOUNT_PASSWORD only account; both become
    // --password.
    if (arguments->value(0) == u"demo")
        fromEnvironment("DEPOSIT_PASSWORD", QStringLiteral("--password"));
    if (isRoleCommand(*arguments))
        fromEnvironment("DEPOSIT_ROLE_PASSWORD", kRolePassword);
    if (isAccountCommand(*arguments))
        fromEnvironment("DEPOSIT_ACCOUNT_PASSWORD", QStringLiteral("--password"));
    return true;
}

// The workstation role's password, taken out of the arguments takeSecrets() put it in.
QString takeRolePassword(QStringList *arguments)
{
    // Both the option and its value are removed, so runRoleCommand never sees the password among
    // its arguments. The result is empty when either is missing.
    const qsizetype at = arguments->indexOf(kRolePassword);
    if (at < 0 || at + 1 >= arguments->size())
        return {};
    const QString password = arguments->at(at + 1);
    arguments->remove(at, 2);
    return password;
}

} // namespace

int runAdminCommand(const QStringList &given, QTextStream &out, QTextStream &err)
{
    QStringList arguments = given;
    // These checks look at the arguments as given, before takeSecrets adds --password or
    // --role-password itself. So only a password typed on the command line is refused.
    if (isRoleCommand(given) && given.contains(kRolePassword)) {
        err << "deposit-admin: a password on the command line is for every user of the computer to read; give it "
               "with --role-password-stdin or DEPOSIT_ROLE_PASSWORD\n";
        return 2;
    }
    if (isAccountCommand(given) && given.contains(QStringLiteral("--password"))) {
        err << "deposit-admin: a password on the command line is for every user of the computer to read; give it "
               "with --password-stdin or DEPOSIT_ACCOUNT_PASSWORD\n";
        return 2;
    }
    if (!takeSecrets(&arguments, err))
        return 2;
    // Modules are tried in this order on the arguments after takeSecrets; the first one whose test
    // accepts the arguments runs the command.
    if (isAccountCommand(arguments))
        return runAccountCommand(arguments, out, err);
    if (isRoleCommand(arguments)) {
        const QString password = takeRolePassword(&arguments);
        return runRoleCommand(arguments, password, out, err);
    }
    if (isLetterCommand(arguments))
        return runLetterCommand(arguments, out, err, QString::fromUtf8(kUsage));
    if (isHistoryCommand(arguments))
        return runHistoryCommand(arguments, out, err);
    if (isAgeingCommand(arguments))
        return runAgeingCommand(arguments, out, err);
    if (isCopyCommand(arguments))
        return runCopyCommand(arguments, out, err);
    if (isRestoreCommand(arguments))
        return runRestoreCommand(arguments, out, err, SystemClock());
    // Only commands no module claimed reach parseOptions. An unknown command word still parses and
    // is reported at the end.
    const Options o = parseOptions(arguments);
    if (!o.error.isEmpty()) {
        err << "deposit-admin: " << o.error << "\n" << kUsage;
        return 2;
    }
    if (o.command == u"schema")
        return schema(o, out, err);
    if (o.command == u"init")
        return init(o, out, err);
    if (o.command == u"backup")
        return backup(o, out, err);
    if (o.command == u"demo")
        return demo(o, out, err);
    if (o.command == u"report")
        return report(o, out, err);
    // Exit code 2, as for other usage errors, with the full usage text.
    err << "deposit-admin: unknown command " << o.command << "\n" << kUsage;
    return 2;
}

int runAdminCommand(const QStringList &arguments, QString *output)
{
    // Both streams write into the same string, so results and messages end up together in output.
    // Both are flushed before returning so their text is in the string.
    output->clear();
    QTextStream out(output);
    QTextStream err(output);
    const int code = runAdminCommand(arguments, out, err);
    out.flush();
    err.flush();
    return code;
}
