#pragma once
#include <cstddef>
#include <cstdint>
#include <pthread.h>

// Diagnostic for writes after free. Blocks given back to the system are
// filled with kFill and held for a while instead; a block that leaves the hold
// with a changed byte is reported on standard error (its size, the offset and
// the bytes there) and counted. The logger is not used: this runs inside the
// allocators.
//
// The build option ORVIX_ALLOCATOR_QUARANTINE routes LowLevelAllocator::Free
// through one process-wide hold, and has the default allocator fill the blocks
// it keeps per thread (see MarkKeptBlock); off, nothing here runs.
class AllocatorQuarantine
{
public:
    static const unsigned char kFill = 0xDB;

    struct Entry
    {
        unsigned char* block;
        size_t size;
    };

    // `entries` holds up to `capacity` blocks; more than `maxBytes` held
    // releases the oldest. constexpr so the process-wide one needs no
    // constructor before the first free.
    constexpr AllocatorQuarantine(Entry* entries, size_t capacity, size_t maxBytes)
        : m_Entries(entries), m_Capacity(capacity), m_MaxBytes(maxBytes), m_Head(0), m_Count(0), m_HeldBytes(0),
          m_Damaged(0), m_Lock(PTHREAD_MUTEX_INITIALIZER)
    {
    }

    // Takes a block of the system heap (its whole usable size) in place of free().
    void Hold(void* p);
    // Checks and frees every held block.
    void ReleaseAll();
    // Checks every held block without releasing any.
    void CheckAll();
    // Blocks found changed so far.
    size_t GetDamagedCount() const { return __atomic_load_n(&m_Damaged, __ATOMIC_RELAXED); }

    // A block the default allocator keeps for reuse, `capacity` bytes from its
    // user pointer: past its 8-byte link word MarkKeptBlock stores up to three
    // return addresses of the free (at most half the rest), then the fill.
    // CheckKeptBlock, when the block is handed out again, reports a changed
    // byte with those addresses, and answers whether the block was intact.
    static void MarkKeptBlock(void* user, size_t capacity);
    static bool CheckKeptBlock(const void* user, size_t capacity);

private:
    AllocatorQuarantine(const AllocatorQuarantine&) = delete;
    AllocatorQuarantine& operator=(const AllocatorQuarantine&) = delete;

    // Reports the first changed byte of the entry; false when there is one.
    bool Check(const Entry& entry);

    Entry* m_Entries;
    size_t m_Capacity;
    size_t m_MaxBytes;
    size_t m_Head;  // oldest
    size_t m_Count;
    size_t m_HeldBytes;
    size_t m_Damaged;
    pthread_mutex_t m_Lock;
};
