#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Serialization/CachedIO/CacheWriterBase.h"

// The write cursor of every binary transfer: copies into the one locked block
// of a CacheWriterBase and moves to the next block when a write reaches the
// block's end. The cursor always lies strictly inside the locked block.
class BlockWriter
{
public:
    BlockWriter();

    void BeginWriting(CacheWriterBase& cacher);

    // Typed writes of 1, 2, 4 or 8 bytes.
    template<class T>
    void Write(const T& value)
    {
        static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "1, 2, 4 or 8 bytes");
        WriteValue(&value, sizeof(T));
    }
    void WriteValue(const void* data, size_t size)
    {
        if (cur != nullptr && cur <= blockEnd && size < size_t(blockEnd - cur))
        {
            memcpy(cur, data, size);
            cur += size;
        }
        else
            WriteAcrossBlocks(data, static_cast<uint32_t>(size));
    }
    // Any size, split into pieces of at most one block.
    void Write(const void* data, uint32_t size);
    // At most one block; a larger write is refused (nothing is written).
    void WriteAcrossBlocks(const void* data, uint32_t size);

    // Moves within the current block or into the next one; any other target
    // leaves the writer where it is.
    void SetPosition(uint32_t position);
    uint32_t GetPosition() const;
    // Zero bytes up to the next multiple of 4.
    void Align();
    // Unlocks the block and fixes the length at the position.
    [[nodiscard]] bool FinishWriting();

    uint8_t* cur;
    uint8_t* blockBegin;
    uint8_t* blockEnd;
    int32_t blockIndex;
    CacheWriterBase* cacher; // not owned

private:
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;
};
