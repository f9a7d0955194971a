#include "Runtime/Core/Allocator/StackAllocator.h"

#include <cstring>
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

namespace
{
const size_t kGrowthDoublingLimit = 1048576;
const size_t kGrowthStep = 1048576;

inline size_t RoundUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

inline char* AlignPointer(char* p, size_t alignment)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return p + (RoundUp(a, alignment) - a);
}

inline size_t RaiseAlignment(size_t alignment) { return RoundUp(alignment < 16 ? 16 : alignment, 16); }
}

StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name)
    , m_Block(nullptr)
    , m_BlockSize(0)
    , m_FreeStart(nullptr)
    , m_HeaderLimit(0)
    , m_LastAlloc(nullptr)
    , m_OverflowBytes(0)
    , m_OverflowPeak(0)
{
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(blockSize));
    SetBlock(block, block != nullptr ? blockSize : 0);
}

void StackAllocator::SetBlock(char* block, size_t size)
{
    m_Block = block;
    m_BlockSize = size;
    m_TotalReservedBytes = size;
    const uintptr_t alignedEnd = reinterpret_cast<uintptr_t>(block) + (size & ~size_t(15));
    m_HeaderLimit.store(block != nullptr && size >= sizeof(Header) ? alignedEnd - sizeof(Header) : 0, std::memory_order_relaxed);
    m_FreeStart = ComputeFreeStart();
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_Block, m_BlockSize);
}

bool StackAllocator::InBlock(const void* p) const
{
    const char* c = static_cast<const char*>(p);
    return c >= m_Block && c < m_Block + m_BlockSize;
}

size_t StackAllocator::SizeOf(const void* p)
{
    return HeaderOf(p)->sizeAndFreed >> kSizeShift;
}

char* StackAllocator::TopEnd() const
{
    return m_LastAlloc != nullptr ? m_LastAlloc + SizeOf(m_LastAlloc) : m_Block;
}

char* StackAllocator::ComputeFreeStart() const
{
    return AlignPointer(TopEnd(), 16);
}

void* StackAllocator::PushAllocation(char* user, size_t size)
{
    Header* header = HeaderOf(user);
    header->previous = m_LastAlloc;
    header->sizeAndFreed = (size << kSizeShift) | (reinterpret_cast<char*>(header) != m_FreeStart ? kRaised : 0);
    m_LastAlloc = user;
    m_FreeStart = AlignPointer(user + size, 16);
    m_TotalRequestedBytes += size;
    ++m_NumAllocations;
    UpdatePeak();
    return user;
}

BaseAllocator* StackAllocator::OverflowAllocator() const
{
    return GetHeapManager().GetAllocator(kMemTempJobAlloc);
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    alignment = RaiseAlignment(alignment);
    size_t headerArea = RoundUp(sizeof(Header), alignment);
    char* start = AlignPointer(TopEnd(), alignment);
    char* end = m_Block + m_BlockSize;
    if (alignment == 16)
    {
        if (void* p = TryAllocateInBlock(size))
            return p;
    }
    else if (start >= m_Block && start < end && size <= m_BlockSize &&
             static_cast<size_t>(end - start) >= RoundUp(size + headerArea, alignment))
    {
        return PushAllocation(start + headerArea, size);
    }

    BaseAllocator* overflow = OverflowAllocator();
    void* p = overflow->Allocate(size, alignment);
    if (p != nullptr)
    {
        m_OverflowBytes += overflow->GetPtrSize(p);
        if (m_OverflowBytes > m_OverflowPeak)
            m_OverflowPeak = m_OverflowBytes;
    }
    return p;
}

bool StackAllocator::TryDeallocate(void* p)
{
    if (p == nullptr)
        return true;
    if (!InBlock(p))
    {
        BaseAllocator* overflow = OverflowAllocator();
        if (!overflow->Contains(p))
            return false;
        uint64_t size = overflow->GetPtrSize(p);
        m_OverflowBytes = size < m_OverflowBytes ? m_OverflowBytes - size : 0;
        overflow->Deallocate(p);
        return true;
    }

    Header* header = HeaderOf(p);
    if ((header->sizeAndFreed & 1) != 0)
    {
        ErrorString("Temporary allocation freed twice");
        return true;
    }
    m_TotalRequestedBytes -= header->sizeAndFreed >> kSizeShift;
    --m_NumAllocations;
    header->sizeAndFreed |= 1;
    if (p == m_LastAlloc)
        PopFreedBlocks();
    return true;
}

