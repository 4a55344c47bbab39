#pragma once

#include "status.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class Database;
struct pg_conn;

// Rows written into a PostgreSQL table with COPY ... FROM STDIN in its text
// form, straight on the connection's libpq handle: the server parses no
// statement a row, which makes it many times faster than INSERTs. The rows
// go in the transaction the connection has open. Each row is appended with
// its values already in COPY's text form (field(), null()); the rows go to
// the server in pieces, and every kMaxRowsPerCopy rows one COPY ends and the
// next begins, so that none runs into the connection's statement time limit.
class PgCopyIn
{
public:
    static constexpr int kMaxRowsPerCopy = 50000;

    // Whether the database is an open PostgreSQL connection.
    static bool possible(const Database &db);

    PgCopyIn(Database &db, const QString &quotedTable, const QStringList &quotedColumns);
    ~PgCopyIn();
    PgCopyIn(const PgCopyIn &) = delete;
    PgCopyIn &operator=(const PgCopyIn &) = delete;

    // One row: its fields, each from field() or null().
    Status addRow(const QList<QByteArray> &fields);
    // Sends what is left and ends the COPY; the server's verdict.
    Status finish();

    // A value in COPY's text form: backslash, tab, newline and carriage
    // return escaped.
    static QByteArray field(const QByteArray &utf8);
    static QByteArray null() { return QByteArrayLiteral("\\N"); }
    // A bytea value: \\x and its bytes in hexadecimal.
    static QByteArray bytes(const QByteArray &data);

private:
    Status begin();
    Status send();
    Status end();

    pg_conn *m_conn;
    QByteArray m_statement;
    QByteArray m_buffer;
    bool m_copying = false;
    int m_rowsInCopy = 0;
};
