/*
 * Hands out equal blocks from a last-in, first-out free list and adds a page when the list runs
 * dry. Allocate pops the head and Deallocate pushes onto it, so both take constant time unless
 * AddPage must run. Reset is what returns pages, and the destructor goes through it. The second
 * half keeps a process-wide list of shared pools, which is created on demand and, on shutdown,
 * destroys the pools registered in it.
 */
#include "Runtime/Core/Allocator/FixedBlockAllocator.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
// Block sizes need not be multiples of the pointer size (12-byte blocks), so
// the free-list link is read and written bytewise.
inline void* LoadLink(const void* block)
{
    void* next;
    memcpy(&next, block, sizeof(next));
    return next;
}

inline void StoreLink(void* block, const void* next)
{
    memcpy(block, &next, sizeof(next));
}
}

// A page size of 5000 becomes 8192. With 12-byte blocks a 4096-byte page holds 341 blocks and
// leaves 4 bytes unused. A block larger than the page gives zero blocks per page, and then
// Allocate returns null.
FixedBlockAllocator::FixedBlockAllocator(size_t blockSize, size_t pageSize, MemLabelIdentifier label, size_t alignment)
    : m_BlockSize(blockSize < sizeof(void*) ? sizeof(void*) : blockSize)
    , m_PageSize((pageSize + 4095) & ~size_t(4095))
    , m_BlocksPerPage(0)
    , m_Pages(label)
    , m_FreeList(nullptr)
    , m_CanGrow(true)
    , m_Alignment(alignment)
    , m_Label(label)
{
    if (m_PageSize == 0)
        m_PageSize = 4096;
    m_BlocksPerPage = m_PageSize / m_BlockSize;
}

FixedBlockAllocator::~FixedBlockAllocator()
{
    Reset();
    m_Pages.clear_dealloc();
}

void* FixedBlockAllocator::Allocate(size_t requestedSize)
{
    if (requestedSize > m_BlockSize)
    {
        char message[160];
        snprintf(message, sizeof(message), "requested larger amount than block size! requested: %d, blocksize: %d",
                 static_cast<int>(requestedSize), static_cast<int>(m_BlockSize));
        ErrorString(message);
        return nullptr;
    }
    if (m_FreeList == nullptr && m_CanGrow)
        AddPage();
    // Still null when AddPage could not get a page or no block fits into one.
    if (m_FreeList == nullptr)
        return nullptr;
    void* block = m_FreeList;
    m_FreeList = LoadLink(block);
    return block;
}

// The block must come from this pool. Its first bytes are overwritten by the link, and it is the
// next block Allocate returns.
void FixedBlockAllocator::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    StoreLink(block, m_FreeList);
    m_FreeList = block;
}

void FixedBlockAllocator::AddPage()
{
    if (m_BlocksPerPage == 0)
        return;
    char* page = static_cast<char*>(MallocInternal(m_PageSize, m_Alignment, m_Label,
                                                   kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    if (page == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    // The page is recorded so that Reset can find it; the free list alone does not tell where
    // pages begin.
    m_Pages.push_back(page);
    // Blocks are threaded in address order; the last one links to the old head.
    for (size_t i = 0; i + 1 < m_BlocksPerPage; ++i)
        StoreLink(page + i * m_BlockSize, page + (i + 1) * m_BlockSize);
    // With 341 blocks of 12 bytes, this is the block at offset 4080.
    StoreLink(page + (m_BlocksPerPage - 1) * m_BlockSize, m_FreeList);
    m_FreeList = page;
}

void FixedBlockAllocator::Reset()
{
    for (size_t i = 0; i < m_Pages.size(); ++i)
        FreeWithLabel(m_Pages[i], m_Label);
    m_Pages.clear();
    // The old head points into a page just freed, so it must be dropped with the pages. The next
    // Allocate then starts with a new page.
    m_FreeList = nullptr;
}

// --- Shared pools -------------------------------------------------------------

namespace
{
dynamic_array<FixedBlockAllocator*>* s_SharedPools = nullptr;
}

// Does nothing if the list exists, so start-up and RegisterFixedSizeAllocator may both call it. If
// memory runs out the pointer stays null.
void CreateSharedPoolList()
{
    if (s_SharedPools != nullptr)
        return;
    void* memory = MallocInternal(sizeof(dynamic_array<FixedBlockAllocator*>), 16, kMemPoolAlloc, 0, "", __LINE__);
    if (memory != nullptr)
        s_SharedPools = new (memory) dynamic_array<FixedBlockAllocator*>(kMemPoolAlloc);
}

void DestroySharedPoolList()
{
    if (s_SharedPools == nullptr)
        return;
    for (size_t i = 0; i < s_SharedPools->size(); ++i)
    {
        FixedBlockAllocator* pool = (*s_SharedPools)[i];
        // The pool's memory came from the memory manager, so its destructor is called by hand to
        // release the pages before the object itself is freed.
        pool->~FixedBlockAllocator();
        FreeWithLabel(pool, kMemPoolAlloc);
    }
    s_SharedPools->~dynamic_array<FixedBlockAllocator*>();
    FreeWithLabel(s_SharedPools, kMemPoolAlloc);
    // Back to null, so a later registration builds a new list instead of using the freed one.
    s_SharedPools = nullptr;
}

// Register a pool once only, because every entry is destroyed at shutdown. Without a list the pool
// is not recorded and stays with the caller.
void RegisterFixedSizeAllocator(FixedBlockAllocator* pool)
{
    CreateSharedPoolList();
    if (s_SharedPools != nullptr && pool != nullptr)
        s_SharedPools->push_back(pool);
}

size_t GetRegisteredFixedSizeAllocatorCount()
{
    return s_SharedPools ? s_SharedPools->size() : 0;
}
