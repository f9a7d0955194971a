// Two-level segregated-fit heap (Masmano et al.): free blocks are kept in lists
// indexed by (first level = power of two, second level = one of 32 linear steps
// inside it); two bitmaps find the smallest non-empty list at or above a class in
// constant time. Physical neighbours are coalesced on free through boundary tags.
#include "Platform/TLSF/tlsf.h"
#include "Platform/Log/PlatformLog.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
// Size classes. Below kSmallBlockSize one row of 8-byte steps stands for the
// first level; from there on every power of two is split in 32 equal steps, so
// the step of a size is 2^(floor(log2(size)) - 5), the granularity the pooled
// allocator above rounds its requests to.
const unsigned kAlignSizeLog2 = 3;
const size_t   kAlignSize = size_t(1) << kAlignSizeLog2;                 // 8: every block and size
const unsigned kSLIndexCountLog2 = 5;
const unsigned kSLIndexCount = 1u << kSLIndexCountLog2;                  // 32
const unsigned kFLIndexShift = kSLIndexCountLog2 + kAlignSizeLog2;       // 8
const unsigned kFLIndexMax = 32;                                         // blocks stay below 4 GiB
const unsigned kFLIndexCount = kFLIndexMax - kFLIndexShift + 1;          // 25
const size_t   kSmallBlockSize = size_t(1) << kFLIndexShift;             // 256
const size_t   kBlockSizeLimit = size_t(1) << kFLIndexMax;               // exclusive upper bound

static_assert(kSLIndexCount <= 32, "a second-level bitmap is 32 bits");
static_assert(kFLIndexCount <= 32, "the first-level bitmap is 32 bits");

const size_t kBlockFree = 1;     // this block is free
const size_t kPrevFree = 2;      // the physically previous block is free
const size_t kFlagMask = kAlignSize - 1;

// A block is its size word followed by its payload. The word before the size,
// prevPhys, belongs to the previous block's payload: it is written only while
// that block is free, so a used block costs 8 bytes of overhead. The free-list
// links overlap the payload of a free block.
struct BlockHeader
{
    BlockHeader* prevPhys;  // valid only while kPrevFree is set
    size_t sizeAndFlags;    // payload bytes (multiple of 8) | kBlockFree | kPrevFree
    BlockHeader* nextFree;  // free blocks only
    BlockHeader* prevFree;  // free blocks only
};
static_assert(sizeof(BlockHeader) == 32, "64-bit block header layout");

const size_t kPayloadOffset = offsetof(BlockHeader, nextFree);            // 16
const size_t kBlockOverhead = sizeof(size_t);                             // 8 per used block
// A free block must hold both links and the next block's prevPhys.
const size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);  // 24
const size_t kBlockSizeMax = kBlockSizeLimit - kAlignSize;
// A block can be split when the rest still makes a minimum block.
const size_t kSplitMin = kBlockOverhead + kBlockSizeMin;                  // 32
// Pool framing: the first block's (unused) prevPhys and size, and the size word
// of the zero-sized used sentinel that ends the pool.
const size_t kPoolOverhead = kPayloadOffset + kBlockOverhead;             // 24

struct Control
{
    uint32_t flBitmap;                                  // bit fl: slBitmap[fl] != 0
    uint32_t slBitmap[kFLIndexCount];                   // bit sl: blocks[fl][sl] != null
    BlockHeader* blocks[kFLIndexCount][kSLIndexCount];  // free-list heads
    BlockHeader* firstBlock;                            // first physical block of the pool
    char* poolEnd;                                      // one past the sentinel's size word
};

const size_t kControlSize = (sizeof(Control) + kAlignSize - 1) & ~(kAlignSize - 1);
const size_t kPoolSizeMin = kControlSize + kPoolOverhead + kBlockSizeMin;
const size_t kPoolSizeMax = kControlSize + kPoolOverhead + kBlockSizeMax;

// ---- bits and sizes -------------------------------------------------------

inline unsigned FloorLog2(size_t x) { return 63u - unsigned(__builtin_clzll((unsigned long long)x)); }
inline unsigned LowestBit(uint32_t x) { return unsigned(__builtin_ctz(x)); }
inline size_t AlignUp(size_t x, size_t align) { return (x + align - 1) & ~(align - 1); }
inline bool IsPowerOfTwo(size_t x) { return x != 0 && (x & (x - 1)) == 0; }

