#pragma once
#include <cstddef>
#include <cstdint>

// Records live user pointers with one bit per 16-byte granule of the 48-bit
// user address space, so ownership is answered in a fixed number of lookups
// without a search. Inner nodes are indexed by address bits 39-47, 30-38,
// 21-29 and 13-20; a leaf holds the 512 granule bits of bits 4-12. Nodes are
// created zeroed on demand; an emptied leaf is freed, inner nodes stay.
// Not thread-safe: the owning allocator locks around it.
class AllocationPointerTable
{
public:
    typedef void* (*CallocFunction)(size_t count, size_t size);
    typedef void (*FreeFunction)(void* p, size_t size);

    AllocationPointerTable(CallocFunction callocFunction, FreeFunction freeFunction);
    ~AllocationPointerTable();

    // bookKeeping (may be null) follows the bytes of the nodes created and freed.
    // Insert fails only when a node cannot be had; Remove answers whether p was recorded.
    bool Insert(const void* p, size_t* bookKeeping);
    bool Remove(const void* p, size_t* bookKeeping);
    bool Contains(const void* p) const;

    enum
    {
        kUpperFanOut = 512,  // bits 39-47, 30-38, 21-29
        kLowerFanOut = 256,  // bits 13-20
        kLeafWords = 8       // 8 x 64 bits for bits 4-12
    };

    struct UpperNode
    {
        void* children[kUpperFanOut];
        size_t childCount;
    };
    struct LowerNode
    {
        void* children[kLowerFanOut];
        size_t childCount;
    };
    struct Leaf
    {
        uint64_t bits[kLeafWords];
        size_t setBits;
    };

private:
    Leaf* FindLeaf(uintptr_t address) const;
    void FreeNodes();

    CallocFunction m_Calloc;
    FreeFunction m_Free;
    UpperNode* m_Root; // null until the first insert
};

static_assert(sizeof(AllocationPointerTable::UpperNode) == 4104, "upper node: 512 children and a counter");
static_assert(sizeof(AllocationPointerTable::LowerNode) == 2056, "lower node: 256 children and a counter");
static_assert(sizeof(AllocationPointerTable::Leaf) == 72, "leaf: 512 granule bits and a counter");
