#include "admincommands.h"

#include "clock.h"
#include "database.h"
#include "demodata.h"
#include "dialect.h"
#include "passwordhash.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

const char *const kUsage =
    "usage:\n"
    "  deposit-admin schema --dialect sqlite|postgresql|sqlserver\n"
    "  deposit-admin init --connection \"<connection string>\"\n"
    "  deposit-admin demo --connection \"<connection string>\" --password PASSWORD\n"
    "  deposit-admin backup --connection \"Provider=SQLite;Data Source=FILE\" --out FILE\n";

struct Options
{
    QString command;
    QString dialect;
    QString connection;
    QString out;
    QString password;
    QString cost;
    QString error;
};

// An unknown argument is named in the error without a value it may carry
// ("--pasword=secret", or a password given without its option).
QString describeUnknown(const QString &argument)
{
    if (!argument.startsWith(u'-'))
        return QStringLiteral("unexpected argument (not shown)");
    return QStringLiteral("unknown option ") + argument.section(u'=', 0, 0);
}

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
        else if (a == u"--password")
            next(&o.password);
        else if (a == u"--cost") // not in the usage text: "minimum" keeps tests fast
            next(&o.cost);
        else
            o.error = describeUnknown(a);
        if (!o.error.isEmpty())
            break;
    }
    if (o.error.isEmpty() && !o.cost.isEmpty() && o.cost != u"interactive" && o.cost != u"minimum")
        o.error = QStringLiteral("--cost must be interactive or minimum");
    return o;
}

int fail(QTextStream &err, const QString &message)
{
    err << "deposit-admin: " << message << Qt::endl;
    return 1;
}

int openDatabase(const Options &o, Database::OpenMode mode, Database &db, QTextStream &err)
{
    if (o.connection.isEmpty())
        return fail(err, QStringLiteral("--connection is required"));
    if (Status st = db.open(mode); !st.ok())
        return fail(err, st.message());
    return 0;
}

int schema(const Options &o, QTextStream &out, QTextStream &err)
{
    const auto dialect = Dialect::byName(o.dialect);
    if (!dialect)
        return fail(err, QStringLiteral("--dialect must be sqlite, postgresql or sqlserver"));
    out << dialect->schemaScript();
    return 0;
}

int init(const Options &o, QTextStream &out, QTextStream &err)
{
    Database db{ConnectionString(o.connection)};
    if (int rc = openDatabase(o, Database::OpenMode::CreateFile, db, err))
        return rc;
    int created = 0;
    if (Status st = db.createSchema(&created); !st.ok())
        return fail(err, st.message());
    if (created == 0)
        out << "The database " << db.describe() << " already holds every table; nothing was changed." << Qt::endl;
    else
        out << "Created " << created << " table(s) in " << db.describe() << "." << Qt::endl;
    return 0;
}

int backup(const Options &o, QTextStream &out, QTextStream &err)
{
    if (o.out.isEmpty())
        return fail(err, QStringLiteral("--out is required"));
    Database db{ConnectionString(o.connection)};
    if (int rc = openDatabase(o, Database::OpenMode::ExistingOnly, db, err))
        return rc;
    if (db.dialect().kind() != Dialect::Kind::Sqlite)
        return fail(err, QStringLiteral("backup works on the embedded (SQLite) database only; "
                                        "back up a database server with its own tools"));
    if (QFileInfo::exists(o.out))
        return fail(err, QStringLiteral("%1 already exists; choose a new file").arg(o.out));
    // VACUUM INTO writes a consistent copy while others may keep working.
    if (Status st = db.exec(QStringLiteral("VACUUM INTO ?"), {QFileInfo(o.out).absoluteFilePath()}); !st.ok())
        return fail(err, st.message());
    out << "Backup written to " << o.out << "." << Qt::endl;
    return 0;
}

int demo(const Options &o, QTextStream &out, QTextStream &err)
{
    if (o.password.isEmpty())
        return fail(err, QStringLiteral("--password is required: the demo users log in with it"));
    Database db{ConnectionString(o.connection)};
    if (int rc = openDatabase(o, Database::OpenMode::CreateFile, db, err))
        return rc;
    int created = 0;
    if (Status st = db.createSchema(&created); !st.ok())
        return fail(err, st.message());
    if (created > 0)
        out << "Created " << created << " table(s) in " << db.describe() << "." << Qt::endl;
    const DemoData::Options options{o.password, o.cost == u"minimum" ? PasswordHash::minimum()
                                                                      : PasswordHash::interactive()};
    const SystemClock clock;
    if (Status st = DemoData::load(db, clock, options); !st.ok())
        return fail(err, st.message());
    out << "Demo data loaded into " << db.describe() << ". Log in as "
        << DemoData::userNames().join(QStringLiteral(" or ")) << " with the password you gave." << Qt::endl;
    return 0;
}

} // namespace

int runAdminCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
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
    err << "deposit-admin: unknown command " << o.command << "\n" << kUsage;
    return 2;
}
