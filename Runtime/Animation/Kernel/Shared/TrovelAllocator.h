#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include "Runtime/Core/Memory/MemoryLabels.h"

// Every blob and run-time record of the animation kernel is allocated through
// one of these. TrovelAllocator serves the engine heap under a memory label;
// the in-place and chained allocators serve loaders that lay blobs out in
// caller-owned or chunked storage.
namespace trovel
{
namespace memory
{
class Allocator
{
public:
    virtual ~Allocator() {}
    // A block of at least `size` bytes aligned to `alignment` (a power of two); null when none is left.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    // Frees a block of this allocator; null does nothing.
    virtual void Deallocate(void* p) = 0;

    // `count` default-constructed elements (plain records only). The block is
    // never aligned less than T itself needs, whatever `alignment` asks.
    template<class T>
    T* ConstructArray(size_t count, size_t alignment = alignof(T))
    {
        if (count == 0)
            return nullptr;
        void* block = Allocate(sizeof(T) * count, alignment > alignof(T) ? alignment : alignof(T));
        if (block == nullptr)
            return nullptr;
        T* items = static_cast<T*>(block);
        for (size_t i = 0; i < count; ++i)
            new (&items[i]) T();
        return items;
    }
    template<class T>
    T* Construct(size_t alignment = alignof(T))
    {
        return ConstructArray<T>(1, alignment);
    }
    // Ends and frees one record made by Construct; null does nothing.
    template<class T>
    void Destroy(T* record)
    {
        if (record == nullptr)
            return;
        record->~T();
        Deallocate(record);
    }
};

class TrovelAllocator : public Allocator
{
public:
    explicit TrovelAllocator(MemLabelIdentifier label) : m_Label(label) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    MemLabelIdentifier GetLabel() const { return m_Label; }

private:
    MemLabelIdentifier m_Label;
};

// Carves blocks out of one caller-supplied buffer; frees nothing.
class InPlaceAllocator : public Allocator
{
public:
    InPlaceAllocator(void* buffer, size_t size);
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    size_t GetUsed() const { return m_Position; }

private:
    uint8_t* m_Buffer;
    size_t m_Size;
    size_t m_Position;
};

// Hands out aligned pieces of a chain of blocks under the Animation label;
// single pieces are never freed, Reset frees every block.
class ChainedAllocator : public Allocator
{
public:
    explicit ChainedAllocator(size_t minimumBlockSize);
    ~ChainedAllocator() override;
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // Opens a block holding at least `size` bytes; nothing for 0.
    void Reserve(size_t size);
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    void Reset();
    size_t GetBlockCount() const;

private:
    struct Block;
    [[nodiscard]] bool OpenBlock(size_t size);

    Block* m_Head;
    Block* m_Tail;
    uint8_t* m_Position; // next free byte of the tail block
    size_t m_MinimumBlockSize;
};
}
}

