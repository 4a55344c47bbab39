#pragma once

#include "status.h"

#include <QSqlQuery>
#include <QString>

class Database;

// The contracts search done by the database: company name containing the
// typed text and contract date in [from, to], as one prepared statement
// that is run again for each text.
class SqlSearch
{
public:
    SqlSearch(Database &db, QString from, QString to);

    Status prepare();
    // Fetches every matching row and reads each of its values, as a grid would.
    Status run(const QString &typed, int *rows);
    // Reference count with Arabic and Persian yeh and kaf folded inside the
    // query, the way the in-memory like treats them (Latin case is left to
    // LIKE, which ignores it for ASCII).
    Status foldedCount(const QString &typed, int *count);

    quint64 valuesRead() const { return m_valuesRead; }

    // True when SQLite's LIKE must find the same rows as the in-memory like:
    // no LIKE wildcard and no letter that Filter::fold() changes or produces
    // (yeh and kaf in either form). Latin case is ignored by both, and the
    // other letters of the Arabic block have no case.
    static bool agreesWithFold(const QString &typed);

private:
    Database &m_db;
    QString m_from;
    QString m_to;
    QSqlQuery m_query;
    int m_columns = 0;
    quint64 m_valuesRead = 0;
};
