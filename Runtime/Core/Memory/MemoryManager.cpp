/*
 * Forwards labelled allocation, reallocation and the platform layers' requests to the engine's
 * heap, reducing a label record or memory kind to a plain label.
 */
#include "Runtime/Core/Memory/MemoryManager.h"

#include "Platform/Memory/PlatformMemory.h"
#include "Runtime/Core/Memory/HeapManager.h"

void* MallocWithLabel(size_t size, MemoryLabel label, size_t alignment, const char* file, int line)
{
    return MallocInternal(size, alignment, label.identifier, kAllocateOptionNone, file, line);
}

void* ReallocInternal(void* ptr, size_t size, size_t alignment, int label, int options, const char* file, int line)
{
    return GetHeapManager().Reallocate(ptr, size, alignment, label, options, file, line);
}

// The platform layers' memory (Platform/Memory/PlatformMemory.h), under the
// label of its kind.
namespace
{
int LabelOfPlatformMemory(PlatformMemoryKind kind)
{
    // Every kind other than thread memory falls under kMemString.
    return kind == kPlatformMemoryThread ? kMemThread : kMemString;
}
}

void* PlatformAllocateInEngine(size_t size, size_t alignment, PlatformMemoryKind kind, int line)
{
    return MallocInternal(size, alignment, LabelOfPlatformMemory(kind), kAllocateOptionNone, "", line);
}

void PlatformFreeInEngine(void* ptr, PlatformMemoryKind kind) noexcept
{
    // Pass the same kind as at allocation: it alone picks the label the block is freed under.
    FreeWithLabel(ptr, LabelOfPlatformMemory(kind));
}
