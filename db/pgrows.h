#pragma once

#include "pgconnection.h"
#include "pgdriver.h"

#include <QByteArray>
#include <QSqlError>
#include <QString>
#include <QVariantList>

#include <string_view>
#include <vector>

// The whole result of a SELECT read straight from libpq on the database's
// connection, in libpq's text form: no variant is made for a value, and a
// text is shared through the record set's pools straight from its bytes.
// Only for the program's own SELECT texts with '?' marks (none inside
// quoted text or names); values are sent as the driver sends them.
// Database::readStraight() runs it with the driver's time limit, waiting
// and handling of a lost connection.
class PgRows
{
public:
    // What a column holds, from its type on the server.
    enum class Kind { Text, Integer, Numeric, Timestamp, Bytes, Other };

    // Whether a statement can go this way: the connection open and no call
    // of it waiting.
    static bool usable(const PgConnection &conn);
    // Whether a statement with these values can be prepared once by its
    // text: none of them asks for a parameter type of its own.
    static bool preparable(const QVariantList &binds);
    // Off, Database::readStraight() runs nothing and every record set reads
    // through the driver (tests and benchmarks compare the two).
    static void setEnabled(bool on);
    static bool enabled();

    // With a `name`, the statement is run as the connection's prepared
    // statement of that name, prepared first when `prepare` says so: a text
    // run again and again (the parts of arriving rows) is planned once.
    PgRows(PgConnection &conn, const QString &sql, const QVariantList &binds, const QByteArray &name = {},
           bool prepare = false);
    ~PgRows();
    PgRows(const PgRows &) = delete;
    PgRows &operator=(const PgRows &) = delete;

    // Sends the statement and waits for its whole result; false when it
    // failed (error() says why) or its marks do not match its values.
    bool run();
    // The failure as the driver would report it: the server's text, its
    // SQLSTATE, and a connection error when the connection broke.
    const QSqlError &error() const { return m_error; }

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    Kind kind(int column) const { return m_kinds[size_t(column)]; }
    bool isNull(int row, int column) const;
    // The value's text, valid while this object lives.
    std::string_view text(int row, int column) const;
    // A bytea value's bytes.
    QByteArray bytes(int row, int column) const;
    // Any value as the driver would give it (for a column of a kind not
    // read from its text above).
    QVariant value(int row, int column) const;

    // The text with its '?' marks numbered $1, $2, ... as libpq wants them;
    // empty when the marks are not `count`.
    static QByteArray numbered(const QString &sql, int count);
    // Removes the connection's prepared statement of that name.
    static void forget(PgConnection &conn, const QByteArray &name);

private:
    PgConnection &m_conn;
    QByteArray m_sql;
    QByteArray m_name;
    bool m_prepare;
    std::vector<PgDriver::Param> m_params;
    PGresult *m_result = nullptr;
    int m_rows = 0;
    int m_columns = 0;
    std::vector<Kind> m_kinds;
    QSqlError m_error;
};
