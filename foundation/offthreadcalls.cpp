/*
 * Runs one call at a time on a worker thread that the asking thread waits for. run() publishes a
 * pointer to the call under the mutex and wakes the worker. loop() runs the call, clears the
 * pointer, sets m_done and wakes the caller. The caller first spins briefly (quick calls only),
 * then sleeps silently up to m_quiet, then calls the waiter every 15 ms until the call ends. After
 * a quick call the worker also spins for the next one before sleeping.
 */
#include "offthreadcalls.h"

namespace {

// How long each side looks for the other's step before it sleeps: a call
// that answers at once is back before the caller sleeps, and the next
// call of the same work (the commit after a write) finds the thread awake.
constexpr std::chrono::microseconds kCallerSpin{60};
constexpr std::chrono::microseconds kWorkerSpin{300};

// Checks `ready` until `span` passes, then once more, so a step that lands right at the deadline
// is still seen; it never sleeps.
template<typename Ready>
bool spinFor(std::chrono::microseconds span, Ready ready)
{
    const auto until = OffThreadCalls::Clock::now() + span;
    do {
        if (ready())
            return true;
    } while (OffThreadCalls::Clock::now() < until);
    return ready();
}

} // namespace

OffThreadCalls::OffThreadCalls(Waiter waiter, std::chrono::milliseconds quiet)
    : m_waiter(std::move(waiter)), m_quiet(quiet), m_thread([this] { loop(); })
{
}

// m_stop is set under the mutex so the worker cannot test its wait predicate and then sleep past
// this notify; join returns once loop() sees m_stop.
OffThreadCalls::~OffThreadCalls()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

bool OffThreadCalls::run(const std::function<void()> &call, bool quick)
{
    // m_busy is touched only by the asking thread, so a plain bool is enough; it is true here only
    // when run() is re-entered from the waiter.
    if (m_busy)
        return false;
    m_busy = true;
    {
        std::lock_guard lock(m_mutex);
        m_done.store(false, std::memory_order_relaxed);
        m_quick.store(quick, std::memory_order_relaxed);
        // The release store publishes m_done and m_quick together with the pointer, because the
        // worker reads them after its acquire load of m_call.
        m_call.store(&call, std::memory_order_release);
    }
    m_wake.notify_one();
    const Clock::time_point start = Clock::now();
    bool waited = false;
    auto done = [this] { return m_done.load(std::memory_order_acquire); };
    if (!(quick && spinFor(kCallerSpin, done))) {
        std::unique_lock lock(m_mutex);
        // Nothing is shown for the first m_quiet. Past that, the lock is dropped around each
        // waiting() call so the worker can take it to publish m_done. Example: a 250 ms call with
        // quiet 100 ms gets waiting() at about 100, 115, 130 … ms.
        if (!m_doneWake.wait_for(lock, m_quiet, done)) {
            while (!done()) {
                lock.unlock();
                waited = true;
                if (m_waiter.waiting)
                    m_waiter.waiting(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start));
                lock.lock();
                m_doneWake.wait_for(lock, std::chrono::milliseconds(15), done);
            }
        }
    }
    m_busy = false;
    // ended() comes once, after m_busy is cleared, and only if the long-wait loop ran.
    if (waited && m_waiter.ended)
        m_waiter.ended();
    return true;
}

void OffThreadCalls::loop()
{
    auto posted = [this] { return m_call.load(std::memory_order_acquire) != nullptr; };
    bool quick = false;
    for (;;) {
        // m_stop is not looked at while spinning; a stop with nothing posted falls through to the
        // wait, which checks it.
        if (!(quick && spinFor(kWorkerSpin, posted))) {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || posted(); });
            if (m_stop)
                return;
        }
        const std::function<void()> *call = m_call.load(std::memory_order_acquire);
        // Kept for the next round: whether this call was quick decides if the worker spins for the
        // next post.
        quick = m_quick.load(std::memory_order_relaxed);
        (*call)();
        {
            // Cleared and set under the mutex so the caller's wait_for predicate cannot miss the
            // notify that follows.
            std::lock_guard lock(m_mutex);
            m_call.store(nullptr, std::memory_order_relaxed);
            m_done.store(true, std::memory_order_release);
        }
        m_doneWake.notify_one();
    }
}
