#pragma once
#include <cstdint>

// A small process-wide number per thread, so allocators (and other shared
// structures, such as the instance-ID map's lock) can keep per-thread state
// in plain arrays instead of thread-local storage of their own. A slot
// is taken on a thread's first request and given back when the thread ends;
// the next thread to start takes it over together with whatever allocators
// left in it. Threads beyond the limit (and a thread that is ending) get -1
// and take the allocators' shared paths.
enum { kMaxAllocatorThreadSlots = 64 };

// 0: not asked yet; n > 0: slot n - 1; -1: no slot.
extern __thread int t_AllocatorThreadSlot;
int AssignAllocatorThreadSlot();
// Bit n set: slot n belongs to a thread. Taking a slot is sequentially
// consistent, so a thread that took one before this read is seen.
uint64_t GetAllocatorThreadSlotsInUse();

inline int GetAllocatorThreadSlot()
{
    const int slot = t_AllocatorThreadSlot;
    if (__builtin_expect(slot > 0, 1))
        return slot - 1;
    return slot < 0 ? -1 : AssignAllocatorThreadSlot();
}
