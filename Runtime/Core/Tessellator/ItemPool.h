#pragma once
#include <cstddef>

struct TessellatorSettings;

// Fixed-size items carved from blocks allocated through the tessellator's
// settings. Items go back to the free list one by one; memory goes back to the
// allocator only when the whole pool is destroyed.
//
// A block is one allocation: a link to the previous block, then the items.
class ItemPool
{
public:
    // Null when the record or the first block cannot be allocated.
    // itemsPerBlock is clamped to 16..4096; itemSize is rounded up so every item holds a pointer.
    static ItemPool* Create(TessellatorSettings* settings, const char* name, size_t itemSize, int itemsPerBlock);

    // Null when a new block was needed and could not be allocated.
    void* Alloc();
    void Free(void* item);
    void Destroy();

    size_t GetItemSize() const { return m_ItemSize; }
    int GetItemsPerBlock() const { return m_ItemsPerBlock; }
    const char* GetName() const { return m_Name; }

private:
    struct FreeItem { FreeItem* next; };
    struct BlockHeader { BlockHeader* previous; };

    bool AddBlock();

    FreeItem* m_FreeList;
    BlockHeader* m_Blocks; // most recent block first
    size_t m_ItemSize;     // bytes, a multiple of the pointer size
    int m_ItemsPerBlock;
    const char* m_Name;
    TessellatorSettings* m_Settings; // owned by the tessellator (or the caller), outlives the pool
};
