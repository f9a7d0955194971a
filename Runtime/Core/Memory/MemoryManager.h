#pragma once
#include <cstddef>
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

// Global allocation entry points. All requests are raised to a 16-byte multiple
// alignment (at least 16); a size of 0 becomes 1; requests of 2^31 bytes or
// more fail. FreeWithLabel reaches a block's owner even under another label; a
// pointer that no allocator owns is reported, never freed. A kMemTempAlloc
// block must be freed on the thread that allocated it.
enum AllocateOptions
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1 // fail quietly instead of reporting out of memory
};

void* MallocWithLabel(size_t size, MemoryLabel label, size_t alignment, const char* file, int line);
void* ReallocInternal(void* ptr, size_t size, size_t alignment, int label, int options, const char* file, int line);

// The memory manager's full paths, behind the inline fast path of
// MallocInternal and FreeWithLabel below. Freeing never throws, so the
// noexcept operator delete reaches it with a jump rather than a call.
void* AllocateThroughManager(size_t size, size_t alignment, int label, int options, const char* file, int line);
void  DeallocateThroughManager(void* ptr, int label) noexcept;

// Temporary memory is a pointer bump on the calling thread's stack: the
// common cases (a 16-byte aligned request that fits, freeing the top block)
// are served inline, so a call site with a constant label other than
// TempAlloc keeps only the call. Everything else takes the manager's full
// path (once the manager shut down, nothing fits a thread's stack any more).
inline void* MallocInternal(size_t size, size_t alignment, int label, int options, const char* file, int line)
{
    if (label == kMemTempAlloc && alignment <= 16)
    {
        if (void* p = t_ThreadTempAllocator->TryAllocateInBlock(size != 0 ? size : 1))
            return p;
    }
    return AllocateThroughManager(size, alignment, label, options, file, line);
}

inline void FreeWithLabel(void* ptr, int label)
{
    // A block of this thread's stack goes back to it even after the manager
    // stopped serving new requests from it.
    if (label == kMemTempAlloc && __builtin_expect(t_ThreadTempAllocator->TryFreeTop(ptr), 1))
        return;
    if (ptr != nullptr)
        DeallocateThroughManager(ptr, label);
}

// Allocation call sites pass an empty file text and their line.
#define ORVIX_MALLOC(label, size)                 MallocInternal((size), 16, (label), 0, "", __LINE__)
#define ORVIX_MALLOC_ALIGNED(label, size, align)  MallocInternal((size), (align), (label), 0, "", __LINE__)
#define ORVIX_MALLOC_NULL(label, size)            MallocInternal((size), 16, (label), kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__)
#define ORVIX_REALLOC(label, ptr, size)           ReallocInternal((ptr), (size), 16, (label), 0, "", __LINE__)
#define ORVIX_FREE(label, ptr)                    FreeWithLabel((ptr), (label))
