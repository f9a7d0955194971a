#include "Runtime/Containers/FileStream.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "Runtime/Containers/ArchiveFormat.h"
#include "Runtime/Containers/FileStreamMessages.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/FileSystems/FileSystem.h"
#include "Runtime/FileSystems/FileSystemHandler.h"

namespace
{
// Flags given to the storage directory (on local files: kept out of backups).
const uint32_t kStorageDirectoryFlags = 3;
// The smallest directory entry: an empty name's NUL and two u32.
const uint64_t kMinimumDirectoryEntrySize = 1 + 4 + 4;
const int kMaxNumberedStreamDirectories = 9999;

uint32_t ReadBigEndianU32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// Whether a path reaches its file whole: a file entry keeps only the first
// kFileEntryPathCapacity - 1 characters, and two longer paths that begin
// alike would name one file.
bool PathFitsFileEntry(const EngineString& path)
{
    return path.size() < kFileEntryPathCapacity;
}

// A free name that could be made a directory.
bool TryClaimDirectory(const EngineString& candidate)
{
    if (!PathFitsFileEntry(candidate))
        return false;
    if (FileExists(candidate.c_str()) || DirectoryExists(candidate.c_str()))
        return false;
    return GetFileSystem().CreateDirectoryTree(candidate.c_str());
}
} // namespace

EngineString CreateMemoryStreamDirectory(const std::vector<StreamFileEntry>& directory)
{
    const EngineString base(kMemoryFileSystemPrefix);
    if (!directory.empty())
    {
        const EngineString component = GetFileNameOfPath(directory[0].name);
        static const char* const kBundleMarkers[] = {"CAB-", "BuildPlayer-", "CustomAssetBundle-"};
        for (const char* marker : kBundleMarkers)
        {
            if (component.find(marker) == EngineString::npos)
                continue;
            const EngineString candidate = base + component;
            if (TryClaimDirectory(candidate))
                return candidate;
            break;
        }
    }
    const EngineString numberedBase = JoinPath(base, "OrvixWebStream-");
    for (int i = 1; i <= kMaxNumberedStreamDirectories; ++i)
    {
        char number[16];
        snprintf(number, sizeof(number), "%i", i);
        const EngineString candidate = numberedBase + number;
        if (TryClaimDirectory(candidate))
            return candidate;
    }
    return EngineString();
}

FileStream::FileStream()
    : m_Cancelled(false)
    , m_WrittenBytes(0)
    , m_HasError(false)
    , m_ExpectedCRC(0)
    , m_RunningCRC(0)
    , m_DirectoryParsed(false)
    , m_DirectoryBuffer(kMemFile)
    , m_CurrentEntry(-1)
{
}

FileStream::~FileStream()
{
    DeleteStorage();
}

// The files live exactly as long as the stream: a storage directory that
// still exists (a disk-cache variant has moved its own away) goes with
// everything written into it. Every file lies below the storage directory,
// so one recursive delete takes them all (deleting them one by one costs a
// scan of the memory file system per file).
void FileStream::DeleteStorage()
{
    EngineString storage = GetStorageDirectory();
    if (storage.empty() || !IsFileSystemCreated() || !DirectoryExists(storage.c_str()))
        return;
    // The storage is deleted next; Close logs a failure of its own.
    (void)m_DataFile.Close();
    (void)m_LockFile.Close();
    m_CurrentEntry = -1;
    // Best effort: what cannot go now goes at the next clean-up.
    (void)DeletePath(storage.c_str());
}

void FileStream::AddFile(const char* name, uint32_t start, uint32_t end)
{
    StreamFileEntry entry;
    entry.name = name;
    entry.start = start;
    entry.end = end;
    MutexAutoLock lock(m_Mutex);
    m_Directory.push_back(entry);
}

bool FileStream::HasError() const
{
    return m_HasError.load();
}

EngineString FileStream::GetError() const
{
    MutexAutoLock lock(m_Mutex);
    return m_Error;
}

void FileStream::GetDirectory(std::vector<StreamFileEntry>& entries) const
{
    MutexAutoLock lock(m_Mutex);
    entries = m_Directory;
}

EngineString FileStream::GetStorageDirectory() const
{
    MutexAutoLock lock(m_Mutex);
    return m_StorageDirectory;
}

void FileStream::SetStorageDirectory(const EngineString& path)
{
    MutexAutoLock lock(m_Mutex);
    m_StorageDirectory = path;
}

void FileStream::SetError(const char* message)
{
    MutexAutoLock lock(m_Mutex);
    if (m_HasError.load())
        return;
    m_Error = message;
    m_HasError.store(true);
}

void FileStream::SetErrorFormat(const char* format, ...)
{
    char message[512];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    SetError(message);
}

bool FileStream::CreateMemoryStorage()
{
    GetFileSystem().MountMemoryFileSystem();
    std::vector<StreamFileEntry> directory;
    GetDirectory(directory);
    const EngineString storage = CreateMemoryStreamDirectory(directory);
    SetStorageDirectory(storage);
    if (storage.empty())
    {
        SetError(kFileStreamErrorCreateDirectory);
        return false;
    }
    return true;
}

