#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace physx
{
// Blocks of one size, always the free one at the lowest place first (in
// the order the pool's chunks were made, then by address inside a chunk).
// A plain free list hands back the last freed block, so after pairs come
// and go the live blocks of a step end up strewn in whatever order they
// were freed; taken lowest first they stay packed together, and blocks
// made one after another sit side by side. Slots start on a cache line and
// span an odd number of lines.
class KitSlotPool
{
public:
    // slotsPerChunk is rounded up to a multiple of 64.
    KitSlotPool(size_t slotSize, size_t slotsPerChunk, const char* label);
    ~KitSlotPool();
    KitSlotPool(const KitSlotPool&) = delete;
    KitSlotPool& operator=(const KitSlotPool&) = delete;

    size_t SlotSize() const { return mSlotSize; }
    // Null when a new chunk is needed and cannot be had.
    void* Allocate();
    // False for a block outside the pool's chunks; a block inside that is
    // not a slot in use is left alone.
    bool Free(void* block);
    bool Owns(const void* block) const { return ChunkOf(block) >= 0; }
    size_t UsedCount() const { return mUsed; }

private:
    struct Chunk
    {
        void* block;          // as allocated
        unsigned char* slots; // the first slot, on a cache line
    };
    int ChunkOf(const void* block) const;
    bool Grow();

    size_t mSlotSize;
    size_t mSlotsPerChunk;
    const char* mLabel;
    std::vector<Chunk> mChunks;
    // One bit per slot, set while free; words before mFirstCandidate have no
    // free slot.
    std::vector<uint64_t> mFree;
    size_t mFirstCandidate = 0;
    size_t mUsed = 0;
};
}
