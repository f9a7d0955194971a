/*
 * Keeps a radix tree of bitmaps over 48-bit addresses, so pointers are recorded, found and
 * forgotten without a lock. Insert looks for the leaf with FindLeaf and falls back to CreatePath,
 * which makes the missing nodes through GetOrCreateChild; Remove clears bits but leaves the nodes
 * in place. FreeNodes gives the nodes back at destruction and does not synchronise with the other
 * methods, so none of them may still be running then.
 */
#include "Runtime/Core/Allocator/AllocationPointerTable.h"

namespace
{
// Addresses inside the same 16 bytes share one bit, so recorded pointers must be 16-byte aligned
// to stay distinct.
const unsigned kGranuleShift = 4;
const unsigned kAddressBits = 48;

// These shifts must agree with the ones in FindLeaf and FindInLeaf, or Insert would set bits that
// lookups do not read. For address 0x2C50 the three upper indices are 0, Level4Index is 1,
// LeafWord is 3 and LeafBit is 1 << 5.
inline unsigned Level1Index(uintptr_t a) { return unsigned(a >> 39) & 511u; }
inline unsigned Level2Index(uintptr_t a) { return unsigned(a >> 30) & 511u; }
inline unsigned Level3Index(uintptr_t a) { return unsigned(a >> 21) & 511u; }
inline unsigned Level4Index(uintptr_t a) { return unsigned(a >> 13) & 255u; }
inline unsigned LeafWord(uintptr_t a) { return unsigned(a >> 10) & 7u; }
inline uint64_t LeafBit(uintptr_t a) { return uint64_t(1) << (unsigned(a >> kGranuleShift) & 63u); }

inline bool InRange(uintptr_t a) { return (a >> kAddressBits) == 0; }

typedef AllocationPointerTable::UpperNode UpperNode;
typedef AllocationPointerTable::LowerNode LowerNode;
typedef AllocationPointerTable::Leaf Leaf;

// Children are published with release and read with acquire, so a reader
// that finds a node sees it zeroed (and every bit set before it found it).
template<class Node>
inline Node* Child(const std::atomic<void*>& slot)
{
    return static_cast<Node*>(slot.load(std::memory_order_acquire));
}
}

AllocationPointerTable::AllocationPointerTable(CallocFunction callocFunction, FreeFunction freeFunction)
    : m_Calloc(callocFunction), m_Free(freeFunction), m_Root(nullptr), m_NodeBytes(0)
{
}

AllocationPointerTable::~AllocationPointerTable()
{
    FreeNodes();
}

bool AllocationPointerTable::Contains(const void* p) const
{
    return Find(p) != kAbsent;
}

void* AllocationPointerTable::GetOrCreateChild(std::atomic<void*>& slot, size_t size, std::atomic<size_t>* parentCount)
{
    void* child = slot.load(std::memory_order_acquire);
    if (child != nullptr)
        return child;
    void* created = m_Calloc(1, size);
    if (created == nullptr)
        return nullptr;
    // A failed exchange stores the winner's node in child, which is what the losing thread
    // returns. Only the winner goes on to the counters, so a discarded node is not counted.
    if (!slot.compare_exchange_strong(child, created, std::memory_order_acq_rel, std::memory_order_acquire))
    {
        // Another thread published this node first; use theirs.
        m_Free(created, size);
        return child;
    }
    m_NodeBytes.fetch_add(size, std::memory_order_relaxed);
    if (parentCount != nullptr)
        parentCount->fetch_add(1, std::memory_order_relaxed);
    return created;
}

bool AllocationPointerTable::Insert(const void* p, bool marked)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    // The index helpers mask off bits 48 and up, so without this test 0x1000000002C50 would be
    // recorded as 0x2C50.
    if (!InRange(a))
        return false;
    // Usually the leaf exists already; otherwise walk down creating nodes.
    // A failure leaves the nodes already made in place (valid, empty subtrees).
    Leaf* leaf = const_cast<Leaf*>(FindLeaf(a));
    if (leaf == nullptr)
        leaf = CreatePath(a);
    if (leaf == nullptr)
        return false;
    // The mark first, so a reader that sees the pointer recorded sees its mark.
    if (marked)
        leaf->marks[LeafWord(a)].fetch_or(LeafBit(a), std::memory_order_release);
    leaf->bits[LeafWord(a)].fetch_or(LeafBit(a), std::memory_order_release);
    return true;
}

