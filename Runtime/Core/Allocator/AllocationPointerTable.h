#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

// Records live user pointers with one bit per 16-byte granule of the 48-bit
// user address space, so ownership is answered in a fixed number of lookups
// without a search. Inner nodes are indexed by address bits 39-47, 30-38,
// 21-29 and 13-20; a leaf holds the 512 granule bits of bits 4-12, and a
// second set of 512 bits that the owner may use to mark a recorded pointer
// (the default allocator marks the blocks it frees through the system).
//
// Safe for concurrent use without a lock: lookups only load, a missing node
// is created zeroed and published with one compare-and-swap (the loser frees
// its copy), and bits change with atomic OR and AND. Because readers hold no
// lock, nodes are never freed while the table lives: a leaf whose bits all
// cleared stays, empty, for the next block of its 8 KB range.
class AllocationPointerTable
{
public:
    typedef void* (*CallocFunction)(size_t count, size_t size);
    typedef void (*FreeFunction)(void* p, size_t size);

    AllocationPointerTable(CallocFunction callocFunction, FreeFunction freeFunction);
    ~AllocationPointerTable();

    // Records p (marked or not). Fails only when a node cannot be had.
    [[nodiscard]] bool Insert(const void* p, bool marked = false);
    // Clears p's bits; true only for the call that found p recorded, so of
    // two racing removals of the same pointer exactly one succeeds.
    bool Remove(const void* p);
    bool Contains(const void* p) const;

    enum Lookup
    {
        kAbsent = 0,
        kRecorded = 1,
        kRecordedMarked = 2
    };
    Lookup Find(const void* p) const { return FindInLeaf(FindLeaf(reinterpret_cast<uintptr_t>(p)), p); }

    struct Leaf;
    // The leaf that covers p's 8 KB range, or null. A leaf, once created, stays
    // the one for its range while the table lives, so callers may remember it.
    const Leaf* FindLeaf(uintptr_t address) const;
    static uintptr_t LeafRange(const void* p) { return reinterpret_cast<uintptr_t>(p) >> 13; }
    static Lookup FindInLeaf(const Leaf* leaf, const void* p);

    // Bytes of all nodes created so far.
    size_t GetNodeBytes() const { return m_NodeBytes.load(std::memory_order_relaxed); }

    enum
    {
        kUpperFanOut = 512,  // bits 39-47, 30-38, 21-29
        kLowerFanOut = 256,  // bits 13-20
        kLeafWords = 8       // 8 x 64 bits for bits 4-12
    };

    struct UpperNode
    {
        std::atomic<void*> children[kUpperFanOut];
        std::atomic<size_t> childCount; // children created
    };
    struct LowerNode
    {
        std::atomic<void*> children[kLowerFanOut];
        std::atomic<size_t> childCount;
    };
    struct Leaf
    {
        std::atomic<uint64_t> bits[kLeafWords];
        std::atomic<uint64_t> marks[kLeafWords];
    };

private:
    AllocationPointerTable(const AllocationPointerTable&) = delete;
    AllocationPointerTable& operator=(const AllocationPointerTable&) = delete;

    // The leaf of the address, creating every missing node on the way; null when one cannot be had.
    Leaf* CreatePath(uintptr_t address);
    // The child in slot, created (size bytes, zeroed) when missing; null when it cannot be had.
    void* GetOrCreateChild(std::atomic<void*>& slot, size_t size, std::atomic<size_t>* parentCount);
    void FreeNodes();

    CallocFunction m_Calloc;
    FreeFunction m_Free;
    std::atomic<void*> m_Root; // an UpperNode, null until the first insert
    std::atomic<size_t> m_NodeBytes;
};

static_assert(sizeof(AllocationPointerTable::UpperNode) == 4104, "upper node: 512 children and a counter");
static_assert(sizeof(AllocationPointerTable::LowerNode) == 2056, "lower node: 256 children and a counter");
static_assert(sizeof(AllocationPointerTable::Leaf) == 128, "leaf: 512 granule bits and 512 mark bits");

// Hot on every free: inline. Children are published with release and read
// with acquire, so a reader that finds a node sees it zeroed (and every bit
// set before it found it).
inline const AllocationPointerTable::Leaf* AllocationPointerTable::FindLeaf(uintptr_t a) const
{
    if ((a >> 48) != 0)
        return nullptr;
    const UpperNode* l1 = static_cast<const UpperNode*>(m_Root.load(std::memory_order_acquire));
    if (l1 == nullptr)
        return nullptr;
    const UpperNode* l2 = static_cast<const UpperNode*>(l1->children[(a >> 39) & 511u].load(std::memory_order_acquire));
    if (l2 == nullptr)
        return nullptr;
    const UpperNode* l3 = static_cast<const UpperNode*>(l2->children[(a >> 30) & 511u].load(std::memory_order_acquire));
    if (l3 == nullptr)
        return nullptr;
    const LowerNode* l4 = static_cast<const LowerNode*>(l3->children[(a >> 21) & 511u].load(std::memory_order_acquire));
    if (l4 == nullptr)
        return nullptr;
    return static_cast<const Leaf*>(l4->children[(a >> 13) & 255u].load(std::memory_order_acquire));
}

inline AllocationPointerTable::Lookup AllocationPointerTable::FindInLeaf(const Leaf* leaf, const void* p)
{
    if (leaf == nullptr)
        return kAbsent;
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const unsigned word = unsigned(a >> 10) & 7u;
    const uint64_t bit = uint64_t(1) << (unsigned(a >> 4) & 63u);
    if ((leaf->bits[word].load(std::memory_order_acquire) & bit) == 0)
        return kAbsent;
    return (leaf->marks[word].load(std::memory_order_acquire) & bit) != 0 ? kRecordedMarked : kRecorded;
}
