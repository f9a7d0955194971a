/*
 * Supplies what allocators share: an identifier from a process-wide counter, plain usage counters
 * that derived classes update, and default ways to free or move a block built on their virtual
 * Allocate, Deallocate and Contains.
 */
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include <atomic>
#include <cstring>

namespace
{
// Constant-initialised: allocators are built before any static constructor runs.
std::atomic<int> s_NextAllocatorIdentifier(1);
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name)
    , m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1))
    , m_NumAllocations(0)
    , m_TotalRequestedBytes(0)
    , m_TotalReservedBytes(0)
    , m_PeakRequestedBytes(0)
    , m_BookKeepingMemoryUsage(0)
{
}

BaseAllocator::~BaseAllocator()
{
}

bool BaseAllocator::TryDeallocate(void* p)
{
    if (!Contains(p))
        return false;
    Deallocate(p);
    return true;
}

void BaseAllocator::RegisterAllocationData(size_t requestedSize, size_t overhead)
{
    m_TotalRequestedBytes += requestedSize;
    m_BookKeepingMemoryUsage += overhead;
    m_TotalReservedBytes += requestedSize + overhead;
    ++m_NumAllocations;
    UpdatePeak();
}

// Needs the same two values that were registered for the block, or the unsigned totals drift and
// can wrap. The peak is left as it is.
void BaseAllocator::RegisterDeallocationData(size_t requestedSize, size_t overhead)
{
    m_TotalRequestedBytes -= requestedSize;
    m_BookKeepingMemoryUsage -= overhead;
    m_TotalReservedBytes -= requestedSize + overhead;
    --m_NumAllocations;
}

void* BaseAllocator::MoveToNewBlock(void* p, size_t oldSize, size_t size, size_t alignment)
{
    // Allocating first keeps p intact on failure. Shrinking from 100 to 40 bytes copies 40;
    // growing from 40 to 100 also copies 40.
    void* q = Allocate(size, alignment);
    if (q == nullptr)
        return nullptr;
    memcpy(q, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return q;
}