int FileStream::ParseDirectory()
{
    const uint8_t* start = m_DirectoryBuffer.data();
    const uint8_t* end = start + m_DirectoryBuffer.size();
    const uint64_t limit = GetPlainSizeLimit();
    // A count whose entries cannot fit in the stream would otherwise keep
    // every byte of it in the buffer, parsed again at each step.
    if (m_DirectoryBuffer.size() >= 4 && 4 + ReadBigEndianU32(start) * kMinimumDirectoryEntrySize > limit)
        return kStreamDirectoryInvalid;

    std::vector<StreamDirectoryEntry> entries;
    const StreamDirectoryResult result = ParseStreamDirectory(start, end, entries);
    if (result != kStreamDirectoryParsed)
        return result;
    for (const StreamDirectoryEntry& entry : entries)
    {
        if (uint64_t(entry.offset) + entry.size > limit)
            return kStreamDirectoryInvalid; // a file past the end of the data never completes
    }

    MutexAutoLock lock(m_Mutex);
    m_Directory.clear();
    for (const StreamDirectoryEntry& entry : entries)
        AddFile(entry.name.c_str(), entry.offset, entry.offset + entry.size);
    return kStreamDirectoryParsed;
}

void FileStream::StartStorage()
{
    const EngineString storage = GetStorageDirectory();
    SetPathFlags(storage.c_str(), kStorageDirectoryFlags, kStorageDirectoryFlags);
    // Marks the folder as being written; nothing depends on the open succeeding.
    (void)m_LockFile.Open(JoinPath(storage, kCacheLockFileName).c_str(), kFileWritePermission);
    if (m_ExpectedCRC != 0)
        m_RunningCRC = CRC32Init();
}

void FileStream::WritePlainData(uint32_t position, const uint8_t* bytes, size_t length)
{
    if (m_DirectoryParsed.load())
    {
        WritePass(position, bytes, length);
        return;
    }

    m_DirectoryBuffer.insert(m_DirectoryBuffer.end(), bytes, bytes + length);
    const int result = ParseDirectory();
    if (result == kStreamDirectoryIncomplete)
        return; // more data is needed
    if (result == kStreamDirectoryInvalid)
    {
        SetError(kFileStreamErrorReadDirectory);
        m_DirectoryBuffer.clear_dealloc();
        return;
    }

    m_DirectoryParsed.store(true);
    if (CreateStorage())
    {
        StartStorage();
        // The buffer holds the plain data from its first byte, so a file that
        // began before the directory was complete still gets all its bytes.
        WritePass(0, m_DirectoryBuffer.data(), m_DirectoryBuffer.size());
    }
    m_DirectoryBuffer.clear_dealloc();
}

// One pass over the entries in directory order. Entries are in data order
// and do not overlap (the directory parse rejects anything else), so at most
// one file is open at a time and one pass reaches every file the bytes touch.
void FileStream::WritePass(uint64_t position, const uint8_t* bytes, size_t length)
{
    const uint64_t chunkEnd = position + length;
    const EngineString storage = GetStorageDirectory();
    bool clean = true;
    const size_t count = m_Directory.size(); // only this thread changes the directory
    for (size_t i = 0; i < count; ++i)
    {
        const StreamFileEntry& entry = m_Directory[i];
        if (!entry.path.empty())
            continue; // complete
        const uint64_t start = entry.start;
        const uint64_t end = entry.end;
        // A zero-size file is created by the bytes that reach its start.
        if (chunkEnd < start || position > end || (position == end && start < end))
            continue;

        if (m_CurrentEntry != int(i))
        {
            if (m_CurrentEntry >= 0)
            {
                clean = false;
                continue;
            }
            const EngineString filePath = JoinPath(storage, entry.name);
            if (!PathFitsFileEntry(filePath) || !m_DataFile.Open(filePath.c_str(), kFileWritePermission))
            {
                SetError(kFileStreamErrorOpenFile);
                continue;
            }
            m_CurrentEntry = int(i);
        }

        const uint64_t fileOffset = position > start ? position - start : 0;
        const uint64_t chunkOffset = start > position ? start - position : 0;
        const uint64_t fileSize = end - start;
        uint64_t toWrite = length - chunkOffset;
        if (toWrite > fileSize - fileOffset)
            toWrite = fileSize - fileOffset;
        if (toWrite != 0 && !m_DataFile.WriteAt(fileOffset, bytes + chunkOffset, toWrite))
        {
            // Abandoned: the stream has failed, and writing on would leave a hole.
            SetError(kFileStreamErrorWriteFile);
            // The stream has already failed; Close logs a failure of its own.
            (void)m_DataFile.Close();
            m_CurrentEntry = -1;
            continue;
        }
        m_WrittenBytes += toWrite;
        if (m_ExpectedCRC != 0)
            m_RunningCRC = CRC32Update(m_RunningCRC, bytes + chunkOffset, size_t(toWrite));
        if (fileOffset + toWrite == fileSize)
        {
            m_CurrentEntry = -1;
            if (!m_DataFile.Close())
            {
                SetError(kFileStreamErrorWriteFile);
                continue;
            }
            MutexAutoLock lock(m_Mutex);
            m_Directory[i].path = JoinPath(storage, entry.name);
        }
    }
    // Only entries out of data order leave a file open while a later one is
    // due; passing again would never get further.
    if (!clean)
        SetError(kFileStreamErrorReadDirectory);
}

bool FileStream::FinishFiles()
{
    if (m_Cancelled.load() || HasError())
        return false;
    if (!m_DirectoryParsed.load())
    {
        // The data ended before its directory did: there are no files.
        SetError(kFileStreamErrorReadDirectory);
        return false;
    }
    if (m_ExpectedCRC != 0)
    {
        const uint32_t calculated = CRC32Finish(m_RunningCRC);
        if (calculated != m_ExpectedCRC)
        {
            SetErrorFormat(kFileStreamErrorCRCMismatch, m_ExpectedCRC, calculated);
            return false;
        }
    }
    std::vector<StreamFileEntry> directory;
    GetDirectory(directory);
    for (const StreamFileEntry& entry : directory)
    {
        if (entry.path.empty())
        {
            SetError(kFileStreamErrorMissingFileData);
            return false;
        }
    }
    return FinishStorage();
}