// Class of a block size (rounding down: the list it is kept in).
inline void MappingInsert(size_t size, unsigned& fl, unsigned& sl)
{
    if (size < kSmallBlockSize)
    {
        fl = 0;
        sl = unsigned(size >> kAlignSizeLog2);
    }
    else
    {
        unsigned log2 = FloorLog2(size);
        sl = unsigned(size >> (log2 - kSLIndexCountLog2)) ^ kSLIndexCount;
        fl = log2 - (kFLIndexShift - 1);
    }
}

// Request size raised to a whole class step, so every block of its class fits
// it exactly; 0 when no block can be that large.
inline size_t RoundRequest(size_t size)
{
    if (size > kBlockSizeMax)
        return 0;
    size = AlignUp(size, kAlignSize);
    if (size < kBlockSizeMin)
        size = kBlockSizeMin;
    if (size >= kSmallBlockSize)
        size = AlignUp(size, size_t(1) << (FloorLog2(size) - kSLIndexCountLog2));
    return size > kBlockSizeMax ? 0 : size;
}

// ---- block access ---------------------------------------------------------

inline size_t BlockSize(const BlockHeader* b) { return b->sizeAndFlags & ~kFlagMask; }
inline void SetBlockSize(BlockHeader* b, size_t size) { b->sizeAndFlags = size | (b->sizeAndFlags & kFlagMask); }
inline bool IsFree(const BlockHeader* b) { return (b->sizeAndFlags & kBlockFree) != 0; }
inline bool IsPrevFree(const BlockHeader* b) { return (b->sizeAndFlags & kPrevFree) != 0; }
inline bool IsSentinel(const BlockHeader* b) { return BlockSize(b) == 0; }
inline char* Payload(BlockHeader* b) { return reinterpret_cast<char*>(b) + kPayloadOffset; }
inline BlockHeader* FromPayload(void* p) { return reinterpret_cast<BlockHeader*>(static_cast<char*>(p) - kPayloadOffset); }
inline BlockHeader* NextPhys(BlockHeader* b)
{
    return reinterpret_cast<BlockHeader*>(Payload(b) + BlockSize(b) - sizeof(BlockHeader*));
}

inline void MarkFree(BlockHeader* b)
{
    BlockHeader* next = NextPhys(b);
    next->prevPhys = b;
    next->sizeAndFlags |= kPrevFree;
    b->sizeAndFlags |= kBlockFree;
}

inline void MarkUsed(BlockHeader* b)
{
    NextPhys(b)->sizeAndFlags &= ~kPrevFree;
    b->sizeAndFlags &= ~kBlockFree;
}

// ---- free lists -----------------------------------------------------------

void InsertFree(Control* c, BlockHeader* b)
{
    unsigned fl, sl;
    MappingInsert(BlockSize(b), fl, sl);
    BlockHeader* head = c->blocks[fl][sl];
    b->nextFree = head;
    b->prevFree = nullptr;
    if (head)
        head->prevFree = b;
    c->blocks[fl][sl] = b;
    c->slBitmap[fl] |= 1u << sl;
    c->flBitmap |= 1u << fl;
}

void RemoveFree(Control* c, BlockHeader* b)
{
    unsigned fl, sl;
    MappingInsert(BlockSize(b), fl, sl);
    BlockHeader* prev = b->prevFree;
    BlockHeader* next = b->nextFree;
    if (next)
        next->prevFree = prev;
    if (prev)
        prev->nextFree = next;
    else
    {
        c->blocks[fl][sl] = next;
        if (!next)
        {
            c->slBitmap[fl] &= ~(1u << sl);
            if (c->slBitmap[fl] == 0)
                c->flBitmap &= ~(1u << fl);
        }
    }
}

// Takes a free block of at least `size` (a class boundary) off its list, or null.
BlockHeader* LocateFree(Control* c, size_t size)
{
    unsigned fl, sl;
    MappingInsert(size, fl, sl);
    uint32_t slMap = c->slBitmap[fl] & (~0u << sl);
    if (!slMap)
    {
        static_assert(kFLIndexCount < 32, "fl + 1 must stay a valid shift");
        uint32_t flMap = c->flBitmap & (~0u << (fl + 1));
        if (!flMap)
            return nullptr;
        fl = LowestBit(flMap);
        slMap = c->slBitmap[fl];
    }
    sl = LowestBit(slMap);
    BlockHeader* b = c->blocks[fl][sl];
    RemoveFree(c, b);
    return b;
}

