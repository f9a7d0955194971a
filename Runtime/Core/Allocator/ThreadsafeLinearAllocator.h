#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include "Runtime/Core/Allocator/AllocatorThreadSlot.h"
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
// (full, or at thread cleanup). A full chunk whose allocations were all
// freed on its own thread starts over instead, while its block is current.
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
    [[nodiscard]] bool  TryDeallocate(void* p) override;
    // Inside a block, or the start of a live overflow allocation.
    bool  Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;
    // Gives up the calling thread's chunk.
    void  ThreadCleanup() override;

    // The common cases, inline for the memory manager's entry points: a
    // 16-byte aligned request (size at least 1) that fits the calling
    // thread's held chunk, and freeing a live block of that chunk. They do
    // exactly what Allocate and Deallocate do there; anything else answers
    // null or false and takes the full path.
    void* TryAllocateInChunk(size_t size);
    [[nodiscard]] bool  TryFreeInChunk(void* p);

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
    [[nodiscard]] bool ReplaceChunk(ThreadChunk& chunk);
    // Bumps a held chunk by `need` bytes when they fit; null otherwise.
    static char* TakeFromChunk(ThreadChunk& chunk, size_t need, int& blockIndex)
    {
        char* cursor = chunk.cursor.load(std::memory_order_relaxed);
        blockIndex = chunk.block.load(std::memory_order_relaxed);
        if (__builtin_expect(blockIndex < 0 || need > static_cast<size_t>(chunk.end.load(std::memory_order_relaxed) - cursor), 0))
            return nullptr;
        chunk.cursor.store(cursor + need, std::memory_order_relaxed);
        chunk.live.store(chunk.live.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return cursor;
    }
    bool TakeChunk(ThreadChunk& chunk);
    // The calling thread's held chunk when p lies in its used part, else null.
    ThreadChunk* OwnChunkHolding(const void* p)
    {
        const int slot = m_Chunks != nullptr ? GetAllocatorThreadSlot() : -1;
        if (slot < 0)
            return nullptr;
        ThreadChunk& chunk = m_Chunks[slot];
        const char* c = static_cast<const char*>(p);
        if (chunk.block.load(std::memory_order_relaxed) < 0 || c < chunk.start.load(std::memory_order_relaxed) ||
            c >= chunk.cursor.load(std::memory_order_relaxed))
            return nullptr;
        return &chunk;
    }
    // The location word of a block allocation (not an overflow one).
    static uint32_t BlockLocation(const char* user, const char* raw, int blockIndex)
    {
        return static_cast<uint32_t>((user - raw) << 9) | (static_cast<uint32_t>(blockIndex & 0xFF) << 1);
    }
    // The header is read word by word, as it was written: one wider load over
    // several just-stored words waits for the stores to retire (a free soon
    // after its allocation paid that on every call).
    static uint32_t ReadWord(const void* user, size_t back)
    {
        uint32_t word;
        memcpy(&word, static_cast<const char*>(user) - back, sizeof(word));
        return word;
    }
    static void WriteHeader(char* user, uint32_t size, uint32_t location, uint32_t marker)
    {
        const LinearHeader header = { size, location, marker };
        memcpy(user - kHeaderSize, &header, sizeof(header));
    }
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
    ThreadChunk* m_Chunks;                  // one per allocator thread slot; null: no chunks
    void* m_ChunkMemory;
};

inline void* ThreadsafeLinearAllocator::TryAllocateInChunk(size_t size)
{
    if (size > kMaxChunkSize)
        return nullptr;
    const size_t need = size + 16 + kHeaderSize - 1;
    const int slot = m_Chunks != nullptr ? GetAllocatorThreadSlot() : -1;
    if (slot < 0)
        return nullptr;
    int blockIndex = 0;
    char* cursor = TakeFromChunk(m_Chunks[slot], need, blockIndex);
    if (cursor == nullptr)
        return nullptr;
    char* user = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(cursor) + kHeaderSize + 15) & ~uintptr_t(15));
    WriteHeader(user, static_cast<uint32_t>(size), BlockLocation(user, cursor, blockIndex), kLiveMarker);
    return user;
}

inline bool ThreadsafeLinearAllocator::TryFreeInChunk(void* p)
{
    ThreadChunk* chunk = OwnChunkHolding(p);
    if (chunk == nullptr)
        return false;
    const uint32_t marker = ReadWord(p, 4);
    const uint32_t location = ReadWord(p, 8);
    // A damaged or freed header, or an overflow word, is the full path's to report.
    if (marker != kLiveMarker || (location & 1) != 0 ||
        static_cast<int>((location >> 1) & 0xFF) != chunk->block.load(std::memory_order_relaxed))
        return false;
    const uint32_t freed = kFreedMarker;
    memcpy(static_cast<char*>(p) - 4, &freed, sizeof(freed));
    chunk->live.store(chunk->live.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    return true;
}

static_assert(ThreadsafeLinearAllocator::kHeaderSize == 3 * sizeof(uint32_t), "linear header: three 32-bit words");
