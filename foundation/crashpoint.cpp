/*
 * Ends the process abruptly at a named step when the environment variable DEPOSIT_CRASH_AT asks
 * for it.
 */
#include "crashpoint.h"

#include <QByteArray>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <cstdlib>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace CrashPoint {

void reach(const char *step)
{
    if (qgetenv("DEPOSIT_CRASH_AT") != step)
        return;
#ifdef Q_OS_WIN
    // _Exit skips destructors, atexit handlers and stream flushing, so unflushed writes are lost
    // as a kill would lose them.
    std::_Exit(137);
#else
    ::raise(SIGKILL);
    ::_exit(137);
#endif
}

} // namespace CrashPoint
