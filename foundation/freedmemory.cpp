#include "freedmemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void FreedMemory::release()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void FreedMemory::mergeAtOnce()
{
#if defined(__GLIBC__)
    // No "fast bins": glibc's per-thread cache still serves the quick reuse of small blocks.
    mallopt(M_MXFAST, 0);
#endif
}
