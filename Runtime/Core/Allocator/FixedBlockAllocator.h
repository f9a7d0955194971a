#pragma once
#include <cstddef>
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

// A pool of equal-sized blocks carved from pages taken from the memory
// manager. Free blocks form a list threaded through their first word. Pages
// go back to the memory manager only on Reset or destruction. No locking: one
// thread at a time.
class FixedBlockAllocator
{
public:
    // Block size raised to at least one pointer (the free-list link: 8 bytes
    // here), page size rounded up to a multiple of 4,096.
    FixedBlockAllocator(size_t blockSize, size_t pageSize, MemLabelIdentifier label, size_t alignment = 16);
    ~FixedBlockAllocator();

    // One block, or null: a request larger than the block size is reported
    // and refused; running out of memory is reported by AddPage.
    void* Allocate(size_t requestedSize);
    void* Allocate() { return Allocate(m_BlockSize); }
    // Null is ignored.
    void Deallocate(void* block);
    // Frees every page; all blocks become invalid.
    void Reset();

    size_t GetBlockSize() const { return m_BlockSize; }
    size_t GetPageSize() const { return m_PageSize; }
    size_t GetBlocksPerPage() const { return m_BlocksPerPage; }
    size_t GetPageCount() const { return m_Pages.size(); }

private:
    FixedBlockAllocator(const FixedBlockAllocator&) = delete;
    FixedBlockAllocator& operator=(const FixedBlockAllocator&) = delete;

    void AddPage();

    size_t m_BlockSize;
    size_t m_PageSize;
    size_t m_BlocksPerPage;
    dynamic_array<void*> m_Pages; // under the pool's label
    void* m_FreeList;             // first free block; its first bytes link to the next; null when empty
    bool m_CanGrow;               // always set
    size_t m_Alignment;           // of pages
    MemLabelIdentifier m_Label;   // of pages and of the page array
};

// Adds a pool to the process-wide list of shared pools; the list's runtime
// cleanup destroys and frees (under PoolAlloc) every listed pool. The pool
// must have been allocated under PoolAlloc.
void RegisterFixedSizeAllocator(FixedBlockAllocator* pool);
// Number of pools in the shared list.
size_t GetRegisteredFixedSizeAllocatorCount();

// Runtime start-up and shutdown; registered by the module (see Core/Startup/EngineModules.def).
void CreateSharedPoolList();
void DestroySharedPoolList();
