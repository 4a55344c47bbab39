#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Runs a call that may wait a long time on a database server on a thread of
// its own, while the thread that asked for it (the window's) waits for it
// without freezing: after `quiet` it calls the waiter every few
// milliseconds, which paints the windows and shows a wait box. One call at
// a time; the asking thread always waits for the call to end, so the call
// may use anything of that thread's that nothing else touches meanwhile (a
// database connection of which only the call makes use until it returns).
class OffThreadCalls
{
public:
    using Clock = std::chrono::steady_clock;

    struct Waiter
    {
        // Called on the asking thread, again and again while the call runs
        // longer than `quiet`, with the time it has run so far.
        std::function<void(std::chrono::milliseconds waited)> waiting;
        // Called on the asking thread once the call has ended, when waiting was called.
        std::function<void()> ended;
    };

    explicit OffThreadCalls(Waiter waiter, std::chrono::milliseconds quiet = std::chrono::milliseconds(100));
    ~OffThreadCalls();
    OffThreadCalls(const OffThreadCalls &) = delete;
    OffThreadCalls &operator=(const OffThreadCalls &) = delete;

    // Runs the call and returns once it has ended; false, without running
    // it, while another call is running (asked from inside the waiter).
    // `quick`: the call usually ends within microseconds (a local file's
    // write): both threads look for the other's step for a moment before
    // they sleep, which a call that waits on a network answer only slows
    // (the looking takes a processor the server on the same machine may need).
    bool run(const std::function<void()> &call, bool quick = false);
    // A call is running: whatever the waiter lets happen meanwhile (timers,
    // painting) must not start another one on the same connection.
    bool busy() const { return m_busy; }
    // What the asking thread runs while it waits, and after how long: also
    // for waits that happen on the asking thread itself (see PgConnection).
    const Waiter &waiter() const { return m_waiter; }
    std::chrono::milliseconds quiet() const { return m_quiet; }

private:
    void loop();

    Waiter m_waiter;
    std::chrono::milliseconds m_quiet;
    bool m_busy = false;

    // A call hands over in a few microseconds when both sides are awake:
    // each looks for the other's step for a moment before it sleeps.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_doneWake;
    std::atomic<const std::function<void()> *> m_call{nullptr};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_quick{false};
    bool m_stop = false;
    std::thread m_thread; // last: started once the rest is set
};
