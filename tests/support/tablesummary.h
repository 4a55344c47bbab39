#pragma once

#include "database.h"
#include "databasecopy.h"
#include "schema.h"

#include <QStringList>

// Every table of the program with its rows and a checksum of its values (or
// why it could not be read): two databases holding the same data give the
// same list, whatever their engines.
inline QStringList tableSummary(Database &db)
{
    QStringList out;
    for (const TableDef &t : Schema::tables()) {
        qint64 rows = 0;
        QByteArray sum;
        const Status st = DatabaseCopy::summarise(db, t.name, &rows, &sum);
        out << (st.ok() ? QStringLiteral("%1 %2 %3").arg(t.name).arg(rows).arg(QString::fromLatin1(sum))
                        : t.name + u' ' + st.message());
    }
    return out;
}

// Takes out of the change history the rows the tool's own events (a copy,
// a restore, an upgrade) added, and moves the chain's head back to the row
// before them (none: no head, as a history never written to has), so that
// what is left compares with the database the data came from; returns how
// many rows there were, or -1.
inline int dropToolEvents(Database &db)
{
    const QString tool = QStringLiteral(" WHERE \"user\" LIKE 'deposit-admin (%'");
    int rows = -1;
    if (!db.exec(QStringLiteral("SELECT COUNT(*) FROM audit_log") + tool, {},
                 [&](const QSqlQuery &q) { rows = q.value(0).toInt(); })
             .ok()
        || !db.exec(QStringLiteral("DELETE FROM audit_log") + tool).ok())
        return -1;
    QVariantList last;
    if (!db.exec(QStringLiteral("SELECT chain_seq, digest FROM audit_log WHERE chain_seq = "
                                "(SELECT MAX(chain_seq) FROM audit_log)"),
                 {}, [&](const QSqlQuery &q) { last = {q.value(0), q.value(1)}; })
             .ok())
        return -1;
    const bool rewound = last.isEmpty() ? db.exec(QStringLiteral("DELETE FROM audit_chain")).ok()
                                        : db.exec(QStringLiteral("UPDATE audit_chain SET seq = ?, digest = ?"), last).ok();
    return rewound ? rows : -1;
}
