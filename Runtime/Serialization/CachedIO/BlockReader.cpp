#include "Runtime/Serialization/CachedIO/BlockReader.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/SerializedFile/ResourceImage.h"

BlockReader::BlockReader()
    : cur(nullptr)
    , blockBegin(nullptr)
    , blockEnd(nullptr)
    , cacher(nullptr)
    , blockIndex(-1)
    , blockSize(0)
    , rangeStart(0)
    , rangeEnd(0)
    , outOfBounds(false)
    , resourceImage(nullptr)
    , resourceImageInfo{nullptr, nullptr, nullptr}
{
}

// The address `offset` bytes from the block's start, which may lie outside
// the block; formed through integers so that no out-of-object pointer
// arithmetic takes place.
uint8_t* BlockReader::BlockAddress(int64_t offset) const
{
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(blockBegin) + static_cast<uintptr_t>(offset));
}

// The cursor's distance from the block's start; negative before it.
int64_t BlockReader::CursorOffset() const
{
    return static_cast<int64_t>(reinterpret_cast<uintptr_t>(cur) - reinterpret_cast<uintptr_t>(blockBegin));
}

void BlockReader::LockBlock(uint32_t index)
{
    blockIndex = static_cast<int32_t>(index);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    if (!cacher->AcquireBlock(index, begin, end))
    {
        // The source reported the failed read; its bytes are not data.
        end = begin;
        outOfBounds = true;
    }
    blockBegin = begin;
    blockEnd = end;
}

void BlockReader::UnlockBlock()
{
    if (blockIndex >= 0)
        cacher->ReleaseBlock(static_cast<uint32_t>(blockIndex));
}

void BlockReader::BeginReading(CacheReaderBase& source, uint32_t position, uint32_t size)
{
    cacher = &source;
    blockSize = source.GetBlockSize();
    rangeStart = position;
    const uint64_t end = static_cast<uint64_t>(position) + size;
    rangeEnd = end > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(end);
    const uint32_t index = position / blockSize;
    LockBlock(index);
    const uint64_t limit = rangeEnd - static_cast<uint64_t>(index) * blockSize;
    if (limit < static_cast<uint64_t>(blockEnd - blockBegin))
        blockEnd = blockBegin + limit;
    cur = BlockAddress(position - static_cast<int64_t>(index) * blockSize);
    SetAbsolutePosition(position);
}

uint32_t BlockReader::GetAbsolutePosition() const
{
    return static_cast<uint32_t>(CursorOffset() + static_cast<int64_t>(blockIndex) * blockSize);
}

void BlockReader::SetAbsolutePosition(uint32_t position)
{
    if (!CheckBounds(position, 0))
        return;
    const uint32_t index = position / blockSize;
    if (static_cast<int32_t>(index) != blockIndex)
    {
        UnlockBlock();
        LockBlock(index);
    }
    cur = BlockAddress(position - static_cast<int64_t>(index) * blockSize);
}

uint32_t BlockReader::End()
{
    const uint32_t position = GetAbsolutePosition();
    CheckBounds(position, 0);
    UnlockBlock();
    blockIndex = -1;
    return position;
}

void BlockReader::ReportOutOfBounds()
{
    EngineString message("The file '");
    message += cacher->GetPathName();
    message += "' is corrupted! Remove it and launch orvix again!\n[Position out of bounds!]";
    FatalErrorString(message.c_str());
    outOfBounds = true;
}

bool BlockReader::CheckBounds(uint32_t position, uint32_t size)
{
    if (outOfBounds)
        return false;
    // Widened so that a huge size cannot wrap around and pass.
    const uint64_t end = static_cast<uint64_t>(position) + size;
    if (cacher->GetFileLength() < end)
        ReportOutOfBounds();
    if (rangeEnd < end)
        ReportOutOfBounds();
    if (position < rangeStart)
        ReportOutOfBounds();
    return !outOfBounds;
}

