#pragma once
#include <cstddef>

// The system heap under the template allocators. A stand-in with the same four
// static functions can be given as the template argument (tests inject failures
// that way). Blocks must be at least 16-byte aligned.
struct LowLevelAllocator
{
    static void* Malloc(size_t size);
    // count * size bytes, zeroed; null when the product overflows.
    static void* Calloc(size_t count, size_t size);
    static void* Realloc(void* p, size_t size);
    // size is informational.
    static void  Free(void* p, size_t size);
};
