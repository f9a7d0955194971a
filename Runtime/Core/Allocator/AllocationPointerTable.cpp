#include "Runtime/Core/Allocator/AllocationPointerTable.h"

namespace
{
const unsigned kGranuleShift = 4;
const unsigned kAddressBits = 48;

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
}

AllocationPointerTable::AllocationPointerTable(CallocFunction callocFunction, FreeFunction freeFunction)
    : m_Calloc(callocFunction), m_Free(freeFunction), m_Root(nullptr)
{
}

AllocationPointerTable::~AllocationPointerTable()
{
    FreeNodes();
}

AllocationPointerTable::Leaf* AllocationPointerTable::FindLeaf(uintptr_t a) const
{
    if (m_Root == nullptr || !InRange(a))
        return nullptr;
    UpperNode* l2 = static_cast<UpperNode*>(m_Root->children[Level1Index(a)]);
    if (l2 == nullptr)
        return nullptr;
    UpperNode* l3 = static_cast<UpperNode*>(l2->children[Level2Index(a)]);
    if (l3 == nullptr)
        return nullptr;
    LowerNode* l4 = static_cast<LowerNode*>(l3->children[Level3Index(a)]);
    if (l4 == nullptr)
        return nullptr;
    return static_cast<Leaf*>(l4->children[Level4Index(a)]);
}

bool AllocationPointerTable::Contains(const void* p) const
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const Leaf* leaf = FindLeaf(a);
    return leaf != nullptr && (leaf->bits[LeafWord(a)] & LeafBit(a)) != 0;
}

bool AllocationPointerTable::Insert(const void* p, size_t* bookKeeping)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    if (!InRange(a))
        return false;

    // Walks down, creating each missing node; a failure leaves the nodes
    // already made in place (they are valid, empty subtrees).
    size_t created = 0;
    bool ok = false;
    do
    {
        if (m_Root == nullptr)
        {
            m_Root = static_cast<UpperNode*>(m_Calloc(1, sizeof(UpperNode)));
            if (m_Root == nullptr)
                break;
            created += sizeof(UpperNode);
        }
        void*& l2Slot = m_Root->children[Level1Index(a)];
        if (l2Slot == nullptr)
        {
            if ((l2Slot = m_Calloc(1, sizeof(UpperNode))) == nullptr)
                break;
            created += sizeof(UpperNode);
            ++m_Root->childCount;
        }
        UpperNode* l2 = static_cast<UpperNode*>(l2Slot);
        void*& l3Slot = l2->children[Level2Index(a)];
        if (l3Slot == nullptr)
        {
            if ((l3Slot = m_Calloc(1, sizeof(UpperNode))) == nullptr)
                break;
            created += sizeof(UpperNode);
            ++l2->childCount;
        }
        UpperNode* l3 = static_cast<UpperNode*>(l3Slot);
        void*& l4Slot = l3->children[Level3Index(a)];
        if (l4Slot == nullptr)
        {
            if ((l4Slot = m_Calloc(1, sizeof(LowerNode))) == nullptr)
                break;
            created += sizeof(LowerNode);
            ++l3->childCount;
        }
        LowerNode* l4 = static_cast<LowerNode*>(l4Slot);
        void*& leafSlot = l4->children[Level4Index(a)];
        if (leafSlot == nullptr)
        {
            if ((leafSlot = m_Calloc(1, sizeof(Leaf))) == nullptr)
                break;
            created += sizeof(Leaf);
            ++l4->childCount;
        }
        Leaf* leaf = static_cast<Leaf*>(leafSlot);
        uint64_t& word = leaf->bits[LeafWord(a)];
        if ((word & LeafBit(a)) == 0)
        {
            word |= LeafBit(a);
            ++leaf->setBits;
        }
        ok = true;
    } while (false);

    if (bookKeeping != nullptr)
        *bookKeeping += created;
    return ok;
}

bool AllocationPointerTable::Remove(const void* p, size_t* bookKeeping)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    Leaf* leaf = FindLeaf(a);
    if (leaf == nullptr || (leaf->bits[LeafWord(a)] & LeafBit(a)) == 0)
        return false;
    leaf->bits[LeafWord(a)] &= ~LeafBit(a);
    if (--leaf->setBits == 0)
    {
        UpperNode* l2 = static_cast<UpperNode*>(m_Root->children[Level1Index(a)]);
        UpperNode* l3 = static_cast<UpperNode*>(l2->children[Level2Index(a)]);
        LowerNode* l4 = static_cast<LowerNode*>(l3->children[Level3Index(a)]);
        l4->children[Level4Index(a)] = nullptr;
        --l4->childCount;
        m_Free(leaf, sizeof(Leaf));
        if (bookKeeping != nullptr)
            *bookKeeping -= sizeof(Leaf);
    }
    return true;
}

void AllocationPointerTable::FreeNodes()
{
    if (m_Root == nullptr)
        return;
    for (unsigned i = 0; i < kUpperFanOut; ++i)
    {
        UpperNode* l2 = static_cast<UpperNode*>(m_Root->children[i]);
        if (l2 == nullptr)
            continue;
        for (unsigned j = 0; j < kUpperFanOut; ++j)
        {
            UpperNode* l3 = static_cast<UpperNode*>(l2->children[j]);
            if (l3 == nullptr)
                continue;
            for (unsigned k = 0; k < kUpperFanOut; ++k)
            {
                LowerNode* l4 = static_cast<LowerNode*>(l3->children[k]);
                if (l4 == nullptr)
                    continue;
                for (unsigned m = 0; m < kLowerFanOut; ++m)
                    if (l4->children[m] != nullptr)
                        m_Free(l4->children[m], sizeof(Leaf));
                m_Free(l4, sizeof(LowerNode));
            }
            m_Free(l3, sizeof(UpperNode));
        }
        m_Free(l2, sizeof(UpperNode));
    }
    m_Free(m_Root, sizeof(UpperNode));
    m_Root = nullptr;
}
