/*
 * Supplies raw memory under the label; the Create template constructs the block in it.
 */
#include "Runtime/Core/Objects/WeakPtrSharedData.h"

#include "Runtime/Core/Memory/MemoryManager.h"

void* AllocateWeakPtrSharedData(size_t size, MemLabelIdentifier label)
{
    return MallocInternal(size, 16, label, 0, "", __LINE__);
}
