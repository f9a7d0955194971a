#include "Platform/PhysicsKit/KitSlotPool.h"

#include "Platform/PhysicsKit/PxKitInternal.h"

namespace physx
{
namespace
{
const size_t kCacheLine = 64;

// Whole cache lines, an odd number of them: with an even stride the same
// field of every slot (the bodies of every manifold, say) would fall in
// only half of the cache's sets, or fewer.
size_t SlotStride(size_t size)
{
    const size_t lines = size == 0 ? 1 : (size + kCacheLine - 1) / kCacheLine;
    return (lines | 1) * kCacheLine;
}
}

KitSlotPool::KitSlotPool(size_t slotSize, size_t slotsPerChunk, const char* label)
    : mSlotSize(SlotStride(slotSize)),
      mSlotsPerChunk(slotsPerChunk == 0 ? 64 : (slotsPerChunk + 63) / 64 * 64), mLabel(label)
{
}

KitSlotPool::~KitSlotPool()
{
    for (const Chunk& chunk : mChunks)
        KitFree(chunk.block);
}

bool KitSlotPool::Grow()
{
    void* block = KitAllocate(mSlotSize * mSlotsPerChunk + kCacheLine, mLabel);
    if (block == nullptr)
        return false;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kCacheLine - 1) & ~uintptr_t(kCacheLine - 1);
    mChunks.push_back({block, reinterpret_cast<unsigned char*>(start)});
    mFree.insert(mFree.end(), mSlotsPerChunk / 64, ~uint64_t(0));
    return true;
}

void* KitSlotPool::Allocate()
{
    for (;;)
    {
        for (size_t word = mFirstCandidate; word < mFree.size(); ++word)
        {
            const uint64_t bits = mFree[word];
            if (bits == 0)
                continue;
            mFirstCandidate = word;
            mFree[word] = bits & (bits - 1);
            const size_t slot = word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
            ++mUsed;
            return mChunks[slot / mSlotsPerChunk].slots + (slot % mSlotsPerChunk) * mSlotSize;
        }
        mFirstCandidate = mFree.size();
        if (!Grow())
            return nullptr;
    }
}

int KitSlotPool::ChunkOf(const void* block) const
{
    const unsigned char* p = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < mChunks.size(); ++i)
    {
        const unsigned char* slots = mChunks[i].slots;
        if (p >= slots && p < slots + mSlotSize * mSlotsPerChunk)
            return static_cast<int>(i);
    }
    return -1;
}

bool KitSlotPool::Free(void* block)
{
    const int chunk = ChunkOf(block);
    if (chunk < 0)
        return false;
    const size_t offset = static_cast<size_t>(static_cast<unsigned char*>(block) - mChunks[static_cast<size_t>(chunk)].slots);
    const size_t slot = static_cast<size_t>(chunk) * mSlotsPerChunk + offset / mSlotSize;
    const uint64_t bit = uint64_t(1) << (slot % 64);
    // Ours either way: not the start of a slot, or a slot already free,
    // leaves the pool as it is.
    if (offset % mSlotSize != 0 || (mFree[slot / 64] & bit) != 0)
        return true;
    mFree[slot / 64] |= bit;
    if (slot / 64 < mFirstCandidate)
        mFirstCandidate = slot / 64;
    --mUsed;
    return true;
}
}
