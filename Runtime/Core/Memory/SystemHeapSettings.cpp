#include "Runtime/Core/Memory/SystemHeapSettings.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// The graphics driver renews its 1 MiB page-aligned upload buffer every few
// frames, and its binning blocks come and go at the heap's top each frame.
// With the C library's sliding thresholds the aligned buffer is always given
// its own mapping (a freed aligned chunk is smaller than the next request, so
// the threshold never rises past it) and the top is trimmed or not depending
// on what the process freed first: every renewal then faults its pages in
// afresh (about 25 pages a frame for 1,000 draws), as often as the process's
// history has it. Fixed thresholds keep
// that memory for reuse; the cost is at most kSystemHeapTrimThreshold of free
// top per arena, and freed blocks below kSystemHeapMmapThreshold waiting in
// the heap for the next request of their size.
bool KeepSystemHeapAcrossFrames()
{
#if defined(__GLIBC__)
    bool set = true;
    if (getenv("MALLOC_MMAP_THRESHOLD_") == nullptr)
        set = mallopt(M_MMAP_THRESHOLD, kSystemHeapMmapThreshold) == 1 && set;
    if (getenv("MALLOC_TRIM_THRESHOLD_") == nullptr)
        set = mallopt(M_TRIM_THRESHOLD, kSystemHeapTrimThreshold) == 1 && set;
    return set;
#else
    return false;
#endif
}
