#pragma once
#include <cstddef>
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

void* MallocInternal(size_t size, size_t alignment, int label, int options, const char* file, int line);
void* MallocWithLabel(size_t size, MemoryLabel label, size_t alignment, const char* file, int line);
void  FreeWithLabel(void* ptr, int label);
void* ReallocInternal(void* ptr, size_t size, size_t alignment, int label, int options, const char* file, int line);

// Allocation call sites pass an empty file text and their line.
#define ORVIX_MALLOC(label, size)                 MallocInternal((size), 16, (label), 0, "", __LINE__)
#define ORVIX_MALLOC_ALIGNED(label, size, align)  MallocInternal((size), (align), (label), 0, "", __LINE__)
#define ORVIX_MALLOC_NULL(label, size)            MallocInternal((size), 16, (label), kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__)
#define ORVIX_REALLOC(label, ptr, size)           ReallocInternal((ptr), (size), 16, (label), 0, "", __LINE__)
#define ORVIX_FREE(label, ptr)                    FreeWithLabel((ptr), (label))
