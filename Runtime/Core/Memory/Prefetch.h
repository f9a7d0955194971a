#pragma once
#include <cstddef>

// Asks the memory for every cache line of [start, start + bytes), for a walk
// that reads them a few turns later. The last byte is asked for too, so an
// unaligned start still covers the last line. A prefetch never faults: the
// range may be stale.
inline void PrefetchBytes(const void* start, size_t bytes)
{
    if (bytes == 0)
        return;
    const char* line = static_cast<const char*>(start);
    const char* const end = line + bytes;
    for (; line < end; line += 64)
    {
        __builtin_prefetch(line);
        // A loop whose only effect is prefetches counts as having none, and
        // g++ deletes it (with the prefetch after it) under the forward
        // progress rule; the empty volatile statement keeps it.
        __asm__ volatile("");
    }
    __builtin_prefetch(end - 1);
}
