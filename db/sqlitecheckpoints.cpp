#include "sqlitecheckpoints.h"

#include <sqlite3.h>

SqliteCheckpoints::SqliteCheckpoints(sqlite3 *connection) : m_connection(connection)
{
    if (!connection)
        return;
    const char *file = sqlite3_db_filename(connection, "main");
    // In memory or a temporary file: nothing another connection could open.
    if (!file || !*file || sqlite3_db_readonly(connection, "main") != 0)
        return;
    m_file = file;
    // Takes the place of SQLite's automatic checkpoint, which is itself such a hook.
    sqlite3_wal_hook(connection, &SqliteCheckpoints::onCommit, this);
    m_active = true;
}

SqliteCheckpoints::~SqliteCheckpoints()
{
    if (!m_active)
        return;
    // SQLite's own checkpoint again, for whatever the connection still commits.
    sqlite3_wal_autocheckpoint(m_connection, kPages);
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

int SqliteCheckpoints::onCommit(void *self, sqlite3 *connection, const char *database, int pages)
{
    auto *me = static_cast<SqliteCheckpoints *>(self);
    if (pages < kPages)
        return SQLITE_OK;
    if (me->m_failed) {
        // The thread cannot copy: the log must not grow without end.
        sqlite3_wal_checkpoint_v2(connection, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    {
        std::lock_guard lock(me->m_mutex);
        me->m_asked = true;
        if (!me->m_thread.joinable())
            me->m_thread = std::thread([me] { me->loop(); });
    }
    me->m_wake.notify_one();
    return SQLITE_OK;
}

void SqliteCheckpoints::loop()
{
    sqlite3 *own = nullptr;
    bool usable = sqlite3_open_v2(m_file.c_str(), &own, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    // A first read tells the new connection that the file keeps a log.
    if (usable)
        usable = sqlite3_exec(own, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_asked; });
        if (m_stop)
            break;
        m_asked = false;
        lock.unlock();
        // What cannot be copied now (a reader still on older pages) is
        // copied at a later commit's turn; the next copy starts where this
        // one stopped.
        const int rc = usable ? sqlite3_wal_checkpoint_v2(own, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr)
                              : SQLITE_ERROR;
        // This thread cannot copy: the committing connection does it itself
        // from now on, as SQLite would.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            m_failed = true;
        lock.lock();
    }
    lock.unlock();
    sqlite3_close_v2(own);
}
