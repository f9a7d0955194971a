/*
 * Serves the kit's aligned allocations through one replaceable global allocator, which starts as
 * the plain heap.
 */
#include "Platform/GIKit/GeoCore.h"

#include <cstdlib>

namespace Geo
{
void* AnsiAllocator::AlignedMalloc(size_t size, size_t alignment, const char* /*description*/)
{
    // posix_memalign refuses alignments below the pointer size, so 4 becomes 8 on a 64-bit system.
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    void* block = nullptr;
    // Size 0 asks for one byte, so null means failure only.
    if (posix_memalign(&block, alignment, size == 0 ? 1 : size) != 0)
        return nullptr;
    return block;
}

void AnsiAllocator::AlignedFree(void* block)
{
    free(block);
}

namespace
{
AnsiAllocator s_DefaultAllocator;
IGeoMemoryAllocator* s_Allocator = &s_DefaultAllocator;
}

void SetMemoryAllocator(IGeoMemoryAllocator* allocator)
{
    // Blocks are freed through whichever allocator is current, so change it only while no block is
    // outstanding.
    s_Allocator = allocator != nullptr ? allocator : &s_DefaultAllocator;
}

IGeoMemoryAllocator& GetMemoryAllocator()
{
    return *s_Allocator;
}
}
