#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

// Copies the write-ahead log of an SQLite file back into the file on a
// thread of its own, with a connection of its own, instead of inside the
// commit that fills the log past its mark: a commit of many changed pages
// (an export's write-back, the clearing of a decade's marks) then returns
// as soon as its pages are in the log. The copy takes no lock a reader or
// the next writer waits for.
//
// Installed on one open connection of a file database; in-memory and
// temporary databases keep SQLite's own checkpoints. Should the thread's
// connection fail, each commit past the mark copies the log itself, as
// SQLite would. A reader on older pages holds up the copy either way.
class SqliteCheckpoints
{
public:
    // SQLite's own mark for its automatic checkpoint.
    static constexpr int kPages = 1000;

    // Installs itself on `connection` when it is a writable file database
    // (SQLite calls the hook in WAL mode only); isActive() tells whether it did.
    explicit SqliteCheckpoints(sqlite3 *connection);
    // Waits for a copy under way, closes its own connection and gives the
    // connection back its automatic checkpoint. Before the connection closes.
    ~SqliteCheckpoints();
    SqliteCheckpoints(const SqliteCheckpoints &) = delete;
    SqliteCheckpoints &operator=(const SqliteCheckpoints &) = delete;

    bool isActive() const { return m_active; }

private:
    static int onCommit(void *self, sqlite3 *connection, const char *database, int pages);
    void loop();

    sqlite3 *m_connection = nullptr;
    bool m_active = false;
    std::string m_file;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_asked = false;
    bool m_stop = false;
    std::atomic<bool> m_failed{false};
    std::thread m_thread; // started at the first copy asked for
};