AllocationPointerTable::Leaf* AllocationPointerTable::CreatePath(uintptr_t a)
{
    // The root slot belongs to no node, so there is no child counter to pass.
    UpperNode* l1 = static_cast<UpperNode*>(GetOrCreateChild(m_Root, sizeof(UpperNode), nullptr));
    if (l1 == nullptr)
        return nullptr;
    UpperNode* l2 = static_cast<UpperNode*>(GetOrCreateChild(l1->children[Level1Index(a)], sizeof(UpperNode), &l1->childCount));
    if (l2 == nullptr)
        return nullptr;
    UpperNode* l3 = static_cast<UpperNode*>(GetOrCreateChild(l2->children[Level2Index(a)], sizeof(UpperNode), &l2->childCount));
    if (l3 == nullptr)
        return nullptr;
    LowerNode* l4 = static_cast<LowerNode*>(GetOrCreateChild(l3->children[Level3Index(a)], sizeof(LowerNode), &l3->childCount));
    if (l4 == nullptr)
        return nullptr;
    return static_cast<Leaf*>(GetOrCreateChild(l4->children[Level4Index(a)], sizeof(Leaf), &l4->childCount));
}

bool AllocationPointerTable::Remove(const void* p)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    Leaf* leaf = const_cast<Leaf*>(FindLeaf(a));
    if (leaf == nullptr)
        return false;
    const uint64_t bit = LeafBit(a);
    std::atomic<uint64_t>& word = leaf->bits[LeafWord(a)];
    // The plain load lets a pointer that is not recorded leave without writing to the shared word.
    if ((word.load(std::memory_order_relaxed) & bit) == 0)
        return false;
    if ((word.fetch_and(~bit, std::memory_order_acq_rel) & bit) == 0)
        return false; // a racing removal cleared it first
    // Only the removal that cleared the bit gets here. A mark left behind would make a later
    // unmarked Insert of the same address read as kRecordedMarked.
    if ((leaf->marks[LeafWord(a)].load(std::memory_order_relaxed) & bit) != 0)
        leaf->marks[LeafWord(a)].fetch_and(~bit, std::memory_order_relaxed);
    return true;
}

// Works from the leaves up, because a node's children can be reached only through its array and
// must be freed before it. Each size passed to m_Free equals the one the node was created with.
void AllocationPointerTable::FreeNodes()
{
    UpperNode* root = static_cast<UpperNode*>(m_Root.load(std::memory_order_acquire));
    if (root == nullptr)
        return;
    for (unsigned i = 0; i < kUpperFanOut; ++i)
    {
        UpperNode* l2 = Child<UpperNode>(root->children[i]);
        if (l2 == nullptr)
            continue;
        for (unsigned j = 0; j < kUpperFanOut; ++j)
        {
            UpperNode* l3 = Child<UpperNode>(l2->children[j]);
            if (l3 == nullptr)
                continue;
            for (unsigned k = 0; k < kUpperFanOut; ++k)
            {
                LowerNode* l4 = Child<LowerNode>(l3->children[k]);
                if (l4 == nullptr)
                    continue;
                for (unsigned m = 0; m < kLowerFanOut; ++m)
                    if (void* leaf = l4->children[m].load(std::memory_order_relaxed))
                        m_Free(leaf, sizeof(Leaf));
                m_Free(l4, sizeof(LowerNode));
            }
            m_Free(l3, sizeof(UpperNode));
        }
        m_Free(l2, sizeof(UpperNode));
    }
    m_Free(root, sizeof(UpperNode));
    // Restores the empty state set by the constructor, so another call would return at the null
    // root.
    m_Root.store(nullptr, std::memory_order_relaxed);
    m_NodeBytes.store(0, std::memory_order_relaxed);
}
