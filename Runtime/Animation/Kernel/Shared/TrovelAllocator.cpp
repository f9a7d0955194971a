/*
 * Three sources of raw memory share one interface: the engine heap, a single caller-owned buffer
 * and a growing chain of heap blocks. The last two only push a position forward and ignore
 * Deallocate, so their space comes back with the buffer itself or with a Reset of the chain. Both
 * return null when a request cannot be met.
 */
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"

#include <algorithm>
#include "Runtime/Core/Memory/MemoryManager.h"

namespace trovel
{
namespace memory
{
void* TrovelAllocator::Allocate(size_t size, size_t alignment)
{
    return MallocInternal(size, alignment, m_Label, 0, "", __LINE__);
}

void TrovelAllocator::Deallocate(void* p)
{
    FreeWithLabel(p, m_Label);
}

namespace
{
// Works only for powers of two, since alignment - 1 serves as the bit mask: 0x1001 with 16 becomes
// 0x1010.
uintptr_t AlignUpAddress(uintptr_t value, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    return (value + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
}
}

InPlaceAllocator::InPlaceAllocator(void* buffer, size_t size)
    : m_Buffer(static_cast<uint8_t*>(buffer)), m_Size(size), m_Position(0)
{
}

void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    const uintptr_t base = reinterpret_cast<uintptr_t>(m_Buffer);
    // The address is aligned, not the offset, because the buffer itself may start unaligned: a
    // base ending in 4 needs 12 bytes of padding for 16.
    const uintptr_t start = AlignUpAddress(base + m_Position, alignment);
    // Padding is tested first so that the subtraction cannot wrap, and size is never added, so a
    // huge request fails too. A failure leaves m_Position alone.
    if (start - base > m_Size || size > m_Size - (start - base))
        return nullptr;
    m_Position = (start - base) + size;
    return reinterpret_cast<void*>(start);
}

struct ChainedAllocator::Block
{
    Block* next;
    uint8_t* end;
    // data follows, 16-byte aligned
};

ChainedAllocator::ChainedAllocator(size_t minimumBlockSize)
    : m_Head(nullptr), m_Tail(nullptr), m_Position(nullptr), m_MinimumBlockSize(minimumBlockSize)
{
}

ChainedAllocator::~ChainedAllocator()
{
    Reset();
}

bool ChainedAllocator::OpenBlock(size_t size)
{
    const size_t header = AlignUpAddress(sizeof(Block), 16);
    void* memory = MallocInternal(header + size, 16, kMemAnimation, 0, "", __LINE__);
    if (memory == nullptr)
        return false;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->end = static_cast<uint8_t*>(memory) + header + size;
    if (m_Tail != nullptr)
        m_Tail->next = block;
    else
        m_Head = block;
    m_Tail = block;
    // Any space left in the previous tail is given up; allocation goes on only in the newest
    // block.
    m_Position = static_cast<uint8_t*>(memory) + header;
    return true;
}

void ChainedAllocator::Reserve(size_t size)
{
    if (size != 0)
        // Only a head start: Allocate opens a block itself when this one could not be had.
        (void)OpenBlock(size + 16);
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    if (m_Tail == nullptr && !OpenBlock(m_MinimumBlockSize))
        return nullptr;
    uintptr_t start = AlignUpAddress(reinterpret_cast<uintptr_t>(m_Position), alignment);
    if (start > reinterpret_cast<uintptr_t>(m_Tail->end) || size > reinterpret_cast<uintptr_t>(m_Tail->end) - start)
    {
        // The extra alignment bytes cover the worst padding, so the retry below needs no second
        // test.
        if (!OpenBlock(std::max(size + alignment, m_MinimumBlockSize)))
            return nullptr;
        start = AlignUpAddress(reinterpret_cast<uintptr_t>(m_Position), alignment);
    }
    m_Position = reinterpret_cast<uint8_t*>(start + size);
    return reinterpret_cast<void*>(start);
}

void ChainedAllocator::Reset()
{
    Block* block = m_Head;
    while (block != nullptr)
    {
        // Read before the free, as the link lives inside the block.
        Block* next = block->next;
        FreeWithLabel(block, kMemAnimation);
        block = next;
    }
    m_Head = m_Tail = nullptr;
    m_Position = nullptr;
}

size_t ChainedAllocator::GetBlockCount() const
{
    size_t count = 0;
    for (Block* block = m_Head; block != nullptr; block = block->next)
        ++count;
    return count;
}
}
}
