#pragma once
#include "Runtime/FileSystems/LocalFileSystemHandler.h"

// The handler operations of the device's file system on POSIX calls. Keeps
// no state: one instance serves all threads. An open entry holds its
// buffered stream in `file` and the last stream error in `error`.
//
// Positions are 64-bit throughout (the streams use off_t), so files above
// 2 GiB are served. Relative paths are made absolute against the registry's
// current directory when an entry is bound, so the process's working
// directory matters only while the current directory is empty.
class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    [[nodiscard]] bool Open(FileEntry& entry, uint32_t mode, uint32_t flags) override;
    [[nodiscard]] bool ReadAt(FileEntry& entry, uint64_t position, uint64_t count, void* buffer, uint64_t& actual) override;
    // False at end of file: it answers true only when at least one byte was read.
    [[nodiscard]] bool Read(FileEntry& entry, uint64_t count, void* buffer, uint64_t& actual) override;
    [[nodiscard]] bool WriteAt(FileEntry& entry, uint64_t position, uint64_t count, const void* data, uint64_t& actual) override;
    [[nodiscard]] bool Write(FileEntry& entry, uint64_t count, const void* data, uint64_t& actual) override;
    bool Close(FileEntry& entry) override;
    [[nodiscard]] bool Seek(FileEntry& entry, int64_t offset, uint32_t origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;
    uint64_t Size(const FileEntry& entry) override;

    bool ClaimsPath(const char* path) override;
    EngineString ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void Bind(FileEntry& entry) override;
    void Unbind(FileEntry& entry) override;
    const char* GetName() const override;
    bool GetParentDirectory(const char* path, EngineString& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(const FileEntry& entry) override;
    bool IsSymLink(const FileEntry& entry) override;
    DateTime GetModificationTime(const FileEntry& entry) override;
    bool IsLocked(const FileEntry& entry) override;
    bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t values) override;
    [[nodiscard]] bool CreateAsFile(FileEntry& entry) override;
    [[nodiscard]] bool CreateAsDirectory(FileEntry& entry) override;
    [[nodiscard]] bool Delete(FileEntry& entry, bool recursive) override;
    [[nodiscard]] bool ResolveLink(const FileEntry& entry, FileEntry& target) override;
    [[nodiscard]] bool Copy(FileEntry& source, FileEntry& destination) override;
    [[nodiscard]] bool Move(FileEntry& source, FileEntry& destination) override;
    [[nodiscard]] bool Enumerate(const FileEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive,
                   uint32_t* reserved, uint32_t flags) override;
    bool Exists(const FileEntry& entry) override;

private:
    [[nodiscard]] bool EnumerateFolder(const char* folder, dynamic_array<FileEntryInfo>& list, bool recursive,
                         uint32_t* reserved, uint32_t flags);
};