void BlockReader::ReadAcrossBlocks(void* data, uint32_t size)
{
    uint8_t* out = static_cast<uint8_t*>(data);
    const uint32_t position = GetAbsolutePosition();
    if (!CheckBounds(position, size))
    {
        memset(out, 0, size);
        return;
    }
    SetAbsolutePosition(position);
    if (outOfBounds)
    {
        memset(out, 0, size);
        return;
    }

    const int64_t available = static_cast<int64_t>(blockEnd - blockBegin) - CursorOffset();
    const uint32_t first = available <= 0 ? 0 : (available < size ? static_cast<uint32_t>(available) : size);
    memcpy(out, cur, first);
    if (first == size)
    {
        cur += size;
        return;
    }

    const int32_t previousIndex = blockIndex;
    SetAbsolutePosition(position + size); // locks the following block
    const uint64_t blockStart = static_cast<uint64_t>(blockIndex) * blockSize;
    if (outOfBounds || blockIndex == previousIndex || blockStart < position)
    {
        // The source's blocks do not hold the bytes: they are not data.
        memset(out + first, 0, size - first);
        outOfBounds = true;
        return;
    }
    const uint64_t offset = blockStart - position; // where the new block starts within `out`
    if (offset > first)
        memset(out + first, 0, static_cast<size_t>(offset - first));
    if (offset < size)
    {
        const uint64_t wanted = size - offset;
        const uint64_t held = static_cast<uint64_t>(blockEnd - blockBegin);
        memcpy(out + offset, blockBegin, static_cast<size_t>(wanted < held ? wanted : held));
        // A short last block (a truncated file): what it lacks is not data.
        if (held < wanted)
            memset(out + offset + held, 0, static_cast<size_t>(wanted - held));
    }
}

void BlockReader::ReadDirect(void* data, uint32_t size)
{
    uint8_t* out = static_cast<uint8_t*>(data);
    if (cur != nullptr && cur >= blockBegin && cur <= blockEnd && size <= size_t(blockEnd - cur))
    {
        memcpy(out, cur, size);
        cur += size;
        return;
    }
    uint32_t position = GetAbsolutePosition();
    if (!CheckBounds(position, size))
    {
        memset(out, 0, size);
        return;
    }

    uint32_t remaining = size;
    const uint32_t intoBlock = position % blockSize;
    if (intoBlock != 0)
    {
        const uint32_t head = blockSize - intoBlock < remaining ? blockSize - intoBlock : remaining;
        ReadAcrossBlocks(out, head);
        out += head;
        position += head;
        remaining -= head;
    }

    const uint64_t fileLength = cacher->GetFileLength();
    const uint64_t wantedEnd = static_cast<uint64_t>(position) + remaining;
    const uint64_t limit = fileLength < wantedEnd ? fileLength : wantedEnd;
    const uint32_t whole = limit > position ? static_cast<uint32_t>((limit - position) / blockSize) : 0;
    if (whole != 0 && !outOfBounds)
    {
        const uint32_t bytes = whole * blockSize;
        if (!cacher->ReadUncached(out, position, bytes))
        {
            // The source reported the failed read; nothing of it is data.
            memset(out, 0, remaining);
            outOfBounds = true;
            return;
        }
        cur = BlockAddress(CursorOffset() + bytes);
        out += bytes;
        remaining -= bytes;
    }

    while (remaining != 0)
    {
        const uint32_t chunk = remaining < blockSize ? remaining : blockSize;
        ReadAcrossBlocks(out, chunk);
        out += chunk;
        remaining -= chunk;
    }
}

void BlockReader::ReadAt(void* out, uint32_t size, uint32_t absolutePosition)
{
    const int64_t offset = static_cast<int64_t>(absolutePosition) - static_cast<int64_t>(blockIndex) * blockSize;
    cur = BlockAddress(offset);
    if (offset < 0 || offset + size > blockEnd - blockBegin)
    {
        ReadAcrossBlocks(out, size);
        return;
    }
    memcpy(out, cur, size);
    cur += size;
}

void BlockReader::Skip(uint32_t count)
{
    cur = BlockAddress(CursorOffset() + count);
    if (CursorOffset() > blockEnd - blockBegin)
        SetAbsolutePosition(GetAbsolutePosition());
}

void BlockReader::Align()
{
    cur = BlockAddress((CursorOffset() + 3) & ~static_cast<int64_t>(3));
}

void* BlockReader::FetchResourceImageData(uint32_t offset, uint64_t size)
{
    // Without an image, with a streamed one (no bytes) or with a range past
    // its end there is nothing the caller could safely read.
    if (resourceImage == nullptr || resourceImage->data == nullptr ||
        static_cast<uint64_t>(offset) + size > resourceImage->size)
    {
        EngineString message("Resource image for '");
        message += cacher != nullptr ? cacher->GetPathName() : "";
        message += "' couldn't be loaded!";
        ErrorString(message.c_str());
        return nullptr;
    }
    return resourceImage->data + offset;
}

void BlockReader::SetResourceImageInfo(ResourceImage* const images[3])
{
    for (int i = 0; i < kResourceImageKindCount; ++i)
        resourceImageInfo[i] = images != nullptr ? images[i] : nullptr;
}
