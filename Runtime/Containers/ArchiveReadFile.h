#pragma once
#include <cstdint>
#include "Runtime/FileSystems/FileSystemHandler.h"

class ArchiveReader;
struct ArchiveNode;

// One node of a mounted archive opened for reading. Keeps pointers into the
// reader: the reader must outlive the file. Archives are read-only, so every
// write fails. Used by one thread at a time.
class ArchiveReadFile : public IFile
{
public:
    ArchiveReadFile(ArchiveReader& reader, const ArchiveNode& node);

    bool IsValid() override { return true; }
    bool Close() override { return true; }
    // Fails beyond the node's end (reporting 0 bytes); otherwise reads up to
    // the end of the node and leaves the position behind the bytes read (at
    // `position` itself when the read fails). At the end of the node a read
    // of 0 bytes succeeds unless the node also ends the archive's data.
    [[nodiscard]] bool ReadAt(uint64_t position, uint64_t count, void* buffer, uint64_t& actual) override;
    [[nodiscard]] bool Read(uint64_t count, void* buffer, uint64_t& actual) override;
    [[nodiscard]] bool WriteAt(uint64_t position, uint64_t count, const void* data, uint64_t& actual) override;
    [[nodiscard]] bool Write(uint64_t count, const void* data, uint64_t& actual) override;
    // Origins: 1 from the beginning (also any unknown origin), 2 from the
    // current position, 3 back from the end (offset 1 is the last byte). A
    // target at or beyond the size, or before the start, fails and keeps the position.
    [[nodiscard]] bool Seek(int64_t offset, uint32_t origin) override;
    uint64_t Position() override { return m_Position; }
    bool SetLength(uint64_t) override { return false; }
    uint64_t Size() override;

    const ArchiveNode& GetNode() const { return m_Node; }

private:
    ArchiveReader& m_Reader;
    const ArchiveNode& m_Node; // inside the reader's node vector
    uint64_t m_Position;
};
