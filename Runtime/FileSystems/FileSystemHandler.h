#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The handler interface that every file system of the engine implements
// (local files, memory files, bundle redirects, archives), and the small
// records that go with it. Paths use '/'.

class FileEntry;

// Argument `mode` of Open; any other value makes Open fail.
enum FileOpenMode
{
    kFileReadPermission = 0,      // read an existing file
    kFileWritePermission = 1,     // create, or cut an existing file to length 0
    kFileReadWritePermission = 2, // read and write; a missing file is created
    kFileAppendPermission = 3     // write with the position at the end
};

// Argument `origin` of Seek; any other value counts from the beginning.
enum FileSeekOrigin
{
    kFileSeekBegin = 1,
    kFileSeekCurrent = 2,
    kFileSeekEnd = 3
};

// Argument `flags` of Enumerate: each set bit leaves a kind of entry out.
// "Hidden" means the name (the text after the last '/') begins with '.'.
enum FileEnumerateFlags
{
    kEnumerateSkipHiddenFiles = 0x02,
    kEnumerateSkipHiddenDirectories = 0x04,
    kEnumerateSkipFiles = 0x08,       // files that are not hidden
    kEnumerateSkipDirectories = 0x10, // directories that are not hidden
    kEnumerateSkipDotNames = 0x20     // any entry whose name begins with '.'
};

// Seconds since 1970-01-01 UTC; the two words are never set here. All zero
// means that no time is known. The count is 64-bit so that times after
// January 2038 stay right; the record lives only in memory.
struct DateTime
{
    uint16_t word0;
    uint16_t word1;
    int64_t seconds;
};
static_assert(sizeof(DateTime) == 16, "two 16-bit words and a 64-bit count");

inline DateTime ClearedDateTime()
{
    DateTime time = {0, 0, 0};
    return time;
}

inline DateTime DateTimeFromSeconds(int64_t seconds)
{
    DateTime time = {0, 0, seconds};
    return time;
}

// Path buffers hold at most 1039 characters and the terminating NUL.
enum { kFileEntryPathCapacity = 1040 };

// One record of a directory listing.
struct FileEntryInfo
{
    char path[kFileEntryPathCapacity]; // full path as the listing handler forms it
    DateTime modificationTime;
    bool isDirectory;
    bool isSymLink;
    bool isHidden;
};

// Whether Enumerate's `flags` leave the listed entry out. Bits 0x02 to 0x10
// look at `isHidden`, bit 0x20 at the name after the last '/'.
bool IsLeftOutByEnumerateFlags(const FileEntryInfo& info, uint32_t flags);

// Appends a record holding `path`, the rest of it for the caller to fill;
// null, appending nothing, when the path is longer than a record holds. A
// listed path cut to fit would name another file or none: listings leave
// such entries out.
FileEntryInfo* AppendListedPath(dynamic_array<FileEntryInfo>& list, const char* path, size_t length);

// Byte-level operations on an open entry. Counts and positions are 64-bit;
// `actual` receives the number of bytes moved.
class FileAccessorHandler
{
public:
    virtual ~FileAccessorHandler() {}

    // On success stores the per-open state in the entry's `file`.
    [[nodiscard]] virtual bool Open(FileEntry& entry, uint32_t mode, uint32_t flags) = 0;
    [[nodiscard]] virtual bool ReadAt(FileEntry& entry, uint64_t position, uint64_t count, void* buffer, uint64_t& actual) = 0;
    [[nodiscard]] virtual bool Read(FileEntry& entry, uint64_t count, void* buffer, uint64_t& actual) = 0;
    [[nodiscard]] virtual bool WriteAt(FileEntry& entry, uint64_t position, uint64_t count, const void* data, uint64_t& actual) = 0;
    [[nodiscard]] virtual bool Write(FileEntry& entry, uint64_t count, const void* data, uint64_t& actual) = 0;
    // Ends the open state; the entry's `file` becomes null.
    virtual bool Close(FileEntry& entry) = 0;
    [[nodiscard]] virtual bool Seek(FileEntry& entry, int64_t offset, uint32_t origin) = 0;
    virtual uint64_t Position(FileEntry& entry) = 0;
    virtual bool SetLength(FileEntry& entry, uint64_t length) = 0;
    // 0 when unknown.
    virtual uint64_t Size(const FileEntry& entry) = 0;
};

