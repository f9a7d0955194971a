#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/CachedIO/CacheWriterBase.h"

// Writes into one growable byte array (not owned) in blocks of 256 bytes.
class MemoryCacheWriter : public CacheWriterBase
{
public:
    explicit MemoryCacheWriter(dynamic_array<uint8_t>& array);

    // Sets the array's size and shrinks owned storage to exactly that.
    [[nodiscard]] bool FinishWriting(uint32_t size) override;
    void AcquireBlock(uint32_t block, uint8_t*& begin, uint8_t*& end) override;
    void ReleaseBlock(uint32_t block) override;
    uint32_t GetBlockSize() const override { return kBlockSize; }
    const char* GetPathName() const override { return "MemoryStream"; }
    uint32_t GetFileLength() const override { return static_cast<uint32_t>(m_Array.size()); }

    int GetLockCount() const { return m_LockCount; }

    enum { kBlockSize = 256 };

private:
    dynamic_array<uint8_t>& m_Array;
    int m_LockCount;
};

// Writes into a growing list of 256-byte blocks (aligned to 16, owned) that
// a MemoryCacherReadBlocks reads back.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    explicit BlockMemoryCacheWriter(MemLabelIdentifier label);
    ~BlockMemoryCacheWriter() override;

    // Stores the length and keeps exactly size / 256 + 1 blocks.
    [[nodiscard]] bool FinishWriting(uint32_t size) override;
    void AcquireBlock(uint32_t block, uint8_t*& begin, uint8_t*& end) override;
    void ReleaseBlock(uint32_t block) override;
    uint32_t GetBlockSize() const override { return kBlockSize; }
    const char* GetPathName() const override { return "MemoryStream"; }
    uint32_t GetFileLength() const override { return m_Length; }

    uint8_t** GetCacheBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    int GetLockCount() const { return m_LockCount; }

    enum { kBlockSize = 256 };

private:
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    uint32_t m_Length;
    int m_LockCount;
    MemLabelIdentifier m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
