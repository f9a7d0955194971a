#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include <cstdlib>

void* LowLevelAllocator::Malloc(size_t size) { return malloc(size); }
void* LowLevelAllocator::Calloc(size_t count, size_t size) { return calloc(count, size); }
void* LowLevelAllocator::Realloc(void* p, size_t size) { return realloc(p, size); }

void LowLevelAllocator::Free(void* p, size_t size)
{
    (void)size;
    if (p != nullptr)
        free(p);
}
