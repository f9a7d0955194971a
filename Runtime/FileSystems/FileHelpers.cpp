/*
 * Offers file operations on plain path strings, using a temporary FileEntry or FileAccessor, or
 * the registry, for the length of one call. The whole-file and range transfers compare byte counts
 * as well as the handler's answer, so a partial transfer counts as a failure. The Registry
 * functions back the core services, and their existence checks resolve the path first. Without a
 * registry, paths stay as given and those checks answer false.
 */
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/FileSystems/FileAccessor.h"
#include "Runtime/FileSystems/FileEntry.h"
#include "Runtime/FileSystems/FileSystem.h"
#include "Runtime/FileSystems/LocalFileSystemHandler.h"

bool IsAbsolutePath(const char* path)
{
    // Without a registry no path counts as absolute.
    return IsFileSystemCreated() && GetFileSystem().IsAbsolute(path);
}

EngineString PathToAbsolute(const char* path)
{
    if (!IsFileSystemCreated())
        return EngineString(path != nullptr ? path : "");
    return GetFileSystem().ToAbsolute(path);
}

bool ListFolderNames(const char* path, std::set<EngineString>& names)
{
    FileEntry entry(path);
    if (entry.handler == nullptr)
        return true;
    dynamic_array<FileEntryInfo> list(kMemFile);
    uint32_t reserved = 0;
    entry.handler->Enumerate(entry, list, false, &reserved, 0);
    // Names join whatever the set already holds, and equal names merge.
    for (size_t i = 0; i < list.size(); ++i)
        names.insert(EngineString(list[i].path));
    return true;
}

bool ReadWholeFileToString(EngineString& text, const char* path)
{
    FileEntry entry(path);
    // Taken before the open. The result has exactly this many bytes, so data appended later is
    // left out.
    const uint64_t size = entry.Size();
    FileAccessor accessor;
    if (!accessor.Open(entry, kFileReadPermission, 0))
        return false;
    text.resize(static_cast<size_t>(size));
    uint64_t actual = 0;
    bool read = true;
    // An empty text has no room to read into, so an empty file skips the read and still succeeds.
    if (size != 0)
        read = accessor.Read(size, &text[0], actual);
    accessor.Close();
    // If 7 of 10 bytes arrive, `actual` differs from `size` and the text is emptied below.
    if ((size == 0 || read) && actual == size)
        return true;
    text.clear();
    return false;
}

bool WriteWholeFile(const void* data, uint64_t count, const char* path, int32_t* error)
{
    FileAccessor accessor;
    bool written = accessor.Open(path, kFileWritePermission, 0);
    // The accessor opened its own copy of the entry, so the error number is read from that copy.
    int32_t failure = accessor.GetEntry().error;
    if (written)
    {
        uint64_t actual = 0;
        // A count of 0 skips the write, so `data` may then be null.
        written = count == 0 || (accessor.Write(count, data, actual) && actual == count);
        failure = written ? 0 : accessor.GetEntry().error;
        // The close flushes the stream: a full disk often shows only here.
        // It clears the entry's error, so a failed write's reason is kept first.
        if (!accessor.Close() && written)
        {
            written = false;
            failure = accessor.GetEntry().error;
        }
    }
    if (!written && error != nullptr)
        *error = failure;
    return written;
}

bool DeletePath(const char* path)
{
    return IsFileSystemCreated() && GetFileSystem().Delete(path, true);
}

uint64_t GetFileLength(const char* path)
{
    FileEntry entry(path);
    return entry.Size();
}

bool SetPathFlags(const char* path, uint32_t mask, uint32_t values)
{
    FileEntry entry(path);
    return entry.SetFlags(mask, values);
}

bool IsPathInUse(const char* path)
{
    FileEntry entry(path);
    return entry.IsLocked();
}

bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t count)
{
    FileAccessor accessor;
    if (!accessor.Open(path, kFileReadPermission, 0))
        return false;
    uint64_t actual = 0;
    // A range that ends past the file is a failure, not a success with
    // whatever the buffer held.
    const bool read = accessor.ReadAt(position, count, buffer, actual) && actual == count;
    accessor.Close();
    // On false the buffer may already hold part of the range.
    return read;
}

void ResetCurrentDirectory()
{
    SetCurrentDirectory("");
}

bool RegistryDirectoryExists(const char* path)
{
    const EngineString absolute = PathToAbsolute(path);
    FileEntry entry(absolute.c_str());
    return entry.IsDirectory() && entry.Exists();
}

bool RegistryFileExists(const char* path)
{
    const EngineString absolute = PathToAbsolute(path);
    FileEntry entry(absolute.c_str());
    // A missing path is not a directory either, so Exists has to confirm that something is there.
    return !entry.IsDirectory() && entry.Exists();
}

bool RegistryCreateDirectory(const char* path)
{
    if (RegistryFileExists(path))
        return false;
    if (RegistryDirectoryExists(path))
        return true;
    FileEntry entry(path);
    if (entry.CreateAsDirectory())
        return true;
    // Fetched before the path is resolved, because further handler calls may replace the last
    // error.
    const EngineString reason = IsFileSystemCreated() ? GetFileSystem().GetLastErrorText() : EngineString();
    const EngineString absolute = PathToAbsolute(path);
    PrintConsoleLog("CreateDirectory '%s' failed: %s\n", absolute.c_str(), reason.c_str());
    return false;
}
