#pragma once

// Named steps of the program's file writes at which a test may end the
// process as a power cut or a kill would: when DEPOSIT_CRASH_AT names the
// step, the process is killed there, with nothing cleaned up. Otherwise
// nothing happens.
namespace CrashPoint {

void reach(const char *step);

} // namespace CrashPoint
