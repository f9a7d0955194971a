/*
 * Collects written blocks in memory, either in one array that grows as blocks are acquired or in
 * separately allocated blocks. Acquiring a block extends the storage up to and including it, so
 * storage runs in whole blocks until FinishWriting fixes the real length. Growing the array can
 * move earlier blocks; in the list they keep their addresses.
 */
#include "Runtime/Serialization/CachedIO/MemoryCacheWriter.h"
#include <cstring>

MemoryCacheWriter::MemoryCacheWriter(dynamic_array<uint8_t>& array)
    : m_Array(array)
    , m_LockCount(0)
{
}

void MemoryCacheWriter::AcquireBlock(uint32_t block, uint8_t*& begin, uint8_t*& end)
{
    const size_t blockEnd = static_cast<size_t>(block) * kBlockSize + kBlockSize;
    // Going back to an earlier block keeps the larger size, so later blocks are not cut off.
    const size_t size = m_Array.size() > blockEnd ? m_Array.size() : blockEnd;
    if (m_Array.capacity() < size)
    {
        // At least doubling keeps the number of reallocations low: with a capacity of 512, block 2
        // needs 768 bytes and 1024 are reserved.
        const size_t doubled = 2 * m_Array.capacity();
        m_Array.reserve(size > doubled ? size : doubled);
    }
    m_Array.resize_uninitialized(size);
    begin = m_Array.data() + static_cast<size_t>(block) * kBlockSize;
    end = begin + kBlockSize;
    ++m_LockCount;
}

void MemoryCacheWriter::ReleaseBlock(uint32_t)
{
    --m_LockCount;
}

bool MemoryCacheWriter::FinishWriting(uint32_t size)
{
    // Cuts the unused tail of the last block: 600 bytes written through three blocks leave 768 in
    // the array until here.
    m_Array.resize_initialized(size, 0);
    // Storage the array does not own is left in place, since the swap would detach the array from
    // it.
    if (m_Array.owns_data() && m_Array.capacity() > size)
    {
        dynamic_array<uint8_t> exact(m_Array.label());
        exact.reserve(size); // capacity exactly `size`
        exact.assign(m_Array.begin(), m_Array.end());
        m_Array.swap(exact);
    }
    return true;
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelIdentifier label)
    : m_Length(0)
    , m_LockCount(0)
    , m_Label(label)
    , m_Blocks(label)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    for (size_t i = 0; i < m_Blocks.size(); ++i)
        FreeWithLabel(m_Blocks[i], m_Label);
}

void BlockMemoryCacheWriter::AcquireBlock(uint32_t block, uint8_t*& begin, uint8_t*& end)
{
    while (m_Blocks.size() <= block)
        m_Blocks.push_back(static_cast<uint8_t*>(MallocInternal(kBlockSize, 16, m_Label, 0, "", __LINE__)));
    begin = m_Blocks[block];
    end = begin + kBlockSize;
    ++m_LockCount;
}

void BlockMemoryCacheWriter::ReleaseBlock(uint32_t)
{
    --m_LockCount;
}

bool BlockMemoryCacheWriter::FinishWriting(uint32_t size)
{
    m_Length = size;
    // 600 bytes keep 3 blocks and 512 also keep 3, the last one spare; a length of 0 still keeps
    // one, so a first block exists.
    const size_t keep = size / kBlockSize + 1;
    while (m_Blocks.size() > keep)
    {
        FreeWithLabel(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    // A length past what was written reads back as zeros, never as garbage.
    while (m_Blocks.size() < keep)
    {
        uint8_t* block = static_cast<uint8_t*>(MallocInternal(kBlockSize, 16, m_Label, 0, "", __LINE__));
        memset(block, 0, kBlockSize);
        m_Blocks.push_back(block);
    }
    return true;
}
