#include "statementwatchdog.h"

#include "libpqsymbol.h"

#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <utility>

#ifndef Q_OS_WIN
#include <sys/socket.h>
#endif

namespace {

// Ends every wait on the socket at once, from any thread, without closing it.
void shutdownSocket(qintptr socket)
{
#ifdef Q_OS_WIN
    // From ws2_32, which libpq has loaded (the program does not link it).
    using Shutdown = int(__stdcall *)(quintptr, int);
    static const Shutdown shut = reinterpret_cast<Shutdown>(QLibrary::resolve(QStringLiteral("ws2_32"), "shutdown"));
    if (shut)
        shut(quintptr(socket), 2 /* SD_BOTH */);
#else
    ::shutdown(int(socket), SHUT_RDWR);
#endif
}

} // namespace

StatementWatchdog::StatementWatchdog() : m_thread([this] { loop(); }) {}

StatementWatchdog::~StatementWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void *StatementWatchdog::libpqOf(const QSqlDatabase &db)
{
    if (!db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Qt 6 names the type after libpq's struct; older ones "PGconn*".
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<void *const *>(handle.constData());
}

qintptr StatementWatchdog::socketOf(const QSqlDatabase &db)
{
    using SocketOf = int (*)(const void *);
    static const auto pqSocket = reinterpret_cast<SocketOf>(libpqSymbol("PQsocket"));
    const void *conn = libpqOf(db);
    return conn && pqSocket ? pqSocket(conn) : -1;
}

bool StatementWatchdog::resultWouldWait(void *libpq)
{
    using IsBusy = int (*)(void *);
    using ConsumeInput = int (*)(void *);
    static const auto isBusy = reinterpret_cast<IsBusy>(libpqSymbol("PQisBusy"));
    static const auto consumeInput = reinterpret_cast<ConsumeInput>(libpqSymbol("PQconsumeInput"));
    if (!libpq || !isBusy || !consumeInput)
        return true;
    if (!isBusy(libpq))
        return false;
    // Take in what the socket holds without waiting, then ask again.
    consumeInput(libpq);
    return isBusy(libpq) != 0;
}

void StatementWatchdog::arm(qintptr socket, Clock::time_point deadline)
{
    bool wake;
    {
        std::lock_guard lock(m_mutex);
        m_socket = socket;
        m_deadline = deadline;
        m_armed = true;
        m_fired = false;
        // A sleeping watchdog that would wake after the new deadline is woken now;
        // otherwise it finds the new deadline when it wakes (no wake-up per row).
        wake = m_idle || deadline < m_waitingUntil;
    }
    if (wake)
        m_wake.notify_one();
}

bool StatementWatchdog::disarm()
{
    std::lock_guard lock(m_mutex);
    m_armed = false;
    return std::exchange(m_fired, false);
}

void StatementWatchdog::loop()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (!m_armed) {
            m_idle = true;
            m_wake.wait(lock);
            m_idle = false;
            continue;
        }
        if (Clock::now() >= m_deadline) {
            shutdownSocket(m_socket);
            m_fired = true;
            m_armed = false;
            continue;
        }
        m_waitingUntil = m_deadline;
        m_wake.wait_until(lock, m_waitingUntil);
        m_waitingUntil = Clock::time_point::max();
    }
}