// Path, directory and metadata operations of one file system.
class FileSystemHandler : public FileAccessorHandler
{
public:
    // Whether this handler serves the path; asked only of mounted handlers,
    // with the path as the caller gave it.
    virtual bool ClaimsPath(const char* path) = 0;
    virtual EngineString ToAbsolute(const char* path) = 0;
    virtual bool IsAbsolute(const char* path) = 0;
    // Sets the entry's `handler` and `accessorHandler` (and may rewrite its path).
    virtual void Bind(FileEntry& entry) = 0;
    virtual void Unbind(FileEntry& entry) = 0;
    // "Local", "Memory", "ArchiveRedirect" or "Archive".
    virtual const char* GetName() const = 0;
    virtual bool GetParentDirectory(const char* path, EngineString& parent) = 0;
    // Points into `path`: the text after the last separator.
    virtual const char* GetLastPathComponent(const char* path) = 0;
    virtual bool IsDirectory(const FileEntry& entry) = 0;
    virtual bool IsSymLink(const FileEntry& entry) = 0;
    // Cleared when unknown.
    virtual DateTime GetModificationTime(const FileEntry& entry) = 0;
    // Whether the file (or any file below a directory) is in use for writing.
    virtual bool IsLocked(const FileEntry& entry) = 0;
    virtual bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t values) = 0;
    [[nodiscard]] virtual bool CreateAsFile(FileEntry& entry) = 0;
    // One directory level.
    [[nodiscard]] virtual bool CreateAsDirectory(FileEntry& entry) = 0;
    // A directory with contents only when `recursive`.
    [[nodiscard]] virtual bool Delete(FileEntry& entry, bool recursive) = 0;
    // Delete(entry, true), reporting its result.
    [[nodiscard]] virtual bool DeleteRecursive(FileEntry& entry);
    // `target` becomes the entry itself or, for a symbolic link, what it names.
    [[nodiscard]] virtual bool ResolveLink(const FileEntry& entry, FileEntry& target) = 0;
    // Copies a file within this handler.
    [[nodiscard]] virtual bool Copy(FileEntry& source, FileEntry& destination) = 0;
    // Renames within this handler; false unless a handler can.
    [[nodiscard]] virtual bool Move(FileEntry& source, FileEntry& destination);
    // Appends one record per entry below the directory. `reserved` is passed
    // on unchanged when recursing.
    [[nodiscard]] virtual bool Enumerate(const FileEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive,
                           uint32_t* reserved, uint32_t flags) = 0;
    virtual bool Exists(const FileEntry& entry) = 0;
};

// The per-open file object of handlers that keep one in an entry's `file`
// (memory and archive files). Not copyable.
class IFile
{
public:
    IFile() {}
    virtual ~IFile() {}
    virtual bool IsValid() = 0;
    virtual bool Close() = 0;
    [[nodiscard]] virtual bool ReadAt(uint64_t position, uint64_t count, void* buffer, uint64_t& actual) = 0;
    [[nodiscard]] virtual bool Read(uint64_t count, void* buffer, uint64_t& actual) = 0;
    [[nodiscard]] virtual bool WriteAt(uint64_t position, uint64_t count, const void* data, uint64_t& actual) = 0;
    [[nodiscard]] virtual bool Write(uint64_t count, const void* data, uint64_t& actual) = 0;
    [[nodiscard]] virtual bool Seek(int64_t offset, uint32_t origin) = 0;
    virtual uint64_t Position() = 0;
    virtual bool SetLength(uint64_t length) = 0;
    virtual uint64_t Size() = 0;

private:
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;
};

// A handler whose open entries hold an IFile in `file` (stored as IFile*):
// the byte operations go to that file; an entry that is not open answers
// false, 0 bytes and position 0.
class IFileHandler : public FileSystemHandler
{
public:
    [[nodiscard]] bool ReadAt(FileEntry& entry, uint64_t position, uint64_t count, void* buffer, uint64_t& actual) override;
    [[nodiscard]] bool Read(FileEntry& entry, uint64_t count, void* buffer, uint64_t& actual) override;
    [[nodiscard]] bool WriteAt(FileEntry& entry, uint64_t position, uint64_t count, const void* data, uint64_t& actual) override;
    [[nodiscard]] bool Write(FileEntry& entry, uint64_t count, const void* data, uint64_t& actual) override;
    [[nodiscard]] bool Seek(FileEntry& entry, int64_t offset, uint32_t origin) override;
    uint64_t Position(FileEntry& entry) override;

protected:
    static IFile* OpenIFileOf(const FileEntry& entry);
};

// Base of the handlers whose content cannot change (archives, the bundle
// redirect). Every writing operation answers false (no bytes moved) and is
// reported once per operation and path through the central logger, so a
// caller that writes to such a path learns why it failed. Such handlers keep
// no links, locks or times: those queries answer false or cleared, and
// Unbind does nothing, unless a handler overrides them.
//
// Derives from IFileHandler: the read operations go to the entry's open
// IFile, and answer false, 0 bytes and position 0 when none is open, which
// is also right for a handler that never opens anything.
class ReadOnlyFileSystemHandler : public IFileHandler
{
public:
    [[nodiscard]] bool WriteAt(FileEntry& entry, uint64_t position, uint64_t count, const void* data, uint64_t& actual) override;
    [[nodiscard]] bool Write(FileEntry& entry, uint64_t count, const void* data, uint64_t& actual) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;
    bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t values) override;
    [[nodiscard]] bool CreateAsFile(FileEntry& entry) override;
    [[nodiscard]] bool CreateAsDirectory(FileEntry& entry) override;
    [[nodiscard]] bool Delete(FileEntry& entry, bool recursive) override;
    [[nodiscard]] bool DeleteRecursive(FileEntry& entry) override;
    [[nodiscard]] bool Copy(FileEntry& source, FileEntry& destination) override;
    [[nodiscard]] bool Move(FileEntry& source, FileEntry& destination) override;

    void Unbind(FileEntry& entry) override;
    bool IsSymLink(const FileEntry& entry) override;
    // Nothing is ever open for writing.
    bool IsLocked(const FileEntry& entry) override;
    DateTime GetModificationTime(const FileEntry& entry) override;
    [[nodiscard]] bool ResolveLink(const FileEntry& entry, FileEntry& target) override;

protected:
    // Reports "<operation> refused: <path> is on the read-only <name> file
    // system" once per distinct text, and answers false.
    bool RefuseWrite(const char* operation, const char* path) const;
};

// Whether an Open mode writes (write, read-write or append).
bool IsWritingOpenMode(uint32_t mode);
