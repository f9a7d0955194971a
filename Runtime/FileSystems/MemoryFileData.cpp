#include "Runtime/FileSystems/MemoryFileData.h"
#include <cstring>
#include <new>
#include "Runtime/Core/Memory/MemoryManager.h"

// The memory manager refuses single requests of 2 GiB or more and the block
// list cannot grow past that without stopping the program, so a write whose
// end would need a longer list fails instead (files up to about 1 TiB fit).
static const size_t kMaxBlockListLength = ((size_t(1) << 31) - 1) / sizeof(uint8_t*);

MultiBlocksMemoryFileData* MultiBlocksMemoryFileData::Create(MemLabelIdentifier label, uint32_t blockSize)
{
    void* memory = ORVIX_MALLOC_NULL(label, sizeof(MultiBlocksMemoryFileData));
    if (memory == nullptr)
        return nullptr;
    return new (memory) MultiBlocksMemoryFileData(label, blockSize != 0 ? blockSize : kMemoryFileBlockSize);
}

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabelIdentifier label, uint32_t blockSize)
    : MemoryFileData(label)
    , m_BlockSize(blockSize)
    , m_Blocks(label)
    , m_Size(0)
{
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (size_t i = 0; i < m_Blocks.size(); ++i)
        ORVIX_FREE(GetMemoryLabel(), m_Blocks[i]);
}

uint8_t* MultiBlocksMemoryFileData::AllocateClearedBlock()
{
    uint8_t* block = static_cast<uint8_t*>(ORVIX_MALLOC_NULL(GetMemoryLabel(), m_BlockSize));
    if (block != nullptr)
        memset(block, 0, m_BlockSize);
    return block;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t count, const void* source)
{
    if (count == 0)
        return 0;
    MutexAutoLock lock(m_Lock);
    if (position > UINT64_MAX - count)
        return 0;
    const uint64_t end = position + count;
    const uint64_t needed = end / m_BlockSize + 1;
    if (needed > kMaxBlockListLength)
        return 0;
    if (m_Blocks.size() < needed)
    {
        // Grow only when the list is full, and then at least double, so a
        // file written front to back grows the list a logarithmic number of times.
        if (m_Blocks.capacity() < needed)
        {
            size_t capacity = m_Blocks.capacity() * 2;
            if (capacity < needed)
                capacity = static_cast<size_t>(needed);
            if (capacity > kMaxBlockListLength)
                capacity = kMaxBlockListLength;
            m_Blocks.reserve(capacity);
        }
        m_Blocks.resize_initialized(static_cast<size_t>(needed), nullptr);
    }

    const uint8_t* from = static_cast<const uint8_t*>(source);
    uint64_t written = 0;
    while (written < count)
    {
        const uint64_t at = position + written;
        const size_t index = static_cast<size_t>(at / m_BlockSize);
        const uint64_t offset = at % m_BlockSize;
        uint64_t chunk = m_BlockSize - offset;
        if (chunk > count - written)
            chunk = count - written;
        if (m_Blocks[index] == nullptr)
        {
            m_Blocks[index] = AllocateClearedBlock();
            if (m_Blocks[index] == nullptr)
                break; // out of memory: the bytes so far stay written
        }
        memcpy(m_Blocks[index] + offset, from + written, static_cast<size_t>(chunk));
        written += chunk;
    }
    if (written != 0 && position + written > m_Size)
        m_Size = position + written;
    return written;
}

void MultiBlocksMemoryFileData::CopyOut(uint64_t position, uint64_t count, uint8_t* buffer) const
{
    uint64_t done = 0;
    while (done < count)
    {
        const uint64_t at = position + done;
        const uint64_t index = at / m_BlockSize;
        const uint64_t offset = at % m_BlockSize;
        uint64_t chunk = m_BlockSize - offset;
        if (chunk > count - done)
            chunk = count - done;
        const uint8_t* block = index < m_Blocks.size() ? m_Blocks[static_cast<size_t>(index)] : nullptr;
        if (block != nullptr)
            memcpy(buffer + done, block + offset, static_cast<size_t>(chunk));
        else
            memset(buffer + done, 0, static_cast<size_t>(chunk));
        done += chunk;
    }
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t count, void* buffer)
{
    MutexAutoLock lock(m_Lock);
    if (position >= m_Size)
        return 0;
    const uint64_t available = m_Size - position;
    const uint64_t amount = count < available ? count : available;
    CopyOut(position, amount, static_cast<uint8_t*>(buffer));
    return amount;
}

void MultiBlocksMemoryFileData::SetSize(uint64_t newSize)
{
    MutexAutoLock lock(m_Lock);
    const uint64_t keep = newSize / m_BlockSize + (newSize % m_BlockSize != 0 ? 1 : 0);
    if (keep < m_Blocks.size())
    {
        for (size_t i = static_cast<size_t>(keep); i < m_Blocks.size(); ++i)
            ORVIX_FREE(GetMemoryLabel(), m_Blocks[i]);
        m_Blocks.resize_uninitialized(static_cast<size_t>(keep));
    }
    // The cut bytes of the last kept block would come back if the file grew again.
    if (newSize < m_Size && newSize % m_BlockSize != 0)
    {
        const size_t last = static_cast<size_t>(newSize / m_BlockSize);
        if (last < m_Blocks.size() && m_Blocks[last] != nullptr)
        {
            const size_t from = static_cast<size_t>(newSize % m_BlockSize);
            memset(m_Blocks[last] + from, 0, m_BlockSize - from);
        }
    }
    m_Size = newSize;
}

uint64_t MultiBlocksMemoryFileData::Size()
{
    MutexAutoLock lock(m_Lock);
    return m_Size;
}

bool MultiBlocksMemoryFileData::LockContiguous(void*& pointer)
{
    pointer = nullptr;
    m_Lock.Lock();
    if (m_Size > m_BlockSize)
    {
        // Larger than a block: one copy of all bytes, freed by the unlock.
        uint8_t* buffer = m_Size <= SIZE_MAX ? static_cast<uint8_t*>(ORVIX_MALLOC_NULL(GetMemoryLabel(), static_cast<size_t>(m_Size)))
                                             : nullptr;
        if (buffer == nullptr)
        {
            m_Lock.Unlock();
            return false;
        }
        CopyOut(0, m_Size, buffer);
        pointer = buffer;
        return true;
    }
    if (m_Size == 0)
        return true;
    // A file that grew by SetSize alone has no first block yet; the caller
    // reads `size` bytes from the pointer, so make it (cleared) rather than
    // hand out null.
    if (m_Blocks.empty())
        m_Blocks.push_back(nullptr);
    if (m_Blocks[0] == nullptr)
    {
        m_Blocks[0] = AllocateClearedBlock();
        if (m_Blocks[0] == nullptr)
        {
            m_Lock.Unlock();
            return false;
        }
    }
    pointer = m_Blocks[0];
    return true;
}

void MultiBlocksMemoryFileData::UnlockContiguous(void* pointer)
{
    const void* first = m_Blocks.empty() ? nullptr : m_Blocks[0];
    if (pointer != first)
        ORVIX_FREE(GetMemoryLabel(), pointer);
    m_Lock.Unlock();
}

size_t MultiBlocksMemoryFileData::GetBlockListLength()
{
    MutexAutoLock lock(m_Lock);
    return m_Blocks.size();
}

size_t MultiBlocksMemoryFileData::GetAllocatedBlockCount()
{
    MutexAutoLock lock(m_Lock);
    size_t count = 0;
    for (size_t i = 0; i < m_Blocks.size(); ++i)
        if (m_Blocks[i] != nullptr)
            ++count;
    return count;
}
