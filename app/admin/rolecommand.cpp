/*
 * Creates or refreshes a PostgreSQL login role for workstations, run by the tables' owner inside
 * one transaction. runRoleCommand parses the role and connection, checks that the server is
 * PostgreSQL and that the change history is kept, and makes sure the history's chain head exists.
 * It then turns the password into a SCRAM verifier with libpq and lets grant set up the role and
 * its rights. Every statement that carries a name or the verifier is built by the server's
 * format() through runFormatted, and each table's rights come from rightsOn.
 */
#include "rolecommand.h"

#include "audit.h"
#include "auditchain.h"
#include "commandexit.h"
#include "database.h"
#include "pgconnection.h"
#include "schema.h"
#include "unknownargument.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <libpq-fe.h>

namespace {

const QString kUsage = QStringLiteral(
    "usage: deposit-admin workstation-role --role NAME --connection \"<owner's connection string>\"\n"
    "  the role's password: the next line of standard input with --role-password-stdin, or\n"
    "  DEPOSIT_ROLE_PASSWORD; never on the command line (PostgreSQL; for SQL Server see README)\n");

const QString kLog = QStringLiteral("audit_log");

// What the role may do with each table: the working tables all a
// workstation does, the history only reading and adding.
QString rightsOn(const QString &table)
{
    if (table == kLog)
        return QStringLiteral("SELECT, INSERT");
    // The chain head is only ever moved by UPDATE; the role can neither add nor remove its rows.
    if (table == AuditChain::kHeadTable)
        return QStringLiteral("SELECT, UPDATE");
    return QStringLiteral("SELECT, INSERT, UPDATE, DELETE");
}

// One statement with identifiers the server quotes itself (format's %I):
// nothing typed is ever put into SQL on this side.
Status runFormatted(Database &db, const QString &pattern, const QVariantList &values)
{
    QString sql;
    QStringList args;
    // One ?::text placeholder per value, with the pattern bound first: two values give SELECT
    // format(?, ?::text, ?::text).
    for (int i = 0; i < values.size(); ++i)
        args << QStringLiteral("?::text");
    if (Status st = db.exec(QStringLiteral("SELECT format(?, %1)").arg(args.join(QStringLiteral(", "))),
                            QVariantList{pattern} + values, [&](const QSqlQuery &q) { sql = q.value(0).toString(); });
        !st.ok())
        return st;
    return db.exec(sql);
}

// The password as a SCRAM verifier, made by libpq on this side.
Status verifier(Database &db, const QString &role, const QString &password, QString *out)
{
    // libpq needs the live connection's handle; a database that is not on PostgreSQL has none.
    PgConnection *pg = db.pgConnection();
    if (!pg || !pg->handle())
        return Status::failure(QStringLiteral("no PostgreSQL connection"));
    // The verifier is computed locally from the role name and password, so only the verifier
    // travels in the CREATE or ALTER ROLE statement.
    char *made = PQencryptPasswordConn(pg->handle(), password.toUtf8().constData(), role.toUtf8().constData(),
                                       "scram-sha-256");
    if (!made)
        return Status::failure(QStringLiteral("the password could not be prepared: ")
                               + QString::fromUtf8(PQerrorMessage(pg->handle())).trimmed());
    *out = QString::fromUtf8(made);
    // The libpq-allocated string is freed with PQfreemem once it has been copied into a QString.
    PQfreemem(made);
    return Status::success();
}

// Counts tables owned by the role across every schema in pg_tables. A role name with no pg_roles
// row returns no row and passes.
Status refuseMighty(Database &db, const QString &role)
{
    bool super = false;
    int owned = 0;
    if (Status st = db.exec(QStringLiteral("SELECT rolsuper, (SELECT count(*) FROM pg_tables WHERE tableowner = ?) "
                                           "FROM pg_roles WHERE rolname = ?"),
                            {role, role},
                            [&](const QSqlQuery &q) {
                                super = q.value(0).toBool();
                                owned = q.value(1).toInt();
                            });
        !st.ok())
        return st;
    if (super || owned > 0)
        return Status::failure(QStringLiteral("role %1 is a superuser or owns tables; a workstation role must be a "
                                              "role of its own")
                                   .arg(role));
    return Status::success();
}

// Creates the role or resets an existing one, then rebuilds its rights from nothing; done collects
// one report line per action.
Status grant(Database &db, const QString &role, const QString &verifierText, QStringList *done)
{
    bool exists = false;
    if (Status st = db.exec(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {role},
                            [&](const QSqlQuery &) { exists = true; });
        !st.ok())
        return st;
    if (exists) {
        if (Status st = refuseMighty(db, role); !st.ok())
            return st;
    }
    // An existing role is also stripped of SUPERUSER, CREATEDB and CREATEROLE. A new one gets only
    // LOGIN and the password, since CREATE ROLE grants none of those by default.
    if (Status st = runFormatted(db, exists ? QStringLiteral("ALTER ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD %L")
                                            : QStringLiteral("CREATE ROLE %I LOGIN PASSWORD %L"),
                                 {role, verifierText});
        !st.ok())
        return st;
    *done << (exists ? QStringLiteral("role %1: password set anew") : QStringLiteral("role %1 made")).arg(role);

    QString schema;
    QString database;
    // The schema and database of the owner's own connection, so the grants land where the tables
    // are.
    if (Status st = db.exec(QStringLiteral("SELECT current_schema(), current_database()"), {},
                            [&](const QSqlQuery &q) {
                                schema = q.value(0).toString();
                                database = q.value(1).toString();
                            });
        !st.ok())
        return st;
    // Only the owner creates in the schema (PostgreSQL 15 makes new
    // databases so; an older one let everybody), and what the role was
    // given before is taken back first.
    const QList<std::pair<QString, QVariantList>> base{
        {QStringLiteral("GRANT CONNECT ON DATABASE %I TO %I"), {database, role}},
        {QStringLiteral("REVOKE CREATE ON SCHEMA %I FROM PUBLIC"), {schema}},
        {QStringLiteral("REVOKE ALL ON SCHEMA %I FROM %I"), {schema, role}},
        {QStringLiteral("GRANT USAGE ON SCHEMA %I TO %I"), {schema, role}},
        {QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM %I"), {schema, role}},
        {QStringLiteral("REVOKE ALL ON ALL SEQUENCES IN SCHEMA %I FROM %I"), {schema, role}},
    };
    // Order matters: the revocations run before USAGE is granted again, so no earlier right
    // survives.
    for (const auto &[pattern, values] : base) {
        if (Status st = runFormatted(db, pattern, values); !st.ok())
            return st;
    }
    for (const TableDef &t : Schema::tables()) {
        // Tables of the schema definition that this database lacks are skipped, since
        // QSqlDatabase::record is empty for an unknown table.
        if (db.handle().record(t.name).isEmpty())
            continue;
        const QString rights = rightsOn(t.name);
        if (Status st = runFormatted(db, QStringLiteral("GRANT ") + rights + QStringLiteral(" ON TABLE %I TO %I"),
                                     {t.name, role});
            !st.ok())
            return st;
        QString sequence;
        if (Status st = db.exec(QStringLiteral("SELECT pg_get_serial_sequence(quote_ident(?), ?)"),
                                {t.name, Schema::kKey}, [&](const QSqlQuery &q) { sequence = q.value(0).toString(); });
            !st.ok())
            return st;
        // The history's keys come with its inserts; its sequence is not the role's to move.
        if (!sequence.isEmpty() && t.name != kLog && t.name != AuditChain::kHeadTable) {
            if (Status st = runFormatted(db, QStringLiteral("GRANT USAGE ON SEQUENCE %s TO %I"), {sequence, role}); !st.ok())
                return st;
        }
        *done << QStringLiteral("%1: %2").arg(t.name, rights);
    }
    return Status::success();
}

} // namespace

bool isRoleCommand(const QStringList &arguments)
{
    return arguments.value(0) == u"workstation-role";
}

// Options are read in pairs, each followed by its value; a repeated option overwrites the earlier
// value.
int runRoleCommand(const QStringList &arguments, const QString &password, QTextStream &out, QTextStream &err)
{
    QString role;
    QString connection;
    for (int i = 1; i < arguments.size(); i += 2) {
        const QString &a = arguments[i];
        if (a != u"--role" && a != u"--connection")
            return CommandExit::usage(err, describeUnknownArgument(a), kUsage);
        if (i + 1 >= arguments.size())
            return CommandExit::usage(err, QStringLiteral("%1 needs a value").arg(a), kUsage);
        (a == u"--role" ? role : connection) = arguments[i + 1];
    }
    if (role.isEmpty() || connection.isEmpty())
        return CommandExit::usage(err, QStringLiteral("--role and --connection are required"), kUsage);
    if (password.isEmpty())
        return CommandExit::usage(err, QStringLiteral("the role's password is required: --role-password-stdin or "
                                                      "DEPOSIT_ROLE_PASSWORD"),
                                  kUsage);
    Database db{ConnectionString(connection)};
    if (Status st = db.open(); !st.ok())
        return CommandExit::failed(err, st.message());
    if (db.dialect().kind() != Dialect::Kind::PostgreSql)
        return CommandExit::failed(err, QStringLiteral("workstation-role works on PostgreSQL; for SQL Server run the "
                                                       "grants of the README's \"Moving to a server\""));
    // The role only moves the history's head: the owner makes it here.
    if (!Auditor::isKept(db))
        return CommandExit::failed(err, QStringLiteral("the database keeps no current change history; run "
                                                       "deposit-admin init first"));
    // Every step up to commit runs in this transaction, and each failing step returns before
    // commit is reached.
    Transaction tx(db);
    if (!tx.started().ok())
        return CommandExit::failed(err, tx.started().message());
    QString scram;
    QStringList done;
    // The head must exist before grant runs, since grant skips tables not yet present and the role
    // would get no UPDATE on it.
    if (Status st = AuditChain::ensureHead(db); !st.ok())
        return CommandExit::failed(err, st.message());
    if (Status st = verifier(db, role, password, &scram); !st.ok())
        return CommandExit::failed(err, st.message());
    if (Status st = grant(db, role, scram, &done); !st.ok())
        return CommandExit::failed(err, st.message());
    if (Status st = tx.commit(); !st.ok())
        return CommandExit::failed(err, st.message());
    for (const QString &line : std::as_const(done))
        out << line << '\n';
    out << "Workstations connect to " << db.describe() << " as " << role
        << " now: the change history is theirs to read and add to only." << Qt::endl;
    return 0;
}
