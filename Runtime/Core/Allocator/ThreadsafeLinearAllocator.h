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
// A thread with an allocator slot bumps a chunk of its own instead, carved
// from the current block with one atomic add: its small requests, and its
// frees of them, touch no shared counter. A held chunk adds kChunkBias to
// its block's live count, so the block is not reused under it; the chunk's
// own count is settled into the block when the thread gives the chunk up
// (full, or at thread cleanup).
//
// Each allocation carries a 12-byte header just before the user pointer:
// the requested size, the location word ((user - raw start) << 9 | block
// index << 1 | 1 for an overflow allocation) and a marker, 0xCACEF00D while
// live and 0xCDCDCDCD once freed. A block whose marker is not the live one is
// reported and never trusted.
class ThreadsafeLinearAllocator final : public BaseAllocator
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
    // Gives up the calling thread's chunk.
    void  ThreadCleanup() override;

    // Used bytes of the blocks with live allocations; blocks created times block size.
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;

    int GetNumberOfBlocks() const { return m_NumBlocks.load(); }
    int GetNumberOfOverflowAllocations() const { return m_OverflowAllocations.load(); }

    static constexpr uint32_t kLiveMarker = 0xCACEF00Du;
    static constexpr uint32_t kFreedMarker = 0xCDCDCDCDu;
    static constexpr size_t kHeaderSize = 12;
    static constexpr int kMaxBlockCount = 256; // the location word keeps 8 bits of block index
    static constexpr int kChunkBias = 1 << 24;   // above any chunk's allocation count
    static constexpr size_t kMaxChunkSize = 16384;

    struct Block
    {
        char* base;
        std::atomic<size_t> usedBytes;
        std::atomic<int> liveAllocations;   // kChunkBias more per chunk held in it
        std::atomic<size_t> abandonedBytes; // unused ends of chunks given up
    };

    // One slot's chunk. Only the slot's thread writes it; statistics read it.
    struct alignas(64) ThreadChunk
    {
        std::atomic<int> block; // -1: none
        std::atomic<int> live;  // allocations from it not freed through it
        std::atomic<char*> start;
        std::atomic<char*> cursor;
        std::atomic<char*> end;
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
    // Bumps the calling thread's chunk (taking a new one when it is full);
    // null without a slot or a block to carve from.
    char* AllocateFromChunk(size_t need, int& blockIndex);
    bool ReplaceChunk(ThreadChunk& chunk);
    bool TakeChunk(ThreadChunk& chunk);
    // The calling thread's held chunk when p lies in its used part, else null.
    ThreadChunk* OwnChunkHolding(const void* p);
    void GiveUpChunk(ThreadChunk& chunk);
    // Frees a block allocation or an overflow one; ownChunk is the calling
    // thread's chunk when p lies in it.
    void Release(void* p, ThreadChunk* ownChunk);
    // A block's live count fell to zero while every request overflows.
    void BlockEmptied();

    Block* m_Blocks;                        // one record per possible block
    std::atomic<int> m_CurrentBlock;        // -1: none, requests overflow
    std::atomic<int> m_NumBlocks;
    std::atomic<int> m_OverflowAllocations; // live
    size_t m_BlockSize;
    int m_MaxBlocks;
    Mutex m_Mutex;
    std::atomic<size_t> m_MaxOverflowAlignment; // bounds the ownership probe of overflow blocks
    size_t m_ChunkSize;                     // 0: no chunks
    ThreadChunk* m_Chunks;                  // one per allocator thread slot
    void* m_ChunkMemory;
};

static_assert(ThreadsafeLinearAllocator::kHeaderSize == 3 * sizeof(uint32_t), "linear header: three 32-bit words");
