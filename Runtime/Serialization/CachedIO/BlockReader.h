#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Serialization/CachedIO/CacheReaderBase.h"

struct ResourceImage;

// The read cursor of every binary transfer: copies from the one locked block
// of a CacheReaderBase while it can and falls back to a slow path when a read
// crosses the block's end. It also guards the range [rangeStart, rangeEnd)
// that one object may read: a slow-path read outside it (or outside the file)
// reports the file as corrupted, and from then on every slow-path read yields
// zero bytes without advancing, so End() tells the caller.
//
// The cursor may point outside the locked block (after Skip, a direct read or
// a positioned read); the fast paths test both ends of the block, so such a
// position always takes the slow path, which locks the right block.
class BlockReader
{
public:
    BlockReader();

    // Locks the block of `position`, limits the first block to the range and
    // moves there.
    void BeginReading(CacheReaderBase& cacher, uint32_t position, uint32_t size);
    void SetAbsolutePosition(uint32_t position);
    uint32_t GetAbsolutePosition() const;
    // Unlocks the block and returns the final position; the caller compares
    // it with the expected size.
    uint32_t End();

    // Typed reads of 1, 2, 4 or 8 bytes at the cursor.
    template<class T>
    void Read(T& value)
    {
        static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "1, 2, 4 or 8 bytes");
        ReadValue(&value, sizeof(T));
    }
    void ReadValue(void* data, size_t size)
    {
        // Compared as distances: cur may be null while no block is locked.
        if (cur != nullptr && cur >= blockBegin && cur <= blockEnd && size <= size_t(blockEnd - cur))
        {
            memcpy(data, cur, size);
            cur += size;
        }
        else
            ReadAcrossBlocks(data, static_cast<uint32_t>(size));
    }

    // Reads at an absolute position; the cursor ends behind the bytes.
    void ReadSInt8At(int8_t& out, uint32_t absolutePosition) { ReadAt(&out, 1, absolutePosition); }
    void ReadByteAt(uint8_t& out, uint32_t absolutePosition) { ReadAt(&out, 1, absolutePosition); }
    void ReadUInt16At(uint16_t& out, uint32_t absolutePosition) { ReadAt(&out, 2, absolutePosition); }
    void ReadUInt32At(uint32_t& out, uint32_t absolutePosition) { ReadAt(&out, 4, absolutePosition); }
    void ReadUInt64At(uint64_t& out, uint32_t absolutePosition) { ReadAt(&out, 8, absolutePosition); }

    // At most one block of data.
    void ReadAcrossBlocks(void* data, uint32_t size);
    // Any size: whole blocks go straight from the source into `data`.
    void ReadDirect(void* data, uint32_t size);
    void Skip(uint32_t count);
    // To the next multiple of 4 within the block; the next read checks bounds.
    void Align();

    // The armed resource image's bytes at `offset`, or null after reporting
    // when no image is armed or the range lies outside it.
    void* FetchResourceImageData(uint32_t offset, uint64_t size);
    void SetResourceImage(ResourceImage* image) { resourceImage = image; }
    // The serialized file's three resource images (kinds 0, 1, 2; each may be null).
    void SetResourceImageInfo(ResourceImage* const images[3]);

    bool IsOutOfBounds() const { return outOfBounds; }
    CacheReaderBase* GetCacher() const { return cacher; }

    uint8_t* cur;                  // read position, possibly outside the locked block
    uint8_t* blockBegin;           // first byte of the locked block
    uint8_t* blockEnd;             // one past its last valid byte
    CacheReaderBase* cacher;       // not owned
    int32_t blockIndex;            // -1 when no block is locked
    uint32_t blockSize;
    uint32_t rangeStart;           // readable range [rangeStart, rangeEnd)
    uint32_t rangeEnd;
    bool outOfBounds;              // sticky: a bounds check or a source read failed
    ResourceImage* resourceImage;  // armed image, or null
    ResourceImage* resourceImageInfo[3];

private:
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    void ReadAt(void* out, uint32_t size, uint32_t absolutePosition);
    bool CheckBounds(uint32_t position, uint32_t size);
    void ReportOutOfBounds();
    void LockBlock(uint32_t index);
    void UnlockBlock();
    uint8_t* BlockAddress(int64_t offset) const;
    int64_t CursorOffset() const;
};
