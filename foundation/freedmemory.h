#pragma once

// Memory freed after long work (a report of thousands of pages) stays with
// the process's allocator, which keeps it for later use; release() gives
// what is free back to the system, so the program's size falls again.
namespace FreedMemory {

void release();

} // namespace FreedMemory
