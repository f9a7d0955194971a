#include "Runtime/Core/Allocator/AllocatorThreadSlot.h"

#include <pthread.h>
#include <atomic>
#include <cstdint>

__thread int t_AllocatorThreadSlot = 0;

namespace
{
static_assert(kMaxAllocatorThreadSlots == 64, "the slots in use are one 64-bit word");

// Constant-initialised: slots are handed out before static constructors run.
std::atomic<uint64_t> s_AllocatorSlotsInUse(0);
pthread_once_t s_AllocatorSlotKeyOnce = PTHREAD_ONCE_INIT;
pthread_key_t s_AllocatorSlotKey;

// Runs when a thread that took a slot ends. Requests it still makes while
// ending (other thread-exit handlers) take the shared paths.
void ReleaseAllocatorThreadSlot(void* value)
{
    const int slot = static_cast<int>(reinterpret_cast<intptr_t>(value)) - 1;
    t_AllocatorThreadSlot = -1;
    s_AllocatorSlotsInUse.fetch_and(~(uint64_t(1) << slot), std::memory_order_release);
}

void CreateAllocatorSlotKey()
{
    pthread_key_create(&s_AllocatorSlotKey, ReleaseAllocatorThreadSlot);
}
}

int AssignAllocatorThreadSlot()
{
    if (t_AllocatorThreadSlot != 0)
        return t_AllocatorThreadSlot > 0 ? t_AllocatorThreadSlot - 1 : -1;
    pthread_once(&s_AllocatorSlotKeyOnce, CreateAllocatorSlotKey);
    uint64_t used = s_AllocatorSlotsInUse.load(std::memory_order_relaxed);
    for (;;)
    {
        if (~used == 0)
        {
            t_AllocatorThreadSlot = -1;
            return -1;
        }
        const int slot = __builtin_ctzll(~used);
        // The slot's previous owner's writes are visible to its next one.
        if (s_AllocatorSlotsInUse.compare_exchange_weak(used, used | (uint64_t(1) << slot), std::memory_order_seq_cst,
                                                        std::memory_order_relaxed))
        {
            t_AllocatorThreadSlot = slot + 1;
            pthread_setspecific(s_AllocatorSlotKey, reinterpret_cast<void*>(intptr_t(slot) + 1));
            return slot;
        }
    }
}

uint64_t GetAllocatorThreadSlotsInUse()
{
    return s_AllocatorSlotsInUse.load(std::memory_order_seq_cst);
}
