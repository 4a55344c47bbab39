#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSqlError>

#include <libpq-fe.h>

#include <chrono>
#include <functional>
#include <thread>

// One connection to a PostgreSQL server through libpq, used only on the
// thread that opened it. A call that waits for the server sends its request
// and then waits on the connection's socket on that same thread, so that the
// thread can keep its windows painting meanwhile: after a quiet moment the
// waiting function is called every few milliseconds (it may run timers and
// paint, but must not start another call on this connection: isWaiting()).
// A call still unanswered at its limit (a server stopped, frozen or gone)
// ends there: the connection is closed, which also ends the server's side of
// any transaction, and the next call must connect again. A call from any
// other thread than the one that opened it fails without reaching libpq.
class PgConnection
{
public:
    using Clock = std::chrono::steady_clock;

    struct Waiting
    {
        // Called again and again while a call runs longer than `quiet`, with the time it has run.
        std::function<void(std::chrono::milliseconds waited)> waiting;
        // Called once a call ends, when waiting was called.
        std::function<void()> ended;
        std::chrono::milliseconds quiet{100};
    };

    PgConnection() = default;
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Connects with libpq's keywords and values, waiting as a call does, for
    // at most `timeoutSeconds`. error() says why it failed.
    bool open(const QList<QPair<QByteArray, QByteArray>> &parameters, int timeoutSeconds);
    void close();
    bool isOpen() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }
    // Counts the connections made: what was prepared on an earlier one is gone.
    int generation() const { return m_generation; }
    // libpq's connection, for what runs straight on it (COPY in the tool).
    PGconn *handle() const { return m_conn; }

    void setWaiting(Waiting waiting) { m_waiting = std::move(waiting); }
    // The longest a call may wait from now on; zero or less: no limit.
    void setLimit(std::chrono::milliseconds limit) { m_limit = limit; }
    // A call of this connection is waiting for the server.
    bool isWaiting() const { return m_inCall; }
    // Whether the last call was ended at its limit (the connection is then
    // closed); asking clears it.
    bool takeCut();

    // Sends a request with `send` (one of libpq's PQsend… calls, returning
    // its result) and waits for all of its results: the first that failed,
    // else the last. Null when nothing could be sent, the connection broke
    // before an answer, or the wait was cut off at the limit; error() says why.
    // The caller owns the result (PQclear).
    PGresult *run(const std::function<int(PGconn *)> &send);

    // The failure of the last call that returned null, or the failure a
    // result holds, as Qt's drivers report failures: the server's text,
    // its SQLSTATE, and a connection error when the connection broke.
    const QSqlError &error() const { return m_error; }

    // Names of prepared statements to remove on the server: sent together
    // before the next call, when no failed transaction refuses them.
    void deallocateLater(const QByteArray &name) { m_unused.append(name); }
    QSqlError errorOf(const PGresult *result) const;

private:
    // Waits until the socket is readable (or writable) or the deadline
    // passes (false), calling the waiting function after the quiet moment.
    bool waitSocket(bool forWrite, Clock::time_point started, Clock::time_point deadline, bool *waited);
    // Sends and waits for one request (run() without its checks).
    PGresult *call(const std::function<int(PGconn *)> &send);
    void connectionFailed(const QString &fallback);

    PGconn *m_conn = nullptr;
    // The thread that opened the connection, the only one a call may come from.
    std::thread::id m_owner;
    Waiting m_waiting;
    std::chrono::milliseconds m_limit{0};
    bool m_inCall = false;
    QList<QByteArray> m_unused;
    int m_generation = 0;
    bool m_cut = false;
    QSqlError m_error;
};
