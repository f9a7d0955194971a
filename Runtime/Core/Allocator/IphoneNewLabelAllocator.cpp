/*
 * Narrows the default allocator to exact ownership: Contains accepts only block starts, and
 * Reallocate and GetPtrSize ask it before they rely on a pointer.
 */
#include "Runtime/Core/Allocator/IphoneNewLabelAllocator.h"

#include <cstdio>
#include "Runtime/Core/Logging/LogAssert.h"

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name)
    : OrvixDefaultAllocator<LowLevelAllocator>(name)
{
}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator()
{
}

void IphoneNewLabelAllocator::Deallocate(void* p)
{
    // Null and successful frees end here; only a refused pointer is reported.
    if (p == nullptr || TryDeallocate(p))
        return;
    char message[160];
    snprintf(message, sizeof(message), "%s: pointer %p was not allocated here or is already freed; it is not freed",
             GetName(), p);
    ErrorString(message);
}

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    // Null passes on to the base class as a plain allocation.
    if (p != nullptr && !Contains(p))
        return nullptr;
    return OrvixDefaultAllocator<LowLevelAllocator>::Reallocate(p, size, alignment);
}

bool IphoneNewLabelAllocator::Contains(const void* p)
{
    // The qualified base call avoids recursion into this override; both tests must agree before a
    // pointer counts as owned.
    return p != nullptr && OrvixDefaultAllocatorDetail::IsBlockStart(p) &&
           OrvixDefaultAllocator<LowLevelAllocator>::Contains(p);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* p)
{
    // Only ever read the header of a block recorded as ours.
    return Contains(p) ? OrvixDefaultAllocator<LowLevelAllocator>::GetPtrSize(p) : 0;
}
