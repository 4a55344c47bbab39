/*
 * Runs the account subcommands against the log-in's accounts table. parse() turns the arguments
 * into an Arguments record. runAccountCommand then connects an AdminStation and opens
 * UserAccounts. From there it either lists every row, or finds or appends one row, edits it with
 * edit() and stores it. The edit works on the current row of accounts.rows(), so findAccount's row
 * or append() must set that row before edit(), and store() must come after it. A failed edit
 * cancels the row. Rights are the fields UserAccounts::rights() gives; parseRights reads them from
 * options and grantedList reads them from the current row.
 */
#include "accountcommand.h"

#include "adminstation.h"
#include "clock.h"
#include "commandexit.h"
#include "passwordhash.h"
#include "persiantext.h"
#include "storedtext.h"
#include "toolevent.h"
#include "unknownargument.h"
#include "useraccounts.h"

#include <algorithm>

namespace {

// The options of one account command as parse() collects them. grant and revoke hold right fields
// and may hold repeats. hasPassword records that --password was seen even with an empty value, so
// parse() can tell an empty password from a missing one.
struct Arguments
{
    QString action;
    QString connection;
    QString name;
    QString password;
    QString cost;
    QStringList grant;
    QStringList revoke;
    bool hasPassword = false;
};

// The right fields in the order UserAccounts::rights() lists them, joined by commas, for the usage
// text and the unknown-right message.
QString rightFields()
{
    QStringList fields;
    for (const UserAccounts::Right &r : UserAccounts::rights())
        fields << r.field;
    return fields.join(u',');
}

// The fields named by a RIGHTS value; a failure names an unknown one.
Status parseRights(const QString &value, QStringList *fields)
{
    // Empty parts are skipped, so "a,,b" or a trailing comma adds nothing, and each part is
    // trimmed before matching. "all" appends every field, so *fields may end up with duplicates;
    // edit() only asks contains(), so repeats do no harm.
    for (const QString &part : value.split(u',', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name == u"all") {
            for (const UserAccounts::Right &r : UserAccounts::rights())
                *fields << r.field;
            continue;
        }
        // Names must match r.field exactly, case included. The first unknown name ends the whole
        // value with a failure, and parse() returns its message.
        const auto known = std::find_if(UserAccounts::rights().cbegin(), UserAccounts::rights().cend(),
                                        [&](const UserAccounts::Right &r) { return r.field == name; });
        if (known == UserAccounts::rights().cend())
            return Status::failure(QStringLiteral("%1 is not a right; the rights are all or %2").arg(name, rightFields()));
        *fields << name;
    }
    return Status::success();
}

// Returns an empty string when the arguments make a valid command, else the message to show.
// arguments[0] is the word account and arguments[1] the action; options follow in option-value
// pairs. The checks after the loop run in order, so only the first problem found is reported.
QString parse(const QStringList &arguments, Arguments *a)
{
    a->action = arguments.value(1);
    if (a->action != u"add" && a->action != u"rights" && a->action != u"password" && a->action != u"list")
        return QStringLiteral("account needs add, rights, password or list");
    for (int i = 2; i < arguments.size(); ++i) {
        const QString &option = arguments[i];
        // An option with nothing after it: a word starting with a dash is an option missing its
        // value, any other word is a stray argument. For example, "account add --name" ends with
        // "--name needs a value".
        if (i + 1 >= arguments.size())
            return option.startsWith(u'-') ? option + QStringLiteral(" needs a value") : describeUnknownArgument(option);
        // The next argument is taken as the value whatever it looks like, so "--name --grant"
        // makes --grant the name.
        const QString value = arguments[++i];
        if (option == u"--connection")
            a->connection = value;
        else if (option == u"--name")
            a->name = value;
        else if (option == u"--password") { // put here only from standard input or the environment
            a->password = value;
            a->hasPassword = true;
        } else if (option == u"--cost") // not in the usage text: "minimum" keeps tests fast
            a->cost = value;
        else if (option == u"--grant" || option == u"--revoke") {
            // Repeated --grant or --revoke options add to the same list.
            if (Status st = parseRights(value, option == u"--grant" ? &a->grant : &a->revoke); !st.ok())
                return st.message();
        } else
            return describeUnknownArgument(option);
    }
    if (a->connection.isEmpty())
        return QStringLiteral("--connection is required");
    // A name of only spaces counts as missing for every action but list.
    if (a->action != u"list" && a->name.trimmed().isEmpty())
        return QStringLiteral("--name is required");
    const bool needsPassword = a->action == u"add" || a->action == u"password";
    // add and password need a non-empty password; a --password given with an empty value fails
    // here as well.
    if (needsPassword && (!a->hasPassword || a->password.isEmpty()))
        return QStringLiteral("the password is given on standard input with --password-stdin, or in "
                              "DEPOSIT_ACCOUNT_PASSWORD; it is not taken from the command line");
    if (!needsPassword && a->hasPassword)
        return QStringLiteral("account %1 takes no password").arg(a->action);
    if (a->action == u"rights" && a->grant.isEmpty() && a->revoke.isEmpty())
        return QStringLiteral("account rights needs --grant or --revoke");
    // Only add and rights may name rights; password and list refuse --grant and --revoke.
    if ((a->action == u"password" || a->action == u"list") && !(a->grant.isEmpty() && a->revoke.isEmpty()))
        return QStringLiteral("account %1 changes no rights").arg(a->action);
    if (!a->cost.isEmpty() && a->cost != u"interactive" && a->cost != u"minimum")
        return QStringLiteral("--cost must be interactive or minimum");
    return {};
}

// The visible row of the account named `name`: written exactly so, else
// with the other forms of yeh and kaf (as log-in finds it); -1 for none.
int findAccount(UserAccounts &accounts, const QString &name)
{
    // An exact match returns at once. Otherwise the first row equal under PersianText::equal is
    // kept, so with a folded match in row 0 and an exact one in row 3, the result is 3.
    RecordSet &rows = accounts.rows();
    const int column = rows.fieldIndex(UserAccounts::kName);
    int folded = -1;
    for (int i = 0; i < rows.count(); ++i) {
        const QString stored = rows.valueAt(i, column).toString();
        if (stored == name)
            return i;
        if (folded < 0 && PersianText::equal(stored, name))
            folded = i;
    }
    return folded;
}

// Reads the rights of the current row, so the caller must have set that row first. Fields are
// listed in rights() order, or "no rights" when none is set.
QString grantedList(UserAccounts &accounts)
{
    QStringList granted;
    for (const UserAccounts::Right &r : UserAccounts::rights()) {
        if (accounts.right(r.field))
            granted << r.field;
    }
    return granted.isEmpty() ? QStringLiteral("no rights") : granted.join(u',');
}

// Moves the current row through every row, so that value() and grantedList read row i. The name is
// escaped before printing, and the password column shows only set or none.
int list(UserAccounts &accounts, QTextStream &out)
{
    out << "name\trights\tpassword\n";
    for (int i = 0; i < accounts.rows().count(); ++i) {
        accounts.rows().setPosition(i);
        out << StoredText::escaped(accounts.rows().value(UserAccounts::kName).toString()) << '\t'
            << grantedList(accounts) << '\t' << (accounts.hasPassword(i) ? "set" : "none") << '\n';
    }
    out.flush();
    return 0;
}

// The edit of the current row the arguments ask for, left pending.
Status edit(UserAccounts &accounts, const Arguments &a)
{
    // Only add and password carry a password, as parse() insists. The cost is the interactive one
    // unless --cost says minimum.
    if (a.hasPassword) {
        const PasswordHash::Cost cost = a.cost == u"minimum" ? PasswordHash::minimum() : PasswordHash::interactive();
        const QString hash = PasswordHash::hash(a.password, cost);
        // An empty hash is taken as the hashing having failed, and nothing is written to the row.
        if (hash.isEmpty())
            return Status::failure(UserAccounts::kHashFailed);
        if (Status st = accounts.rows().setValue(UserAccounts::kPassword, hash); !st.ok())
            return st;
    }
    // For add every right is written, so the rights not granted are set false explicitly. For
    // rights only the fields named in --grant or --revoke are touched. A field in both lists ends
    // up revoked: granted is false, yet the revoke test still makes it written.
    const bool adding = a.action == u"add";
    for (const UserAccounts::Right &r : UserAccounts::rights()) {
        // --grant all --revoke F: every right but F.
        const bool granted = a.grant.contains(r.field) && !a.revoke.contains(r.field);
        if (granted || a.revoke.contains(r.field) || adding) {
            if (Status st = accounts.setRight(r.field, granted); !st.ok())
                return st;
        }
    }
    return Status::success();
}

} // namespace

