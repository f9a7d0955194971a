/*
 * Hands out equal-sized items from larger blocks through a free list, so Alloc and Free normally
 * just move the list head. AddBlock feeds that list, called by Create for the first block and by
 * Alloc later, and chains the blocks so Destroy can release them. Items are raw memory: no
 * constructor or destructor runs on them here.
 */
#include "Runtime/Core/Tessellator/ItemPool.h"
#include "Runtime/Core/Tessellator/TessellatorSettings.h"

ItemPool* ItemPool::Create(TessellatorSettings* settings, const char* name, size_t itemSize, int itemsPerBlock)
{
    ItemPool* pool = static_cast<ItemPool*>(settings->allocate(settings->userData, sizeof(ItemPool)));
    if (pool == nullptr)
        return nullptr;

    // The free list threads through the items themselves, and items hold pointers:
    // keep every item pointer-sized and pointer-aligned.
    const size_t align = sizeof(void*);
    if (itemSize < align)
        itemSize = align;
    // Works because align is a power of two: with 8-byte pointers, a 20-byte item becomes (20 + 7)
    // & ~7 = 24.
    itemSize = (itemSize + align - 1) & ~(align - 1);

    pool->m_FreeList = nullptr;
    pool->m_Blocks = nullptr;
    pool->m_ItemSize = itemSize;
    pool->m_ItemsPerBlock = ClampTessPoolSize(itemsPerBlock);
    // The pointer is stored, not the text, so the string must live as long as the pool.
    pool->m_Name = name;
    pool->m_Settings = settings;
    if (!pool->AddBlock())
    {
        settings->release(settings->userData, pool);
        return nullptr;
    }
    return pool;
}

bool ItemPool::AddBlock()
{
    const size_t bytes = sizeof(BlockHeader) + m_ItemSize * static_cast<size_t>(m_ItemsPerBlock);
    BlockHeader* block = static_cast<BlockHeader*>(m_Settings->allocate(m_Settings->userData, bytes));
    if (block == nullptr)
        return false;
    block->previous = m_Blocks;
    m_Blocks = block;

    // Thread the items in address order in front of the current free list, so
    // consecutive allocations hand out increasing addresses.
    char* first = reinterpret_cast<char*>(block + 1);
    FreeItem* next = m_FreeList;
    for (int i = m_ItemsPerBlock - 1; i >= 0; --i)
    {
        FreeItem* item = reinterpret_cast<FreeItem*>(first + m_ItemSize * static_cast<size_t>(i));
        item->next = next;
        next = item;
    }
    m_FreeList = next;
    return true;
}

void* ItemPool::Alloc()
{
    if (m_FreeList == nullptr || m_FreeList->next == nullptr)
    {
        if (!AddBlock())
            return nullptr;
    }
    FreeItem* item = m_FreeList;
    m_FreeList = item->next;
    return item;
}

void ItemPool::Free(void* item)
{
    FreeItem* freed = static_cast<FreeItem*>(item);
    // The link overwrites the item's first bytes, and the item freed last is the next one handed
    // out.
    freed->next = m_FreeList;
    m_FreeList = freed;
}

void ItemPool::Destroy()
{
    TessellatorSettings* settings = m_Settings;
    BlockHeader* block = m_Blocks;
    while (block != nullptr)
    {
        // Read the link first: it lives inside the block about to be released.
        BlockHeader* previous = block->previous;
        settings->release(settings->userData, block);
        block = previous;
    }
    settings->release(settings->userData, this);
}
