#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/HeapManager.h"

void* MallocWithLabel(size_t size, MemoryLabel label, size_t alignment, const char* file, int line)
{
    return MallocInternal(size, alignment, label.identifier, kAllocateOptionNone, file, line);
}

void* ReallocInternal(void* ptr, size_t size, size_t alignment, int label, int options, const char* file, int line)
{
    return GetHeapManager().Reallocate(ptr, size, alignment, label, options, file, line);
}
