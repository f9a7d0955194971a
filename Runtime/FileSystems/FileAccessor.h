#pragma once
#include <cstdint>
#include "Runtime/FileSystems/FileEntry.h"

// Opens an entry and moves bytes through the handler bound to it. Every
// forward answers false or 0 when the entry has no handler. Once opened
// (successfully or not) the accessor closes its entry when it goes away.
class FileAccessor
{
public:
    FileAccessor();
    virtual ~FileAccessor();

    // Binds a copy of the entry and opens it; `flags` go to the handler.
    // An accessor that is already open closes its entry first.
    [[nodiscard]] bool Open(const FileEntry& entry, uint32_t mode, uint32_t flags = 0);
    [[nodiscard]] bool Open(const char* path, uint32_t mode, uint32_t flags = 0);

    [[nodiscard]] bool Read(uint64_t count, void* buffer, uint64_t& actual);
    [[nodiscard]] bool Write(uint64_t count, const void* data, uint64_t& actual);
    [[nodiscard]] bool ReadAt(uint64_t position, uint64_t count, void* buffer, uint64_t& actual);
    [[nodiscard]] bool WriteAt(uint64_t position, uint64_t count, const void* data, uint64_t& actual);
    [[nodiscard]] bool Seek(int64_t offset, uint32_t origin);
    uint64_t Size();
    // True when never opened; otherwise the handler's close.
    bool Close();

    const FileEntry& GetEntry() const { return m_Entry; }

private:
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    FileEntry m_Entry;
    bool m_IsOpen; // set by Open, never cleared
};

// Copies the reader's whole size to the writer in steps of at most 64 KiB.
// A size of 0 copies nothing. A failed or empty read, or a write that moves
// fewer bytes than were read, answers false; otherwise the answer is the
// writer's close.
[[nodiscard]] bool CopyAccessorBytes(FileAccessor& reader, FileAccessor& writer);
