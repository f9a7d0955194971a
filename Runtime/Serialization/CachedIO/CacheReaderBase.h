#pragma once
#include <cstdint>

// A source that hands out its contents in fixed-size blocks for BlockReader.
// Positions and lengths are 32-bit: the serialized formats read through it
// store 32-bit offsets.
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() {}

    // Copies `size` bytes from absolute `position` into `data` past the block
    // cache. True when every byte was read.
    [[nodiscard]] virtual bool ReadUncached(void* data, uint32_t position, uint32_t size) = 0;
    // Makes block `block` available as [begin, end). False when its bytes
    // could not be read; the range is then empty and must not be used.
    [[nodiscard]] virtual bool AcquireBlock(uint32_t block, uint8_t*& begin, uint8_t*& end) = 0;
    virtual void ReleaseBlock(uint32_t block) = 0;
    virtual uint32_t GetBlockSize() const = 0;
    // Names the source in messages.
    virtual const char* GetPathName() const = 0;
    virtual uint32_t GetFileLength() const = 0;
    // The whole contents when they lie in one memory area; the base reports
    // that it cannot and answers null.
    virtual uint8_t* GetAddressOfMemory();
};