QString accountUsage()
{
    return QStringLiteral(
        "  deposit-admin account add --name NAME [--grant RIGHTS] --connection \"<connection string>\" --password-stdin\n"
        "  deposit-admin account rights --name NAME [--grant RIGHTS] [--revoke RIGHTS] --connection \"<connection string>\"\n"
        "  deposit-admin account password --name NAME --connection \"<connection string>\" --password-stdin\n"
        "  deposit-admin account list --connection \"<connection string>\"\n"
        "      (the accounts of the log-in; RIGHTS: all, or some of %1 separated by commas;\n"
        "       the password by --password-stdin or DEPOSIT_ACCOUNT_PASSWORD, never on the command line)\n")
        .arg(rightFields());
}

bool isAccountCommand(const QStringList &arguments)
{
    return arguments.value(0) == u"account";
}

int runAccountCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    Arguments a;
    if (const QString wrong = parse(arguments, &a); !wrong.isEmpty())
        return CommandExit::usage(err, wrong, QStringLiteral("usage:\n") + accountUsage());
    // The name length is checked before connecting; the message gets the width, the name and its
    // actual length.
    if (a.name.size() > UserAccounts::kNameWidth)
        return CommandExit::failed(err, UserAccounts::kNameTooLong.arg(QString::number(UserAccounts::kNameWidth), a.name,
                                                                       QString::number(a.name.size())));
    AdminStation station(a.connection, err);
    if (Status st = station.connect(); !st.ok())
        return CommandExit::failed(err, st.message());
    Workstation &ws = station.ws();
    // Recorded under the tool and the computer's user who ran it, as its other work is.
    const SystemClock clock;
    // The computer's user from ToolEvent::context is set on the workstation before the accounts
    // are opened, so the stored changes are recorded under it.
    ws.user().set(ToolEvent::context(clock).user, -1, {}, ws.computerName(), false);
    UserAccounts accounts(ws);
    if (Status st = accounts.open(); !st.ok())
        return CommandExit::failed(err, st.message());
    if (a.action == u"list")
        return list(accounts, out);

    // Uses the same folding as log-in, so add refuses a name that differs from an existing one
    // only in the forms of yeh or kaf.
    const int row = findAccount(accounts, a.name);
    if (a.action == u"add") {
        if (row >= 0)
            return CommandExit::failed(err, QStringLiteral("an account named %1 exists already").arg(a.name));
        // append() makes the new current row that setName fills; edit() then writes its password
        // and rights.
        if (Status st = accounts.rows().append(); !st.ok())
            return CommandExit::failed(err, st.message());
        if (Status st = accounts.setName(a.name); !st.ok())
            return CommandExit::failed(err, st.message());
    } else {
        if (row < 0)
            return CommandExit::failed(err, QStringLiteral("no account is named %1").arg(a.name));
        accounts.rows().setPosition(row);
    }
    // Cancelling the pending row keeps a half-made change from reaching a later store.
    if (Status st = edit(accounts, a); !st.ok()) {
        accounts.rows().cancel();
        return CommandExit::failed(err, st.message());
    }
    if (Status st = accounts.store(); !st.ok())
        return CommandExit::failed(err, st.message());
    // Only a warning: the change is already stored and the exit code stays 0.
    if (!ws.keepsHistory())
        err << "deposit-admin: " << ws.db().describe()
            << " keeps no current change history, so this is not recorded in it" << Qt::endl;
    // The name printed is the stored one, which may differ from --name when findAccount matched by
    // folding.
    const QString name = accounts.rows().value(UserAccounts::kName).toString();
    if (a.action == u"add")
        out << "Added the account " << StoredText::escaped(name) << " (" << grantedList(accounts) << ")." << Qt::endl;
    else if (a.action == u"rights")
        out << "The account " << StoredText::escaped(name) << " now has " << grantedList(accounts) << "." << Qt::endl;
    else
        out << "The password of " << StoredText::escaped(name) << " is set." << Qt::endl;
    return 0;
}
