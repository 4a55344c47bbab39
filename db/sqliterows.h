#pragma once

#include "status.h"

#include <QString>
#include <QVariantList>

#include <memory>
#include <string_view>

struct sqlite3;

// Reads the rows of a query straight from the database's SQLite connection,
// without a variant made for each value: a large snapshot is read several
// times faster this way. Only for SELECT text of
// the program's own with bound values.
class SqliteRows
{
public:
    enum class Type { Integer, Real, Text, Blob, Null };

    // `db`: the database's own connection (Database::sqliteConnection()).
    SqliteRows(sqlite3 *db, const QString &sql, const QVariantList &binds);
    ~SqliteRows();
    SqliteRows(const SqliteRows &) = delete;
    SqliteRows &operator=(const SqliteRows &) = delete;

    // Whether the statement was prepared and bound; why not otherwise.
    const Status &status() const { return m_status; }
    // Steps to the next row; false at the end or on an error (see status()).
    bool next();

    Type type(int column) const;
    qint64 integer(int column) const;
    // The value as the Qt driver would give it with high precision (integers
    // as qint64, reals and text as QString, blobs as QByteArray).
    QVariant raw(int column) const;
    // UTF-8 text of the column (a number is converted by SQLite).
    QString text(int column) const;
    // The same bytes, valid until the next step.
    std::string_view utf8(int column) const;

private:
    struct Statement;
    std::unique_ptr<Statement> m_stmt;
    Status m_status;
};
