#pragma once
#include <cstdint>
#include "Platform/GIKit/GeoCore.h"

class FileAccessor;

// The kit's byte stream over an open engine file, through one 4096-byte
// block that serves small reads and gathers small writes. The first failure
// clears the ok flag for good.
class OrvixGeoStream : public Geo::IGeoStream
{
public:
    enum { kBlockSize = 4096 };

    explicit OrvixGeoStream(FileAccessor& file);
    // Writes out what is still gathered.
    ~OrvixGeoStream() override;

    size_t Write(const void* data, size_t elementSize, size_t count) override;
    size_t Read(void* data, size_t elementSize, size_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    // Always succeeds; a later read past the end fails.
    bool SetPosition(uint64_t position) override;
    bool IsEof() const override { return false; }
    uint64_t GetSize() const override { return m_Size; }
    bool IsOk() const override { return m_Ok; }
    // False (and the ok flag cleared) when the gathered bytes could not be written.
    [[nodiscard]] bool Flush();

private:
    bool BlockHolds(uint64_t position, uint64_t length) const
    {
        return position >= m_BlockOffset && position + length <= m_BlockOffset + m_BlockLength;
    }

    FileAccessor& m_File;
    bool m_Ok = true;
    uint64_t m_Position = 0;
    uint64_t m_Size = 0;
    uint64_t m_BlockOffset = 0;
    uint64_t m_BlockLength = 0;
    bool m_BlockHoldsWrites = false;
    uint8_t m_Block[kBlockSize];
};
