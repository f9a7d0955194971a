/*
 * Block readers over borrowed memory, one for a contiguous array and one for a list of blocks.
 * They keep only pointers and lengths, so the memory has to stay in place and alive while a reader
 * or a range it handed out is in use.
 */
#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/CachedIO/CacheReaderBase.h"

// Reads one byte array (not owned) in blocks of 256 bytes.
class MemoryCacheReader : public CacheReaderBase
{
public:
    MemoryCacheReader(const void* data, uint32_t size);
    // Pointer and size are taken once; growing the array afterwards can leave the reader on old
    // storage.
    explicit MemoryCacheReader(const dynamic_array<uint8_t>& array);

    [[nodiscard]] bool ReadUncached(void* data, uint32_t position, uint32_t size) override;
    // A block at or past the end is empty (null range).
    [[nodiscard]] bool AcquireBlock(uint32_t block, uint8_t*& begin, uint8_t*& end) override;
    void ReleaseBlock(uint32_t block) override;
    uint32_t GetBlockSize() const override { return kBlockSize; }
    const char* GetPathName() const override { return "MemoryStream"; }
    uint32_t GetFileLength() const override { return m_Size; }
    uint8_t* GetAddressOfMemory() override { return m_Data; }

    // Acquires minus releases: zero once each acquired block has been given back.
    int GetLockCount() const { return m_LockCount; }

    enum { kBlockSize = 256 };

private:
    uint8_t* m_Data;
    uint32_t m_Size;
    int m_LockCount;
};

// Reads a list of equal blocks (not owned), such as a BlockMemoryCacheWriter's.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    // The list needs an entry for each started block: a length of 600 with 256-byte blocks needs
    // three.
    MemoryCacherReadBlocks(uint8_t** blocks, uint32_t length, uint32_t blockSize);

    [[nodiscard]] bool ReadUncached(void* data, uint32_t position, uint32_t size) override;
    [[nodiscard]] bool AcquireBlock(uint32_t block, uint8_t*& begin, uint8_t*& end) override;
    // Acquiring takes no lock or count here, so there is nothing to undo.
    void ReleaseBlock(uint32_t) override {}
    uint32_t GetBlockSize() const override { return m_BlockSize; }
    const char* GetPathName() const override { return "none"; }
    uint32_t GetFileLength() const override { return m_Length; }
    uint8_t* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
    uint8_t** m_Blocks;
    uint32_t m_Length;
    uint32_t m_BlockSize;
};
