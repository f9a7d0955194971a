/*
 * Turns a stream of writes into copies into one acquired block: a write that fills or overruns the
 * block releases it and acquires the next. BeginWriting has to come first, because positions and
 * block changes go through the cacher it sets, and FinishWriting comes last.
 */
#include "Runtime/Serialization/CachedIO/BlockWriter.h"

BlockWriter::BlockWriter()
    : cur(nullptr)
    , blockBegin(nullptr)
    , blockEnd(nullptr)
    , blockIndex(0)
    , cacher(nullptr)
{
}

void BlockWriter::BeginWriting(CacheWriterBase& target)
{
    cacher = &target;
    blockIndex = 0;
    cacher->AcquireBlock(0, blockBegin, blockEnd);
    cur = blockBegin;
}

uint32_t BlockWriter::GetPosition() const
{
    // With 256-byte blocks, block 2 and a cursor 10 bytes in give 522.
    return static_cast<uint32_t>(cur - blockBegin) + static_cast<uint32_t>(blockIndex) * cacher->GetBlockSize();
}

void BlockWriter::SetPosition(uint32_t position)
{
    const uint32_t blockSize = cacher->GetBlockSize();
    const uint32_t target = position / blockSize;
    if (static_cast<int32_t>(target) == blockIndex)
    {
        cur = blockBegin + (position - target * blockSize);
    }
    else if (static_cast<int32_t>(target) == blockIndex + 1)
    {
        cacher->ReleaseBlock(static_cast<uint32_t>(blockIndex));
        blockIndex = static_cast<int32_t>(target);
        // Acquiring can move the storage, so the cursor is rebuilt from the new blockBegin.
        cacher->AcquireBlock(target, blockBegin, blockEnd);
        cur = blockBegin + (position - target * blockSize);
    }
}

void BlockWriter::WriteAcrossBlocks(const void* data, uint32_t size)
{
    if (size > cacher->GetBlockSize())
        return;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    const uint32_t position = GetPosition();
    const uint32_t room = static_cast<uint32_t>(blockEnd - cur);
    const uint32_t first = room < size ? room : size;
    // With 6 bytes of room and a size of 10, 6 go here, SetPosition enters the next block and 4
    // land at its start. An exact fit also moves on, with an empty second copy.
    memcpy(cur, in, first);
    SetPosition(position + size);
    memcpy(blockBegin, in + first, size - first);
}

void BlockWriter::Write(const void* data, uint32_t size)
{
    // Strictly less: an exact fit takes the slow path, so the cursor never rests on blockEnd.
    if (cur != nullptr && cur <= blockEnd && size < size_t(blockEnd - cur))
    {
        memcpy(cur, data, size);
        cur += size;
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(data);
    const uint32_t blockSize = cacher->GetBlockSize();
    while (size != 0)
    {
        const uint32_t chunk = size < blockSize ? size : blockSize;
        WriteAcrossBlocks(in, chunk);
        in += chunk;
        size -= chunk;
    }
}

void BlockWriter::Align()
{
    const uint8_t zero = 0;
    while (((cur - blockBegin) & 3) != 0)
        WriteValue(&zero, 1);
}

bool BlockWriter::FinishWriting()
{
    cacher->ReleaseBlock(static_cast<uint32_t>(blockIndex));
    return cacher->FinishWriting(GetPosition());
}
