#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/HeapManager.h"

void* MallocInternal(size_t size, size_t alignment, int label, int options, const char* file, int line)
{
    return GetHeapManager().Allocate(size, alignment, label, options, file, line);
}

void* MallocWithLabel(size_t size, MemoryLabel label, size_t alignment, const char* file, int line)
{
    return GetHeapManager().Allocate(size, alignment, label.identifier, kAllocateOptionNone, file, line);
}

void FreeWithLabel(void* ptr, int label)
{
    if (ptr == nullptr)
        return;
    GetHeapManager().Deallocate(ptr, label);
}

void* ReallocInternal(void* ptr, size_t size, size_t alignment, int label, int options, const char* file, int line)
{
    return GetHeapManager().Reallocate(ptr, size, alignment, label, options, file, line);
}
