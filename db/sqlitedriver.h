#pragma once

#include <QSqlDriver>

#include <chrono>
#include <functional>
#include <thread>

struct sqlite3;

// Qt's SQL interface over an SQLite file through the SQLite library's own
// functions, used only on the thread that opened it. Values are bound and
// read as Qt's own SQLite driver does (the files it wrote read the same):
// a date-time is stored as its ISO text with milliseconds, whole numbers as
// integers, a null text as NULL. A statement that waits for another
// connection's lock waits on this thread: SQLite's busy handler sleeps in
// short steps and, after a quiet moment, calls the waiting function between
// them (it may paint and run timers, but must not start another call on
// this connection: isWaiting()), until the limit, when the statement fails
// with SQLite's "database is locked". A statement from any other thread
// than the one that opened the connection fails without reaching SQLite.
class SqliteDriver : public QSqlDriver
{
public:
    struct Waiting
    {
        std::function<void(std::chrono::milliseconds waited)> waiting;
        std::function<void()> ended;
        std::chrono::milliseconds quiet{100};
    };

    explicit SqliteDriver(QObject *parent = nullptr);
    ~SqliteDriver() override;

    // SQLite's connection, for what runs straight on it (the record sets'
    // reads, the log's copying, backups); null while closed.
    sqlite3 *handle3() const { return m_db; }

    void setWaiting(Waiting waiting) { m_waiting = std::move(waiting); }
    // The longest wait for another connection's lock; zero or less: none.
    void setLimit(std::chrono::milliseconds limit) { m_limit = limit; }
    std::chrono::milliseconds limit() const { return m_limit; }
    bool isWaiting() const { return m_inWait; }
    // Called by a statement once SQLite has returned: ends a wait that showed.
    void statementEnded();
    // Whether the calling thread is the one that opened the connection, the
    // only one a statement may run on; otherwise the error to report.
    bool onOwnThread(QSqlError *error) const;

    bool hasFeature(DriverFeature feature) const override;
    // `options`: "BUSY_TIMEOUT_MS=N", the limit of a wait for a lock.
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

    // The failure of the connection's last call, as Qt's SQLite driver reports it.
    QSqlError errorOf(const QString &driverText, QSqlError::ErrorType type) const;

private:
    static int onBusy(void *self, int count);
    bool command(const char *sql, const QString &failure);

    sqlite3 *m_db = nullptr;
    std::thread::id m_owner;
    Waiting m_waiting;
    std::chrono::milliseconds m_limit{0};
    std::chrono::steady_clock::time_point m_waitStarted;
    bool m_inWait = false;
    bool m_waited = false;
};
