#pragma once

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class QSqlDatabase;

// Ends a wait on a PostgreSQL server that does not answer at all. The
// server's own statement_timeout cannot fire in a server that is stopped
// (SIGSTOP, a frozen machine), TCP keepalives and tcp_user_timeout are
// answered by its kernel all the same, and a cancel request goes over a
// new connection to the same frozen postmaster and waits as long. What
// ends the wait is shutting the connection's socket down from this thread:
// libpq's blocked read returns at once with "server closed the connection",
// and the connection is made again by the next statement. The descriptor
// itself stays libpq's; it is only shut down while a call is armed, that is
// while the owning thread is blocked inside libpq on it.
class StatementWatchdog
{
public:
    using Clock = std::chrono::steady_clock;

    StatementWatchdog();
    ~StatementWatchdog();
    StatementWatchdog(const StatementWatchdog &) = delete;
    StatementWatchdog &operator=(const StatementWatchdog &) = delete;

    // The socket of a QPSQL connection, -1 for any other connection.
    static qintptr socketOf(const QSqlDatabase &db);
    // libpq's connection of a QPSQL connection, nullptr for any other.
    static void *libpqOf(const QSqlDatabase &db);
    // Whether the next result (row) of the connection would have to wait
    // for the server: none is complete in what has arrived so far.
    static bool resultWouldWait(void *libpq);

    void arm(qintptr socket, Clock::time_point deadline);
    // True when the socket was shut down while armed.
    bool disarm();

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    qintptr m_socket = -1;
    Clock::time_point m_deadline;
    Clock::time_point m_waitingUntil = Clock::time_point::max();
    bool m_armed = false;
    bool m_fired = false;
    bool m_idle = false;
    bool m_stop = false;
    std::thread m_thread; // last: started once the rest is set
};
