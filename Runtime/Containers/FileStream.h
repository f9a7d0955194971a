#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/FileSystems/File.h"

// One file of a streamed container's directory. It occupies [start, end) of
// the plain data (the decoded data section, counted from the directory's
// first byte).
// The file whose lock marks a cache folder as in use by a download.
constexpr char kCacheLockFileName[] = "__lock";

struct StreamFileEntry
{
    EngineString name; // relative, as the directory gives it
    EngineString path; // empty until the last byte is written; then storage directory joined with name
    uint32_t end;
    uint32_t start;
};

// What GetKind answers. The disk-cache kinds publish their levels only once
// the whole stream is finished (their files move into the cache at the end).
enum FileStreamKind
{
    kFileStreamCompressedMemory = 0,
    kFileStreamCompressedDiskCache = 1,
    kFileStreamUncompressedMemory = 2,
    kFileStreamUncompressedDiskCache = 3
};

inline bool IsDiskCacheFileStreamKind(int kind)
{
    return kind == kFileStreamCompressedDiskCache || kind == kFileStreamUncompressedDiskCache;
}

// Receives the data section of a streamed container in order, from the web
// stream's decompression thread, and writes every file its directory lists
// into a storage directory as the bytes go by. The families differ in what
// they are fed (LZMA-alone or plain bytes); the variants differ in where the
// storage lives (memory file system here, download cache elsewhere).
//
// Threads: everything runs on the decompression thread except the readers
// of the directory, the error and the sizes, which take the mutex (or read
// atomics) and may run anywhere.
class FileStream
{
public:
    virtual ~FileStream();

    virtual void Feed(const uint8_t* bytes, size_t length) = 0;
    // Checks the files (directory read, every file complete, CRC) and
    // completes the storage; sets the error on failure.
    virtual void Finish() = 0;
    virtual void Cancel() = 0;
    virtual int GetKind() const = 0;
    virtual uint32_t GetExpectedSize() const = 0;
    virtual uint32_t GetProcessedSize() const = 0;
    // Appends an entry with an empty path.
    virtual void AddFile(const char* name, uint32_t start, uint32_t end);

    // 0 = no check.
    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }

    bool HasError() const;
    // The first error; empty when there is none.
    EngineString GetError() const;
    bool IsCancelled() const { return m_Cancelled.load(); }

    // Copies of state the decompression thread changes.
    void GetDirectory(std::vector<StreamFileEntry>& entries) const;
    EngineString GetStorageDirectory() const;
    bool IsDirectoryParsed() const { return m_DirectoryParsed.load(); }
    // Bytes written into the files (plus what a storage adds, such as an info file).
    uint64_t GetWrittenBytes() const { return m_WrittenBytes.load(); }

protected:
    FileStream();

    // Keeps the first error.
    void SetError(const char* message);
    void SetErrorFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The file writer: `bytes` are the plain data at [position, position + length).
    void WritePlainData(uint32_t position, const uint8_t* bytes, size_t length);
    // The shared part of Finish: nothing when cancelled or failed; then the
    // checks; then FinishStorage. True when everything succeeded.
    [[nodiscard]] bool FinishFiles();

    // Called once the directory has been read; chooses and creates the
    // storage directory (SetStorageDirectory). False after setting the error.
    [[nodiscard]] virtual bool CreateStorage() = 0;
    [[nodiscard]] virtual bool FinishStorage() { return true; }
    // The most plain data the stream can deliver: a directory that cannot fit
    // in it is rejected at once instead of being waited for.
    virtual uint32_t GetPlainSizeLimit() const = 0;

    // The storage of the memory variants: a fresh directory under "mem:/".
    [[nodiscard]] bool CreateMemoryStorage();
    void SetStorageDirectory(const EngineString& path);

    // Guards the directory, the storage directory's name and the error.
    mutable Mutex m_Mutex;
    std::atomic<bool> m_Cancelled;
    File m_LockFile; // "__lock" in the storage directory, open while writing
    File m_DataFile; // the file being written; see m_CurrentEntry
    std::atomic<uint64_t> m_WrittenBytes;

private:
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Reads the directory from the accumulated plain data.
    int ParseDirectory();
    void StartStorage();
    void WritePass(uint64_t position, const uint8_t* bytes, size_t length);
    void DeleteStorage();

    std::vector<StreamFileEntry> m_Directory; // directory order; guarded by m_Mutex
    EngineString m_StorageDirectory;          // empty until CreateStorage; guarded by m_Mutex
    EngineString m_Error;                     // guarded by m_Mutex
    std::atomic<bool> m_HasError;
    uint32_t m_ExpectedCRC;
    uint32_t m_RunningCRC;
    std::atomic<bool> m_DirectoryParsed;
    dynamic_array<uint8_t> m_DirectoryBuffer; // plain data until the directory parses
    int m_CurrentEntry;                       // index of the entry m_DataFile writes; -1 for none
};

// Where a memory variant stores a directory's files: "mem:/" followed by the
// last component of the first entry's name when that names a bundle
// ("CAB-", "BuildPlayer-" or "CustomAssetBundle-"), else the first free
// "mem:/OrvixWebStream-<i>". The directory is created; empty when none could be.
EngineString CreateMemoryStreamDirectory(const std::vector<StreamFileEntry>& directory);
