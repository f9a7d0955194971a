/*
 * Serves memory that already holds the contents, so acquiring a block only computes pointers and
 * copies nothing. One reader slices a single array into blocks, the other picks from a list of
 * separate blocks and joins them again in ReadUncached. Both cut the last block at the length and
 * answer true with a null range beyond it.
 */
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include <cstring>

MemoryCacheReader::MemoryCacheReader(const void* data, uint32_t size)
    : m_Data(static_cast<uint8_t*>(const_cast<void*>(data)))
    , m_Size(size)
    , m_LockCount(0)
{
}

MemoryCacheReader::MemoryCacheReader(const dynamic_array<uint8_t>& array)
    : m_Data(const_cast<uint8_t*>(array.data()))
    , m_Size(static_cast<uint32_t>(array.size()))
    , m_LockCount(0)
{
}

bool MemoryCacheReader::ReadUncached(void* data, uint32_t position, uint32_t size)
{
    // Summed in 64 bits: position 4294967290 plus size 10 would wrap to 4 in 32 bits and pass the
    // test.
    if (static_cast<uint64_t>(position) + size > m_Size)
        return false;
    memcpy(data, m_Data + position, size);
    return true;
}

bool MemoryCacheReader::AcquireBlock(uint32_t block, uint8_t*& begin, uint8_t*& end)
{
    const uint64_t start = static_cast<uint64_t>(block) * kBlockSize;
    if (start < m_Size)
    {
        begin = m_Data + start;
        // For 600 bytes, block 2 starts at 512 and gets the 88 bytes left; block 3 would start at
        // 768 and is empty.
        const uint64_t left = m_Size - start;
        end = begin + (left < kBlockSize ? left : static_cast<uint64_t>(kBlockSize));
    }
    else
    {
        begin = nullptr;
        end = nullptr;
    }
    // Empty blocks count too, so a caller releases each acquired block without looking at its
    // range.
    ++m_LockCount;
    return true;
}

void MemoryCacheReader::ReleaseBlock(uint32_t)
{
    --m_LockCount;
}

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, uint32_t length, uint32_t blockSize)
    : m_Blocks(blocks)
    , m_Length(length)
    , m_BlockSize(blockSize)
{
}

bool MemoryCacherReadBlocks::AcquireBlock(uint32_t block, uint8_t*& begin, uint8_t*& end)
{
    const uint64_t start = static_cast<uint64_t>(block) * m_BlockSize;
    if (start >= m_Length)
    {
        begin = nullptr;
        end = nullptr;
        return true;
    }
    begin = m_Blocks[block];
    const uint64_t left = m_Length - start;
    end = begin + (left < m_BlockSize ? left : m_BlockSize);
    return true;
}

bool MemoryCacherReadBlocks::ReadUncached(void* data, uint32_t position, uint32_t size)
{
    // Answered first, because the last-block calculation subtracts 1 and would wrap for position 0
    // and size 0.
    if (size == 0)
        return true;
    if (static_cast<uint64_t>(position) + size > m_Length)
        return false;
    uint8_t* out = static_cast<uint8_t*>(data);
    const uint32_t first = position / m_BlockSize;
    const uint32_t last = (position + size - 1) / m_BlockSize;
    for (uint32_t block = first; block <= last; ++block)
    {
        uint8_t* begin;
        uint8_t* end;
        AcquireBlock(block, begin, end);
        const uint64_t blockStart = static_cast<uint64_t>(block) * m_BlockSize;
        // The copied range is where the block and the request overlap. With 256-byte blocks,
        // position 250 and size 10, block 0 gives bytes 250 to 255 and block 1 gives 256 to 259,
        // placed 6 bytes into the output.
        const uint64_t from = position > blockStart ? position : blockStart;
        const uint64_t blockStop = blockStart + static_cast<uint64_t>(end - begin);
        const uint64_t wantedStop = static_cast<uint64_t>(position) + size;
        const uint64_t to = blockStop < wantedStop ? blockStop : wantedStop;
        if (to > from)
            memcpy(out + (from - position), begin + (from - blockStart), static_cast<size_t>(to - from));
        ReleaseBlock(block);
    }
    return true;
}
