#pragma once

#include "connectionstring.h"
#include "dialect.h"
#include "status.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>

// One open connection to the deposit database on any of the engines.
// Connection strings:
//   Provider=SQLite;Data Source=FILE
//   Provider=PostgreSQL;Host=H;Port=P;User ID=U;Password=W;Initial Catalog=DB
//   Provider=SQLOLEDB.1;...;User ID=U;Password=W;Initial Catalog=DB;Data Source=SERVER
//       (SQL Server through ODBC; "ODBC Driver=NAME" chooses the driver,
//        "Integrated Security=SSPI" a trusted connection)
//   Provider=ODBC;Dialect=postgresql|sqlserver;Driver={NAME};Server=...;...
//       (any other ODBC data source; everything but Provider and Dialect goes to ODBC)
class Auditor;
class PgConnection;
class PgDriver;
class PgRows;
class SqliteCheckpoints;
class SqliteDriver;
struct sqlite3;

class Database
{
public:
    enum class OpenMode { ExistingOnly, CreateFile };

    explicit Database(ConnectionString connection);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    Status open(OpenMode mode = OpenMode::ExistingOnly);

    // How long one statement, or one wait for a lock, may take (seconds).
    // Longer ones end with timeoutMessage(): SQLite's busy wait, the
    // server's statement_timeout and lock_timeout on PostgreSQL, LOCK_TIMEOUT
    // on SQL Server. A PostgreSQL server that does not answer at all (stopped,
    // frozen, its machine gone) is cut off on this side shortly after the
    // limit. Takes effect at once on an open connection; 0 or less is the default.
    static constexpr int kDefaultStatementTimeoutSeconds = 30;
    void setStatementTimeout(int seconds);
    int statementTimeout() const { return m_timeoutSeconds; }
    // How long SQLite's busy handler waits for another connection's lock
    // at most (0 for the servers, which take statementTimeout() themselves).
    std::chrono::milliseconds lockWaitLimit() const;
    void close();
    // True from a successful open() until close(), also while the server
    // connection is lost: the next statement then connects again.
    bool isOpen() const;
    // The server connection broke and has not been made again yet.
    bool isLost() const { return m_lost; }

    const ConnectionString &connection() const { return m_connection; }
    // This connection among the workstations of one database, the same from
    // open to close and across reconnecting (what a workstation holds in
    // the database is held under it).
    const QString &holderToken() const { return m_holderToken; }
    const Dialect &dialect() const { return *m_dialect; }
    // The connection of an open PostgreSQL database (nullptr for other
    // engines), for what runs straight on libpq: PgRows, PgCopyIn.
    PgConnection *pgConnection() const;
    // SQLite's connection of an open SQLite database (nullptr for other
    // engines), for what runs straight on it: the record sets' reads.
    sqlite3 *sqliteConnection() const;
    // The driver's connection, kept from open() to close() rather than
    // looked up by name (Qt's lookup hands any other thread a connection
    // that is not open, and a call made with it would silently do nothing).
    QSqlDatabase handle() const { return m_handle; }
    // Where the database lives, for messages: a file or a server, never a password.
    QString describe() const;

    // Runs one statement with bound values. `onRow` is called for each result row.
    Status exec(const QString &sql, const QVariantList &binds = {},
                const std::function<void(const QSqlQuery &)> &onRow = {}, int *rowsAffected = nullptr);

    // A SELECT on PostgreSQL read straight from libpq (PgRows), its whole
    // result handed to `onResult`, with exec()'s time limit, waiting and
    // handling of a lost connection (a read outside any transaction that
    // found the connection gone is asked again once); while another call of
    // the connection waits, the busy failure. *ran is false, and nothing was
    // run, only for another engine or with PgRows switched off (the tests
    // and benchmarks that compare it with the driver): the caller then uses exec().
    Status readStraight(const QString &sql, const QVariantList &binds,
                        const std::function<void(const PgRows &)> &onResult, bool *ran);

    // A lost connection ends the open transaction: every level still open
    // answers commit() with the lost-connection failure and rollback() with
    // nothing sent; only when all of them are closed does the next exec()
    // or begin() connect again. A failed statement is never run again.
    Status begin();
    Status commit();
    void rollback();
    bool inTransaction() const { return m_transactionDepth > 0; }

    // Names of the schema's tables that the database lacks. A database that
    // cannot be read (not a database, damaged, its folder refusing the
    // engine's files, the server gone) is a failure with the engine's reason,
    // never a list of missing tables.
    Status missingTables(QStringList *missing);
    // The same for callers that only ask whether tables are missing: empty
    // also when the database could not be read.
    QStringList missingTables();
    // Creates whatever tables and indexes are missing (also an index added
    // to a table an earlier version made), all or nothing. `created` tells
    // how many tables were made.
    Status createSchema(int *created = nullptr);

