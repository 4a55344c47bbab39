#pragma once

// Memory freed after long work (a report of thousands of pages) stays with
// the process's allocator, which keeps it for later use; release() gives
// what is free back to the system, so the program's size falls again.
namespace FreedMemory {

void release();

// Small blocks freed are merged with their free neighbours at once, not
// kept aside to be merged all together at the next large request: closing
// a screen of a hundred thousand rows would otherwise hand a wait of tens
// of milliseconds to whatever next asks for a large block (the next
// screen's first rows). Called once, first thing in main().
void mergeAtOnce();

} // namespace FreedMemory
