#pragma once
#include <atomic>
#include <cstdint>
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

// Linear allocation for memory that lives as long as a job and may be freed
// on any thread. Requests bump the current block with one atomic add; a block
// becomes reusable once its last allocation is freed, and is recycled only
// when the current block is full (or there is none). What does not fit any
// block goes to label TempOverflow. The mutex is taken only to change the
// current block.
//
// Each allocation carries a 12-byte header just before the user pointer:
// the requested size, the location word ((user - raw start) << 9 | block
// index << 1 | 1 for an overflow allocation) and a marker, 0xCACEF00D while
// live and 0xCDCDCDCD once freed. A block whose marker is not the live one is
// reported and never trusted.
class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    ThreadsafeLinearAllocator(size_t blockSize, int maxBlocks, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    // Keeps the block when it is large enough and aligned; null for a pointer it does not own.
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void  Deallocate(void* p) override;
    // False (nothing freed) for a pointer it does not own.
    bool  TryDeallocate(void* p) override;
    // Inside a block, or the start of a live overflow allocation.
    bool  Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;

    // Used bytes of the blocks with live allocations; blocks created times block size.
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;

    int GetNumberOfBlocks() const { return m_NumBlocks.load(); }
    int GetNumberOfOverflowAllocations() const { return m_OverflowAllocations.load(); }

    static constexpr uint32_t kLiveMarker = 0xCACEF00Du;
    static constexpr uint32_t kFreedMarker = 0xCDCDCDCDu;
    static constexpr size_t kHeaderSize = 12;
    static constexpr int kMaxBlockCount = 256; // the location word keeps 8 bits of block index

    struct Block
    {
        char* base;
        std::atomic<size_t> usedBytes;
        std::atomic<int> liveAllocations;
    };

private:
    struct LinearHeader
    {
        uint32_t size;
        uint32_t location;
        uint32_t marker;
    };

    // Under m_Mutex.
    bool SwitchToNewBlock();
    bool InAnyBlock(const void* p) const;
    bool IsOverflowAllocation(const void* p) const;
    static LinearHeader ReadHeader(const void* p);

    Block* m_Blocks;                        // one record per possible block
    std::atomic<int> m_CurrentBlock;        // -1: none, requests overflow
    std::atomic<int> m_NumBlocks;
    std::atomic<int> m_OverflowAllocations; // live
    size_t m_BlockSize;
    int m_MaxBlocks;
    Mutex m_Mutex;
    std::atomic<size_t> m_MaxOverflowAlignment; // bounds the ownership probe of overflow blocks
};

static_assert(ThreadsafeLinearAllocator::kHeaderSize == 3 * sizeof(uint32_t), "linear header: three 32-bit words");
