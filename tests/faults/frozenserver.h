#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

// Freezes the whole server (SIGSTOP to the postmaster and every process it
// started), as a machine that stops answering without closing anything;
// thawed again at the end, also when a check fails while it is frozen, and
// by itself after half a minute, so that a wait nothing ends shows as a
// failed check instead of a hung test.
class Frozen
{
public:
    // `dataDir` is the server's data folder (its postmaster.pid names the postmaster).
    explicit Frozen(const QString &dataDir) : m_dataDir(dataDir)
    {
        m_safety = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::seconds(30), [this] { return m_finished; }))
                thawLocked();
        });
    }
    ~Frozen()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
            thawLocked();
        }
        m_done.notify_one();
        m_safety.join();
    }

    bool freeze()
    {
        QFile pidFile(QDir(m_dataDir).filePath(QStringLiteral("postmaster.pid")));
        if (!pidFile.open(QIODevice::ReadOnly))
            return false;
        const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
        if (postmaster <= 0)
            return false;
        std::lock_guard lock(m_mutex);
        // The postmaster first, so that it starts nothing new meanwhile.
        m_pids = {postmaster};
        if (::kill(pid_t(postmaster), SIGSTOP) != 0)
            return false;
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!entry.toLongLong() || !stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid ...": the name may hold spaces, the ")" ends it.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (rest.size() > 1 && rest[1].toLongLong() == postmaster) {
                m_pids << entry.toLongLong();
                ::kill(pid_t(entry.toLongLong()), SIGSTOP);
            }
        }
        return true;
    }

    void thaw()
    {
        std::lock_guard lock(m_mutex);
        thawLocked();
    }

private:
    void thawLocked()
    {
        for (qint64 pid : std::as_const(m_pids))
            ::kill(pid_t(pid), SIGCONT);
        m_pids.clear();
    }

    QString m_dataDir;
    QList<qint64> m_pids;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_safety;
};
