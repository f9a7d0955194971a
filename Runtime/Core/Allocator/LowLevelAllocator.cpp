#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include <cstdlib>

#ifdef ORVIX_ALLOCATOR_QUARANTINE
#include <malloc.h>
#include <cstring>
#include "Runtime/Core/Allocator/AllocatorQuarantine.h"

namespace
{
// About 100 MB of the latest frees.
AllocatorQuarantine::Entry s_QuarantineEntries[1 << 18];
AllocatorQuarantine s_Quarantine(s_QuarantineEntries, sizeof(s_QuarantineEntries) / sizeof(s_QuarantineEntries[0]),
                                 size_t(96) << 20);

// What is still held when the process ends is checked too.
__attribute__((destructor)) void CheckQuarantineAtExit()
{
    s_Quarantine.CheckAll();
}
}
#endif

void* LowLevelAllocator::Malloc(size_t size) { return malloc(size); }
void* LowLevelAllocator::Calloc(size_t count, size_t size) { return calloc(count, size); }

void* LowLevelAllocator::Realloc(void* p, size_t size)
{
#ifdef ORVIX_ALLOCATOR_QUARANTINE
    // Always moves, so the old block is held like any other.
    if (p == nullptr)
        return malloc(size);
    void* moved = malloc(size);
    if (moved == nullptr)
        return nullptr;
    const size_t old = malloc_usable_size(p);
    memcpy(moved, p, old < size ? old : size);
    s_Quarantine.Hold(p);
    return moved;
#else
    return realloc(p, size);
#endif
}

void LowLevelAllocator::Free(void* p, size_t size)
{
    (void)size;
    if (p == nullptr)
        return;
#ifdef ORVIX_ALLOCATOR_QUARANTINE
    s_Quarantine.Hold(p);
#else
    free(p);
#endif
}
