#pragma once
// Definitions of OrvixDefaultAllocator; include only to instantiate it.
#include "Runtime/Core/Allocator/OrvixDefaultAllocator.h"
#include <cstdint>
#include <cstdio>
#include <cstring>
#include "Runtime/Core/Allocator/AllocationHeader.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace OrvixDefaultAllocatorDetail
{
inline size_t RaiseAlignment(size_t alignment) { return alignment < 16 ? 16 : alignment; }

// Every user pointer is 16-byte aligned; anything else is not a block start.
inline bool IsBlockStart(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }

inline void ReportForeignPointer(const char* allocatorName, const void* p)
{
    char message[160];
    snprintf(message, sizeof(message), "%s: pointer %p was not allocated here or is already freed; it is not freed",
             allocatorName, p);
    ErrorString(message);
}
}

template<class LLAlloc>
OrvixDefaultAllocator<LLAlloc>::OrvixDefaultAllocator(const char* name)
    : BaseAllocator(name), m_PointerTable(&LLAlloc::Calloc, &LLAlloc::Free)
{
}

template<class LLAlloc>
OrvixDefaultAllocator<LLAlloc>::~OrvixDefaultAllocator()
{
}

template<class LLAlloc>
void* OrvixDefaultAllocator<LLAlloc>::Allocate(size_t size, size_t alignment)
{
    alignment = OrvixDefaultAllocatorDetail::RaiseAlignment(alignment);
    if (!AllocationHeader::SizeFits(size, alignment))
        return nullptr;
    size_t rawSize = AllocationHeader::RawSize(size, alignment);
    void* raw = LLAlloc::Malloc(rawSize);
    if (raw == nullptr)
        return nullptr;
    void* user = AllocationHeader::Write(raw, size, alignment);

    m_Mutex.Lock();
    if (!m_PointerTable.Insert(user, &m_BookKeepingMemoryUsage))
    {
        m_Mutex.Unlock();
        LLAlloc::Free(raw, rawSize);
        return nullptr;
    }
    RegisterAllocationData(size, kBlockOverhead);
    m_Mutex.Unlock();
    return user;
}

template<class LLAlloc>
void* OrvixDefaultAllocator<LLAlloc>::Unregister(void* p, size_t& rawSize)
{
    if (!OrvixDefaultAllocatorDetail::IsBlockStart(p))
        return nullptr;
    MutexAutoLock lock(m_Mutex);
    if (!m_PointerTable.Remove(p, &m_BookKeepingMemoryUsage))
        return nullptr;
    size_t size = AllocationHeader::GetSize(p);
    RegisterDeallocationData(size, kBlockOverhead);
    void* raw = AllocationHeader::GetRaw(p);
    rawSize = static_cast<char*>(p) - static_cast<char*>(raw) + size;
    return raw;
}

template<class LLAlloc>
void OrvixDefaultAllocator<LLAlloc>::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    size_t rawSize = 0;
    void* raw = Unregister(p, rawSize);
    if (raw == nullptr)
    {
        OrvixDefaultAllocatorDetail::ReportForeignPointer(GetName(), p);
        return;
    }
    LLAlloc::Free(raw, rawSize);
}

template<class LLAlloc>
bool OrvixDefaultAllocator<LLAlloc>::TryDeallocate(void* p)
{
    // Ownership test and removal under one lock, so two racing frees of the
    // same pointer cannot both release it.
    size_t rawSize = 0;
    void* raw = Unregister(p, rawSize);
    if (raw == nullptr)
        return false;
    LLAlloc::Free(raw, rawSize);
    return true;
}

template<class LLAlloc>
void* OrvixDefaultAllocator<LLAlloc>::Reallocate(void* p, size_t size, size_t alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);
    alignment = OrvixDefaultAllocatorDetail::RaiseAlignment(alignment);
    if (!AllocationHeader::SizeFits(size, alignment))
        return nullptr;

    // The lock is held across the system realloc: once it frees the old raw
    // block another request of this allocator could get the same address and
    // record it before the old pointer is taken out of the table.
    MutexAutoLock lock(m_Mutex);
    if (!OrvixDefaultAllocatorDetail::IsBlockStart(p) || !m_PointerTable.Contains(p))
        return nullptr;

    size_t oldSize = AllocationHeader::GetSize(p);
    size_t oldGap = AllocationHeader::GetGap(p);
    void* oldRaw = AllocationHeader::GetRaw(p);
    size_t kept = oldSize < size ? oldSize : size;
    // The kept bytes still sit at the old gap until moved; with a smaller new
    // alignment they may lie beyond the new raw size, so ask for that much.
    size_t rawSize = AllocationHeader::RawSize(size, alignment);
    size_t keptEnd = oldGap + AllocationHeader::kHeaderSize + kept;
    if (rawSize < keptEnd)
        rawSize = keptEnd;

    void* newRaw = LLAlloc::Realloc(oldRaw, rawSize);
    if (newRaw == nullptr)
        return nullptr; // the old block is untouched and still recorded

    size_t newGap = AllocationHeader::ComputeGap(newRaw, alignment);
    char* base = static_cast<char*>(newRaw) + AllocationHeader::kHeaderSize;
    if (newGap != oldGap)
        memmove(base + newGap, base + oldGap, kept);
    void* user = AllocationHeader::Write(newRaw, size, alignment);

    if (user != p)
    {
        // Insert first: when both share a leaf the leaf is not freed and rebuilt.
        bool recorded = m_PointerTable.Insert(user, &m_BookKeepingMemoryUsage);
        m_PointerTable.Remove(p, &m_BookKeepingMemoryUsage);
        if (!recorded)
        {
            // The data moved but cannot be recorded: hand it out untracked
            // rather than lose it; freeing it later is reported, not done.
            RegisterDeallocationData(oldSize, kBlockOverhead);
            ErrorString("Could not record a reallocated block: it will not be freed");
            return user;
        }
    }
    m_TotalRequestedBytes = m_TotalRequestedBytes - oldSize + size;
    m_TotalReservedBytes = m_TotalReservedBytes - oldSize + size;
    UpdatePeak();
    return user;
}

template<class LLAlloc>
bool OrvixDefaultAllocator<LLAlloc>::Contains(const void* p)
{
    MutexAutoLock lock(m_Mutex);
    return m_PointerTable.Contains(p);
}

template<class LLAlloc>
size_t OrvixDefaultAllocator<LLAlloc>::GetPtrSize(const void* p)
{
    return AllocationHeader::GetSize(p);
}