    QString errorText(const QSqlError &error) const;
    // Whether the error says the server connection is gone (closed, cut,
    // the server shut down) rather than the statement being refused.
    bool isConnectionLost(const QSqlError &error) const;
    // The failure for a statement run straight on handle(): a lost
    // connection is recorded as in exec() and answered with the
    // lost-connection message, anything else with the driver's text.
    Status statementFailed(const QSqlError &error);
    // What the user reads when the server connection was lost.
    static QString connectionLostMessage();
    // Whether the error is a statement or a lock wait ended by the time limit.
    bool isTimeout(const QSqlError &error) const;
    // What the user reads when a statement was ended by the time limit.
    static QString timeoutMessage();

    // What the thread that waits for the database runs meanwhile. Every
    // call runs on the thread that opened the connection: PostgreSQL's wait
    // on the connection's socket, SQLite's wait for another workstation's
    // lock in its busy handler, each calling `waiting` after `quiet` and then
    // every few milliseconds (painting, the wait box) and `ended` once a call
    // that showed its wait is over; SQL Server's calls run as they are.
    // Without it (the tool, the tests) nothing runs while a call waits.
    struct Waiting
    {
        std::function<void(std::chrono::milliseconds waited)> waiting;
        std::function<void()> ended;
        std::chrono::milliseconds quiet{100};
    };
    void setWaiting(Waiting waiting);
    // A call of this connection is waiting: what runs meanwhile on the
    // waiting thread (a timer's work) gets busyMessage() and nothing else.
    bool isWaiting() const;
    static QString busyMessage();

    // The change history of the audited tables; nullptr when none is kept
    // (an older database without the history tables, or a tool that sets none).
    void setAuditor(const Auditor *auditor) { m_auditor = auditor; }
    const Auditor *auditor() const { return m_auditor; }

private:
    void applySessionSettings();
    // The limit applied to the session's own waits (lock and statement timeouts).
    void applyTimeouts();
    // A server session in the workstation's time zone (see databaseopen.cpp).
    void applyLocalZone();
    // One call into the driver that may wait: on PostgreSQL within the
    // limit (a little past the server's own). `cut` tells whether the limit
    // cut it off.
    bool driverCall(const std::function<bool()> &work, bool *cut = nullptr);
    // The connection was cut off by the watchdog: what markLost() does,
    // answered with the time-limit message.
    Status cutOff(const QString &why = QString());
    void dropConnection();
    // Ends the open transaction on the server: ROLLBACK, or, where that
    // cannot be sent or is refused, the connection closed (the server then
    // ends the transaction itself), so that no transaction stays open.
    void endTransaction();
    // Reconnects a lost connection when no transaction of it is still open.
    Status ensureConnected();
    Status markLost(const QSqlError &error);
    // One run of a statement; `delivered` counts the rows handed to onRow.
    Status run(const QString &sql, const QVariantList &binds, const std::function<void(const QSqlQuery &)> &onRow,
               int *rowsAffected, int *delivered);
    void dropPrepared();

    ConnectionString m_connection;
    QString m_holderToken;
    std::unique_ptr<Dialect> m_dialect;
    QString m_name;
    QSqlDatabase m_handle;
    int m_transactionDepth = 0;
    bool m_lost = false;
    // Transaction levels begun on the lost connection and not yet closed.
    int m_deadLevels = 0;
    const Auditor *m_auditor = nullptr;
    int m_timeoutSeconds = kDefaultStatementTimeoutSeconds;
    // The driver of a PostgreSQL or SQLite database (owned by its QSqlDatabase).
    PgDriver *m_pg = nullptr;
    SqliteDriver *m_sqlite = nullptr;
    // An SQLite file's log copied back on a thread of its own (see sqlitecheckpoints.h).
    std::unique_ptr<SqliteCheckpoints> m_checkpoints;
    Waiting m_waiting;
    // The last loss was a cut-off by the watchdog: what failed is not asked again.
    bool m_cut = false;
    // Statements with bound values, prepared once per connection and run
    // again with new values (saves and their history run the same few).
    struct Prepared
    {
        std::unique_ptr<QSqlQuery> query;
        bool busy = false;
        bool stale = false; // dropped while running: removed when it ends
    };
    std::unordered_map<QString, Prepared> m_prepared;
    static constexpr size_t kMaxPrepared = 256;
    // The texts readStraight() has prepared on this connection, by name.
    std::unordered_map<QString, QByteArray> m_straight;
    int m_straightNames = 0;
    static constexpr size_t kMaxStraight = 64;
};

// Rolls back unless commit() succeeded.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    const Status &started() const { return m_started; }
    Status commit();

private:
    Database &m_db;
    Status m_started;
    bool m_done = false;
};