void StackAllocator::Deallocate(void* p)
{
    if (!TryDeallocate(p))
        ErrorString("Temporary allocation freed on a thread that does not own it; it is not freed");
}

void* StackAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);
    alignment = RaiseAlignment(alignment);

    if (!InBlock(p))
    {
        BaseAllocator* overflow = OverflowAllocator();
        if (!overflow->Contains(p))
            return nullptr;
        uint64_t oldSize = overflow->GetPtrSize(p);
        void* q = overflow->Reallocate(p, size, alignment);
        if (q == nullptr)
            return nullptr;
        uint64_t newSize = overflow->GetPtrSize(q);
        m_OverflowBytes = m_OverflowBytes + newSize > oldSize ? m_OverflowBytes + newSize - oldSize : 0;
        if (m_OverflowBytes > m_OverflowPeak)
            m_OverflowPeak = m_OverflowBytes;
        return q;
    }

    size_t oldSize = SizeOf(p);
    char* end = m_Block + m_BlockSize;
    char* freeStart = AlignPointer(TopEnd(), alignment);
    size_t freeBytes = freeStart < end ? static_cast<size_t>(end - freeStart) : 0;
    bool aligned = reinterpret_cast<uintptr_t>(p) % alignment == 0;
    if ((p == m_LastAlloc || oldSize >= size) && aligned && size < freeBytes + oldSize)
    {
        Header* header = HeaderOf(p);
        header->sizeAndFreed = (size << kSizeShift) | (header->sizeAndFreed & (kRaised | 1));
        m_TotalRequestedBytes = m_TotalRequestedBytes - oldSize + size;
        UpdatePeak();
        if (p == m_LastAlloc)
        {
            m_FreeStart = ComputeFreeStart();
        }
        else if (size < oldSize)
        {
            // The block above no longer starts where this one's room begins.
            for (char* above = m_LastAlloc; above != nullptr; above = HeaderOf(above)->previous)
            {
                if (HeaderOf(above)->previous == p)
                {
                    HeaderOf(above)->sizeAndFreed |= kRaised;
                    break;
                }
            }
        }
        return p;
    }

    void* q = Allocate(size, alignment);
    if (q == nullptr)
        return nullptr;
    memcpy(q, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return q;
}

bool StackAllocator::Contains(const void* p)
{
    if (p != nullptr && p == m_LastAlloc)
        return true;
    if (m_LastAlloc != nullptr && InBlock(p))
        return true;
    return OverflowAllocator()->Contains(p);
}

size_t StackAllocator::GetPtrSize(const void* p)
{
    return InBlock(p) ? SizeOf(p) : OverflowAllocator()->GetPtrSize(p);
}

size_t StackAllocator::ComputeGrownBlockSize(size_t blockSize, uint64_t overflowPeak)
{
    uint64_t target = overflowPeak + blockSize;
    uint64_t size = 1;
    while (size < target)
        size = size < kGrowthDoublingLimit ? size * 2 : size + kGrowthStep;
    return static_cast<size_t>(size);
}

void StackAllocator::FrameMaintenance(bool)
{
    if (m_LastAlloc != nullptr || m_OverflowBytes != 0 || m_OverflowPeak == 0)
        return;
    size_t newSize = ComputeGrownBlockSize(m_BlockSize, m_OverflowPeak);
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(newSize));
    if (block == nullptr)
        return; // keep the old block; try again next frame
    LowLevelAllocator::Free(m_Block, m_BlockSize);
    SetBlock(block, newSize);
    m_OverflowBytes = 0;
    m_OverflowPeak = 0;
}

bool StackAllocator::SetBlockSize(size_t size)
{
    if (m_LastAlloc != nullptr)
    {
        ErrorString("The temporary allocator's size can only change while it holds no allocation");
        return false;
    }
    if (size == 0)
        return false;
    char* block = static_cast<char*>(LowLevelAllocator::Realloc(m_Block, size));
    if (block == nullptr)
        return false;
    SetBlock(block, size);
    return true;
}