// Cuts `b` down to `size` bytes and returns the rest as a new free block (not on
// a list yet). Only a free `b` may own the rest's prevPhys word: for a used one
// that word is still the caller's data.
BlockHeader* SplitOff(BlockHeader* b, size_t size)
{
    BlockHeader* rest = reinterpret_cast<BlockHeader*>(Payload(b) + size - sizeof(BlockHeader*));
    size_t restSize = BlockSize(b) - size - kBlockOverhead;
    SetBlockSize(b, size);
    rest->sizeAndFlags = restSize;
    if (IsFree(b))
    {
        rest->prevPhys = b;
        rest->sizeAndFlags |= kPrevFree;
    }
    MarkFree(rest);
    return rest;
}

// Absorbs the next physical block into `b` when it is free.
void MergeNext(Control* c, BlockHeader* b)
{
    BlockHeader* next = NextPhys(b);
    if (!IsFree(next))
        return;
    RemoveFree(c, next);
    SetBlockSize(b, BlockSize(b) + BlockSize(next) + kBlockOverhead);
    NextPhys(b)->prevPhys = b;
}

// Gives the trailing bytes beyond `size` of a used block back to the heap.
void TrimUsed(Control* c, BlockHeader* b, size_t size)
{
    if (BlockSize(b) < size + kSplitMin)
        return;
    BlockHeader* rest = SplitOff(b, size);
    MergeNext(c, rest);
    InsertFree(c, rest);
}

// Hands out a block taken off the free lists, trimmed to `size`.
void* UseBlock(Control* c, BlockHeader* b, size_t size)
{
    if (BlockSize(b) >= size + kSplitMin)
        InsertFree(c, SplitOff(b, size));
    MarkUsed(b);
    return Payload(b);
}

void* Allocate(Control* c, size_t size)
{
    size_t rounded = RoundRequest(size);
    if (!rounded)
        return nullptr;
    BlockHeader* b = LocateFree(c, rounded);
    return b ? UseBlock(c, b, rounded) : nullptr;
}

void* AllocateAligned(Control* c, size_t align, size_t size)
{
    if (align <= kAlignSize)
        return Allocate(c, size);
    size_t rounded = RoundRequest(size);
    if (!rounded || align > kBlockSizeMax)
        return nullptr;
    // A leading gap becomes a free block of its own, so it is either 0 or at
    // least kSplitMin; ask for room for the worst gap that can give.
    size_t wanted = RoundRequest(rounded + align + kSplitMin);
    if (!wanted)
        return nullptr;
    BlockHeader* b = LocateFree(c, wanted);
    if (!b)
        return nullptr;
    uintptr_t p = reinterpret_cast<uintptr_t>(Payload(b));
    size_t gap = AlignUp(p, align) - p;
    if (gap && gap < kSplitMin)
        gap = AlignUp(p + kSplitMin, align) - p;
    if (gap)
    {
        // b keeps the gap and stays free; the aligned block starts right after it.
        BlockHeader* aligned = reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(b) + gap);
        aligned->sizeAndFlags = (BlockSize(b) - gap) | kBlockFree | kPrevFree;
        aligned->prevPhys = b;
        SetBlockSize(b, gap - kBlockOverhead);
        NextPhys(aligned)->prevPhys = aligned;
        InsertFree(c, b);
        b = aligned;
    }
    return UseBlock(c, b, rounded);
}

// Grows (into a free next block) or shrinks a used block where it lies.
bool ResizeInPlace(Control* c, BlockHeader* b, size_t rounded)
{
    size_t current = BlockSize(b);
    if (rounded > current)
    {
        BlockHeader* next = NextPhys(b);
        if (!IsFree(next) || current + kBlockOverhead + BlockSize(next) < rounded)
            return false;
        RemoveFree(c, next);
        SetBlockSize(b, current + kBlockOverhead + BlockSize(next));
        NextPhys(b)->sizeAndFlags &= ~kPrevFree;
    }
    TrimUsed(c, b, rounded);
    return true;
}

