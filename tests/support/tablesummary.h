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
