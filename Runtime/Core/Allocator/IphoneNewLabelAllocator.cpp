#include "Runtime/Core/Allocator/IphoneNewLabelAllocator.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// The system heap's own alignment on this host; larger ones take posix_memalign.
const size_t kSystemAlignment = 16;

inline bool IsAligned(const void* p, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}

void* SystemAllocate(size_t size, size_t alignment)
{
    if (alignment <= kSystemAlignment)
    {
        void* p = malloc(size);
        // The table needs granule-aligned starts; never trust that blindly.
        if (p == nullptr || IsAligned(p, kSystemAlignment))
            return p;
        free(p);
        alignment = kSystemAlignment;
    }
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}
}

void* IphoneNewLabelAllocator::CallocNode(size_t count, size_t size) { return calloc(count, size); }
void IphoneNewLabelAllocator::FreeNode(void* p, size_t) { free(p); }

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name)
    : BaseAllocator(name), m_PointerTable(&CallocNode, &FreeNode)
{
}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator()
{
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
    void* p = SystemAllocate(size, alignment);
    if (p == nullptr)
        return nullptr;
    if (!m_PointerTable.Insert(p))
    {
        free(p);
        return nullptr;
    }
    return p;
}

bool IphoneNewLabelAllocator::TryDeallocate(void* p)
{
    if (p == nullptr || !IsAligned(p, kSystemAlignment) || !m_PointerTable.Remove(p))
        return false;
    free(p);
    return true;
}

void IphoneNewLabelAllocator::Deallocate(void* p)
{
    if (p == nullptr || TryDeallocate(p))
        return;
    char message[160];
    snprintf(message, sizeof(message), "%s: pointer %p was not allocated here or is already freed; it is not freed",
             GetName(), p);
    ErrorString(message);
}

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);
    if (!Contains(p))
        return nullptr;

    if (alignment <= kSystemAlignment && size != 0)
    {
        // Out of the table across realloc: it may free p, and a racing
        // Allocate that gets the address back must be able to record it.
        if (!m_PointerTable.Remove(p))
            return nullptr;
        void* q = LowLevelAllocator::Realloc(p, size);
        void* recorded = q != nullptr ? q : p; // a failed realloc leaves p as it was
        if (!IsAligned(recorded, kSystemAlignment) || !m_PointerTable.Insert(recorded))
        {
            ErrorString("Could not record a reallocated block: it will not be freed");
            return q;
        }
        return q;
    }

    // Aligned (or empty) requests: a fresh block, the kept bytes copied over.
    void* q = Allocate(size, alignment);
    if (q == nullptr)
        return nullptr;
    size_t oldSize = GetPtrSize(p);
    memcpy(q, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return q;
}

bool IphoneNewLabelAllocator::Contains(const void* p)
{
    return p != nullptr && IsAligned(p, kSystemAlignment) && m_PointerTable.Contains(p);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* p)
{
    // Only ever asked about blocks recorded as ours.
    if (!Contains(p))
        return 0;
    return malloc_usable_size(const_cast<void*>(p));
}