void Free(Control* c, BlockHeader* b)
{
    MarkFree(b);
    if (IsPrevFree(b))
    {
        BlockHeader* prev = b->prevPhys;
        RemoveFree(c, prev);
        SetBlockSize(prev, BlockSize(prev) + kBlockOverhead + BlockSize(b));
        NextPhys(prev)->prevPhys = prev;
        b = prev;
    }
    MergeNext(c, b);
    InsertFree(c, b);
}

// A block freed twice must not be linked in again: that would corrupt every list
// it touches. (A pointer the heap never handed out cannot be told apart.)
bool IsLiveBlock(void* ptr)
{
    if (!IsFree(FromPayload(ptr)))
        return true;
    PlatformErrorString("TLSF: block passed to free or realloc is already free");
    return false;
}

void* Reallocate(Control* c, void* ptr, size_t align, size_t size)
{
    if (!ptr)
        return AllocateAligned(c, align, size);
    if (size == 0)
    {
        tlsf_free(c, ptr);
        return nullptr;
    }
    BlockHeader* b = FromPayload(ptr);
    if (!IsLiveBlock(ptr))
        return nullptr;
    size_t rounded = RoundRequest(size);
    if (!rounded)
        return nullptr;
    if ((reinterpret_cast<uintptr_t>(ptr) & (align - 1)) == 0 && ResizeInPlace(c, b, rounded))
        return ptr;
    void* moved = AllocateAligned(c, align, size);
    if (!moved)
        return nullptr;
    size_t current = BlockSize(b);
    memcpy(moved, ptr, current < size ? current : size);
    Free(c, b);
    return moved;
}

bool CheckAlignment(size_t align)
{
    if (IsPowerOfTwo(align))
        return true;
    PlatformErrorString("TLSF: alignment must be a power of two");
    return false;
}
} // namespace

size_t tlsf_pool_size_min() { return kPoolSizeMin; }
size_t tlsf_pool_size_max() { return kPoolSizeMax; }

tlsf_t tlsf_create(void* mem, size_t bytes)
{
    if (bytes < kPoolSizeMin || bytes > kPoolSizeMax)
    {
        char text[128];
        snprintf(text, sizeof(text), "tlsf_create: Pool size must be between %zu and %zu bytes.", kPoolSizeMin,
                 kPoolSizeMax);
        PlatformLog(kPlatformLogConsole, text, __LINE__);
        return nullptr;
    }
    if (!mem || (reinterpret_cast<uintptr_t>(mem) & (kAlignSize - 1)) != 0)
    {
        PlatformErrorString("tlsf_create: memory must be 8-byte aligned");
        return nullptr;
    }
    Control* c = static_cast<Control*>(mem);
    memset(c, 0, sizeof(Control));
    size_t poolBytes = (bytes - kControlSize) & ~(kAlignSize - 1);
    char* poolStart = static_cast<char*>(mem) + kControlSize;

    BlockHeader* first = reinterpret_cast<BlockHeader*>(poolStart);
    first->prevPhys = nullptr;
    first->sizeAndFlags = poolBytes - kPoolOverhead;
    BlockHeader* sentinel = NextPhys(first);
    sentinel->sizeAndFlags = 0;
    MarkFree(first);
    InsertFree(c, first);

    c->firstBlock = first;
    c->poolEnd = poolStart + poolBytes;
    return c;
}

void tlsf_destroy(tlsf_t tlsf)
{
    // The memory is the caller's; the heap holds nothing else.
    (void)tlsf;
}

void* tlsf_malloc(tlsf_t tlsf, size_t bytes)
{
    return Allocate(static_cast<Control*>(tlsf), bytes);
}

void* tlsf_memalign(tlsf_t tlsf, size_t align, size_t bytes)
{
    if (!CheckAlignment(align))
        return nullptr;
    return AllocateAligned(static_cast<Control*>(tlsf), align, bytes);
}

void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size)
{
    return Reallocate(static_cast<Control*>(tlsf), ptr, kAlignSize, size);
}

void* tlsf_realloc_aligned(tlsf_t tlsf, void* ptr, size_t align, size_t size)
{
    if (!CheckAlignment(align))
        return nullptr;
    return Reallocate(static_cast<Control*>(tlsf), ptr, align < kAlignSize ? kAlignSize : align, size);
}

