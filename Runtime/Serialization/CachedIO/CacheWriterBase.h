#pragma once
#include <cstdint>

// A sink that takes its contents in fixed-size blocks from BlockWriter.
class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() {}

    // Fixes the final length; true on success.
    [[nodiscard]] virtual bool FinishWriting(uint32_t size) = 0;
    // Makes block `block` writable as [begin, end), creating it when needed.
    virtual void AcquireBlock(uint32_t block, uint8_t*& begin, uint8_t*& end) = 0;
    virtual void ReleaseBlock(uint32_t block) = 0;
    virtual uint32_t GetBlockSize() const = 0;
    virtual const char* GetPathName() const = 0;
    virtual uint32_t GetFileLength() const = 0;
    // The base reports that it cannot and answers null.
    virtual uint8_t* GetAddressOfMemory();
};
