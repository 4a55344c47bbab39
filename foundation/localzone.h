#pragma once

// The C library looks up the local time zone file again on every local-time
// conversion while TZ is unset (a file system call each time); reading a
// table with date-time columns makes hundreds of thousands of them. Naming
// the system's zone file in TZ once, at start, keeps the same zone and lets
// the library keep what it has read. Call before any thread starts.
namespace LocalZone {
void pin();
}