void* tlsf_realloc_in_place(tlsf_t tlsf, void* ptr, size_t size)
{
    if (!ptr || !IsLiveBlock(ptr))
        return nullptr;
    size_t rounded = RoundRequest(size);
    if (!rounded)
        return nullptr;
    return ResizeInPlace(static_cast<Control*>(tlsf), FromPayload(ptr), rounded) ? ptr : nullptr;
}

void tlsf_free(tlsf_t tlsf, void* ptr)
{
    if (!ptr || !IsLiveBlock(ptr))
        return;
    Free(static_cast<Control*>(tlsf), FromPayload(ptr));
}

size_t tlsf_block_size(void* ptr)
{
    return ptr ? BlockSize(FromPayload(ptr)) : 0;
}

void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    if (!walker)
        return;
    for (BlockHeader* b = static_cast<Control*>(tlsf)->firstBlock; !IsSentinel(b); b = NextPhys(b))
        walker(Payload(b), BlockSize(b), IsFree(b) ? 0 : 1, user);
}

int tlsf_check(tlsf_t tlsf)
{
    Control* c = static_cast<Control*>(tlsf);
    const char* poolStart = reinterpret_cast<const char*>(c->firstBlock);
    // A header is readable when its size word lies inside the pool.
    auto inPool = [&](const BlockHeader* b) {
        const char* p = reinterpret_cast<const char*>(b);
        return p >= poolStart && p + kPayloadOffset <= c->poolEnd &&
               (reinterpret_cast<uintptr_t>(p) & kFlagMask) == 0;
    };
    int faults = 0;
    size_t listedFree = 0;
    const size_t maxBlocks = size_t(c->poolEnd - poolStart) / kSplitMin + 1;

    // Free lists and bitmaps.
    for (unsigned fl = 0; fl < kFLIndexCount; ++fl)
    {
        bool flBit = (c->flBitmap >> fl) & 1u;
        if (flBit != (c->slBitmap[fl] != 0))
            ++faults;
        for (unsigned sl = 0; sl < kSLIndexCount; ++sl)
        {
            BlockHeader* head = c->blocks[fl][sl];
            bool slBit = (c->slBitmap[fl] >> sl) & 1u;
            if (slBit != (head != nullptr))
                ++faults;
            BlockHeader* prev = nullptr;
            size_t steps = 0;
            for (BlockHeader* b = head; b; prev = b, b = b->nextFree)
            {
                if (!inPool(b) || ++steps > maxBlocks)
                {
                    ++faults; // wild link or a cycle: stop following this list
                    break;
                }
                ++listedFree;
                unsigned bfl, bsl;
                MappingInsert(BlockSize(b), bfl, bsl);
                if (!IsFree(b) || IsPrevFree(b) || b->prevFree != prev || BlockSize(b) < kBlockSizeMin ||
                    bfl != fl || bsl != sl)
                    ++faults;
                BlockHeader* next = NextPhys(b);
                if (!inPool(next))
                {
                    ++faults;
                    break;
                }
                if (IsFree(next) || !IsPrevFree(next) || next->prevPhys != b)
                    ++faults;
            }
        }
    }

    // The physical chain: sizes add up to the pool, flags agree with neighbours,
    // no two free blocks touch, and every free block is on a list.
    size_t physicalFree = 0;
    bool prevFree = false;
    BlockHeader* prev = nullptr;
    BlockHeader* b = c->firstBlock;
    for (size_t steps = 0;; ++steps)
    {
        if (!inPool(b) || steps > maxBlocks)
        {
            ++faults;
            break;
        }
        if (IsSentinel(b))
        {
            if (reinterpret_cast<char*>(b) + kPayloadOffset != c->poolEnd || IsFree(b) || IsPrevFree(b) != prevFree)
                ++faults;
            break;
        }
        if (IsPrevFree(b) != prevFree || (prevFree && b->prevPhys != prev) || BlockSize(b) < kBlockSizeMin ||
            BlockSize(b) > kBlockSizeMax || (prevFree && IsFree(b)))
            ++faults;
        if (IsFree(b))
            ++physicalFree;
        prevFree = IsFree(b);
        prev = b;
        b = NextPhys(b);
    }
    if (physicalFree != listedFree)
        ++faults;
    return faults;
}
