#pragma once
#include <cstddef>
#include <new>

#include "Runtime/Core/Allocator/FixedBlockAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"

// A standard-library allocator for node containers (set, map, list): single
// nodes come from a block pool, anything else (or a node the pool's blocks
// cannot hold) from the memory manager under the pool allocator's label, so
// that a container changed every frame allocates nothing once warm.
//
// The source says which pool: `ForAllocate()` the pool to take a node from
// (null when it cannot be had: the allocation fails), `ForDeallocate()` the
// pool that took it (null once it went away: the node went down with it).
// Sources compare equal when they name one pool.
template<typename T, typename Source>
struct PoolNodeAllocator
{
    typedef T value_type;
    template<typename U> struct rebind { typedef PoolNodeAllocator<U, Source> other; };

    PoolNodeAllocator() noexcept {}
    explicit PoolNodeAllocator(const Source& poolSource) noexcept : source(poolSource) {}
    template<typename U>
    PoolNodeAllocator(const PoolNodeAllocator<U, Source>& other) noexcept : source(other.source)
    {
    }

    static bool Holds(const FixedBlockAllocator* pool) { return pool != nullptr && sizeof(T) <= pool->GetBlockSize(); }

    T* allocate(size_t n)
    {
        FixedBlockAllocator* pool = nullptr;
        if (n == 1)
        {
            pool = source.ForAllocate();
            if (pool == nullptr)
                throw std::bad_alloc();
        }
        void* p = Holds(pool) ? pool->Allocate(sizeof(T)) : MallocInternal(n * sizeof(T), 16, kMemPoolAlloc, 0, "", __LINE__);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    void deallocate(T* p, size_t n) noexcept
    {
        if (n == 1)
        {
            FixedBlockAllocator* pool = source.ForDeallocate();
            if (pool == nullptr)
                return;
            if (Holds(pool))
            {
                pool->Deallocate(p);
                return;
            }
        }
        FreeWithLabel(p, kMemPoolAlloc);
    }

    template<typename U>
    bool operator==(const PoolNodeAllocator<U, Source>& other) const noexcept
    {
        return source == other.source;
    }
    template<typename U>
    bool operator!=(const PoolNodeAllocator<U, Source>& other) const noexcept
    {
        return !(source == other.source);
    }

    Source source;
};

// The source of an allocator bound to one pool its owner keeps; there is no
// default one, so a container cannot be made without naming its pool.
struct OwnedPoolSource
{
    explicit OwnedPoolSource(FixedBlockAllocator& nodes) noexcept : pool(&nodes) {}
    FixedBlockAllocator* ForAllocate() const { return pool; }
    FixedBlockAllocator* ForDeallocate() const { return pool; }
    bool operator==(const OwnedPoolSource& other) const { return pool == other.pool; }
    FixedBlockAllocator* pool;
};
