#pragma once

#include "pgconnection.h"

#include <QSqlDriver>
#include <QSqlResult>

// Qt's SQL interface over a PgConnection: what QSqlDatabase and QSqlQuery
// run on a PostgreSQL database, on the thread that opened it, every wait
// for the server on that thread as PgConnection waits. Statements go with
// their values as parameters ('?' marks numbered $1, $2, …); a date-time
// value is sent with its zone, so that the server stores the wall time of
// the session's zone; results come whole, each value read from libpq's
// text as Qt's own PostgreSQL driver gives it (numeric as text in high
// precision, timestamps as local date-times, bytea as bytes).
class PgDriver : public QSqlDriver
{
public:
    explicit PgDriver(QObject *parent = nullptr);
    ~PgDriver() override;

    PgConnection &connection() const { return m_connection; }

    bool hasFeature(DriverFeature feature) const override;
    // `options`: libpq's keywords and values, "key=value" separated by ';'.
    bool open(const QString &database, const QString &user, const QString &password, const QString &host, int port,
              const QString &options) override;
    void close() override;
    QSqlResult *createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString &tableName) const override;
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;

    // The text with its '?' marks outside quoted text and names numbered
    // $1, $2, … as the server wants them; *count tells how many.
    static QByteArray numbered(const QString &sql, int *count);

    // One value as it is sent: its text (or bytes, `binary`), and the
    // parameter type it asks for (0: the server infers it). A null (or a
    // null text) is `null`.
    struct Param
    {
        QByteArray text;
        unsigned type = 0;
        bool binary = false;
        bool null = false;
    };
    static Param param(const QVariant &value);
    // A value of a result as this driver gives it (numeric as text in high precision).
    static QVariant value(const PGresult *result, int row, int field,
                          QSql::NumericalPrecisionPolicy policy = QSql::HighPrecision);

    // A new name for a statement prepared on the server.
    QByteArray statementName() const;
    // A prepared statement no query uses any more: removed on the server
    // before the next statement that runs outside a failed transaction.
    void release(const QByteArray &name) const;

private:
    // Runs a statement without values; false with the driver's error set when it failed.
    bool command(const char *sql, QByteArray *tag = nullptr);

    mutable PgConnection m_connection;
    mutable int m_statements = 0;
};
