/*
 * Checks that guard a move of the data between databases: whether other programs have a database
 * open, whether a PostgreSQL database keeps its text as UTF-8, and a marker table left in the
 * database the data left. inUse chooses by the connection's provider, testing an embedded SQLite
 * file through DatabaseCopy and any other engine through otherConnections. otherConnections and
 * requireUtf8 query only on PostgreSQL and succeed without a query elsewhere. markMoved makes or
 * empties the marker table and then writes one row.
 */
#include "movesafety.h"

#include "clock.h"
#include "connectionstring.h"
#include "database.h"
#include "databasecopy.h"
#include "persiancalendar.h"
#include "startup.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace MoveSafety {

Status otherConnections(Database &db, QStringList *others)
{
    // Cleared first so that the non-PostgreSQL case hands back an empty list rather than entries
    // from an earlier call.
    others->clear();
    if (db.dialect().kind() != Dialect::Kind::PostgreSql)
        return Status::success();
    // Only client backends of the current database other than this session count; a connection
    // with no client address shows as from "local".
    return db.exec(QStringLiteral("SELECT usename, COALESCE(host(client_addr), 'local'), application_name "
                                  "FROM pg_stat_activity WHERE datname = current_database() "
                                  "AND pid <> pg_backend_pid() AND backend_type = 'client backend'"),
                   {}, [&](const QSqlQuery &q) {
                       *others << QStringLiteral("%1 from %2 (%3)").arg(q.value(0).toString(), q.value(1).toString(),
                                                                        q.value(2).toString());
                   });
}

Status inUse(Database &db, bool *used, QString *who)
{
    *used = false;
    const ConnectionString &connection = db.connection();
    if (connection.provider().compare(u"SQLite", Qt::CaseInsensitive) == 0) {
        const QString path = connection.value(QStringLiteral("Data Source"));
        // A file that does not exist yet cannot be open, so *used stays false and *who is left as
        // it was.
        if (!QFileInfo::exists(path))
            return Status::success();
        if (Status st = DatabaseCopy::embeddedInUse(path, used); !st.ok())
            return st;
        *who = QStringLiteral("a program has it open");
        return Status::success();
    }
    QStringList others;
    if (Status st = otherConnections(db, &others); !st.ok())
        return st;
    *used = !others.isEmpty();
    *who = others.join(QStringLiteral("; "));
    return Status::success();
}

Status requireUtf8(Database &db)
{
    if (db.dialect().kind() != Dialect::Kind::PostgreSql)
        return Status::success();
    QString encoding;
    QString name;
    if (Status st = db.exec(QStringLiteral("SELECT pg_encoding_to_char(encoding), datname FROM pg_database "
                                           "WHERE datname = current_database()"),
                            {}, [&](const QSqlQuery &q) {
                                encoding = q.value(0).toString();
                                name = q.value(1).toString();
                            });
        !st.ok())
        return st;
    // Case is ignored; any other encoding name, or an empty one when no row came back, gives the
    // failure below.
    if (encoding.compare(u"UTF8", Qt::CaseInsensitive) == 0)
        return Status::success();
    return Status::failure(
        QStringLiteral("the database %1 keeps its text as %2, where a column counts bytes rather than letters and "
                       "Persian names do not fit; make it anew as UTF-8 (CREATE DATABASE %1 ENCODING 'UTF8' "
                       "TEMPLATE template0, or createdb -E UTF8 -T template0 %1) and run this again")
            .arg(name, encoding));
}

Status markMoved(Database &source, const QString &target, const Clock &clock)
{
    const Dialect &d = source.dialect();
    bool exists = false;
    if (Status st = MovedMarker::read(source, &exists); !st.ok())
        return st;
    // A new table is made when absent and an old one is emptied otherwise, so after a successful
    // call it holds only the row inserted below.
    if (!exists) {
        if (Status st = source.exec(QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(255), %3 VARCHAR(30))")
                                        .arg(d.quote(MovedMarker::kTable), d.quote(MovedMarker::kTarget),
                                             d.quote(MovedMarker::kAt)));
            !st.ok())
            return st;
    } else if (Status st = source.exec(QStringLiteral("DELETE FROM %1").arg(d.quote(MovedMarker::kTable))); !st.ok()) {
        return st;
    }
    const QDateTime now = clock.now();
    // The entry date of the clock's day, a space, then hours and minutes such as "14:05"; seconds
    // are dropped.
    const QString at = PersianCalendar::entryDate(now.date()) + u' ' + now.time().toString(QStringLiteral("HH:mm"));
    return source.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                           .arg(d.quote(MovedMarker::kTable), d.quote(MovedMarker::kTarget), d.quote(MovedMarker::kAt)),
                       {target, at});
}

} // namespace MoveSafety
