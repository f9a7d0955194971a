#include "Runtime/FileSystems/LocalFileSystemPosix.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/FileSystems/FileAccessor.h"
#include "Runtime/FileSystems/FileEntry.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/FileSystems/FileSystem.h"

static FILE* StreamOf(const FileEntry& entry)
{
    return static_cast<FILE*>(entry.file);
}

// The stream's error indicator as an error number: errno when the C library
// left one, else a generic I/O error.
static int32_t StreamError(FILE* stream)
{
    if (ferror(stream) == 0)
        return 0;
    return errno != 0 ? errno : EIO;
}

static bool ToOffset(uint64_t position, off_t& offset)
{
    if (position > static_cast<uint64_t>(INT64_MAX))
        return false;
    offset = static_cast<off_t>(position);
    return true;
}

// The entry's stream moved to `position`; null when it has none, the position
// does not fit or the seek fails (that error kept in the entry).
static FILE* SeekStream(FileEntry& entry, uint64_t position)
{
    FILE* stream = StreamOf(entry);
    off_t offset;
    if (stream == nullptr || !ToOffset(position, offset))
        return nullptr;
    if (fseeko(stream, offset, SEEK_SET) != 0)
    {
        entry.error = errno;
        return nullptr;
    }
    return stream;
}

// A cut path names another file than the one asked for: nothing here
// touches it, and an operation that keeps an error keeps ENAMETOOLONG.
static bool RefusedAsCut(FileEntry& entry)
{
    if (!entry.pathCut)
        return false;
    entry.error = ENAMETOOLONG;
    return true;
}

bool LocalFileSystemPosix::Open(FileEntry& entry, uint32_t mode, uint32_t)
{
    // Reopening an entry must not strand the stream it had.
    if (FILE* previous = StreamOf(entry))
        fclose(previous);
    entry.handler = this;
    entry.accessorHandler = this;
    entry.file = nullptr;
    entry.error = 0;
    if (RefusedAsCut(entry))
        return false;

    // "e": the descriptor is not inherited by child processes.
    FILE* stream = nullptr;
    switch (mode)
    {
        case kFileReadPermission:
            stream = fopen(entry.path, "rbe");
            break;
        case kFileWritePermission:
            stream = fopen(entry.path, "wbe");
            break;
        case kFileReadWritePermission:
            stream = fopen(entry.path, "r+be");
            if (stream == nullptr)
                stream = fopen(entry.path, "w+be");
            break;
        case kFileAppendPermission:
            stream = fopen(entry.path, "abe");
            if (stream != nullptr)
                fseeko(stream, 0, SEEK_END);
            break;
        default:
            return false;
    }
    if (stream == nullptr)
        entry.error = errno;
    entry.file = stream;
    return stream != nullptr;
}

bool LocalFileSystemPosix::ReadAt(FileEntry& entry, uint64_t position, uint64_t count, void* buffer, uint64_t& actual)
{
    actual = 0;
    FILE* stream = SeekStream(entry, position);
    if (stream == nullptr)
        return false;
    clearerr(stream);
    actual = fread(buffer, 1, static_cast<size_t>(count), stream);
    entry.error = StreamError(stream);
    return entry.error == 0;
}

bool LocalFileSystemPosix::Read(FileEntry& entry, uint64_t count, void* buffer, uint64_t& actual)
{
    actual = 0;
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    clearerr(stream);
    actual = fread(buffer, 1, static_cast<size_t>(count), stream);
    entry.error = StreamError(stream);
    return entry.error == 0 && actual != 0;
}

bool LocalFileSystemPosix::WriteAt(FileEntry& entry, uint64_t position, uint64_t count, const void* data, uint64_t& actual)
{
    actual = 0;
    FILE* stream = SeekStream(entry, position);
    if (stream == nullptr)
        return false;
    return Write(entry, count, data, actual);
}

bool LocalFileSystemPosix::Write(FileEntry& entry, uint64_t count, const void* data, uint64_t& actual)
{
    actual = 0;
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    clearerr(stream);
    actual = fwrite(data, 1, static_cast<size_t>(count), stream);
    entry.error = StreamError(stream);
    return entry.error == 0;
}

bool LocalFileSystemPosix::Close(FileEntry& entry)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return true;
    // An error left by an earlier read or write is not the close's business.
    entry.file = nullptr;
    entry.error = 0;
    if (fclose(stream) != 0)
        entry.error = errno != 0 ? errno : EIO;
    return entry.error == 0;
}

bool LocalFileSystemPosix::Seek(FileEntry& entry, int64_t offset, uint32_t origin)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    int whence = SEEK_SET;
    if (origin == kFileSeekCurrent)
        whence = SEEK_CUR;
    else if (origin == kFileSeekEnd)
        whence = SEEK_END;
    return fseeko(stream, static_cast<off_t>(offset), whence) == 0;
}

uint64_t LocalFileSystemPosix::Position(FileEntry& entry)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return 0;
    const off_t position = ftello(stream);
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

bool LocalFileSystemPosix::SetLength(FileEntry& entry, uint64_t length)
{
    off_t size;
    if (!ToOffset(length, size))
        return false;
    // Bytes still in the stream's buffer would land after the cut.
    if (FILE* stream = StreamOf(entry))
        fflush(stream);
    return truncate(entry.path, size) == 0;
}

uint64_t LocalFileSystemPosix::Size(const FileEntry& entry)
{
    if (entry.pathCut)
        return 0;
    if (FILE* stream = StreamOf(entry))
        fflush(stream); // count what was written but not yet flushed
    struct stat st;
    if (stat(entry.path, &st) != 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

bool LocalFileSystemPosix::ClaimsPath(const char*)
{
    return true;
}

EngineString LocalFileSystemPosix::ToAbsolute(const char* path)
{
    if (path == nullptr)
        path = "";
    if (IsAbsolute(path))
        return EngineString(path);
    return JoinPath(GetCurrentDirectory(), path);
}

bool LocalFileSystemPosix::IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

void LocalFileSystemPosix::Bind(FileEntry& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
    // Resolving here makes every later operation use the registry's current
    // directory, never the process's working directory behind its back.
    if (!IsAbsolute(entry.path))
    {
        const EngineString absolute = ToAbsolute(entry.path);
        entry.SetPathText(absolute.c_str());
    }
}

void LocalFileSystemPosix::Unbind(FileEntry&)
{
}

const char* LocalFileSystemPosix::GetName() const
{
    return "Local";
}

bool LocalFileSystemPosix::GetParentDirectory(const char* path, EngineString& parent)
{
    EngineString text(path != nullptr ? path : "");
    ConvertSeparatorsToForward(text);
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    const size_t slash = text.rfind('/');
    if (slash == EngineString::npos)
        return false;
    parent.assign(text, 0, slash);
    return true;
}

const char* LocalFileSystemPosix::GetLastPathComponent(const char* path)
{
    if (const char* slash = strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

bool LocalFileSystemPosix::IsDirectory(const FileEntry& entry)
{
    if (entry.pathCut)
        return false;
    struct stat st;
    return stat(entry.path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool LocalFileSystemPosix::IsSymLink(const FileEntry& entry)
{
    if (entry.pathCut)
        return false;
    struct stat st;
    return lstat(entry.path, &st) == 0 && S_ISLNK(st.st_mode);
}

DateTime LocalFileSystemPosix::GetModificationTime(const FileEntry& entry)
{
    if (entry.pathCut)
        return ClearedDateTime();
    struct stat st;
    return stat(entry.path, &st) == 0 ? DateTimeFromSeconds(st.st_mtime) : ClearedDateTime();
}

bool LocalFileSystemPosix::IsLocked(const FileEntry& entry)
{
    if (entry.pathCut)
        return false;
    if (IsDirectory(entry))
    {
        dynamic_array<FileEntryInfo> list(kMemFile);
        uint32_t reserved = 0;
        Enumerate(entry, list, false, &reserved, 0);
        for (size_t i = 0; i < list.size(); ++i)
        {
            // A link to a directory is not followed: a link back up the
            // tree would make this walk endless.
            if (list[i].isDirectory && list[i].isSymLink)
                continue;
            if (IsPathInUse(list[i].path))
                return true;
        }
        return false;
    }
    if (!Exists(entry))
        return false;
    FILE* stream = fopen(entry.path, "rbe");
    if (stream == nullptr)
        return true;
    const bool lockFailed = flock(fileno(stream), LOCK_EX | LOCK_NB) != 0;
    if (!lockFailed)
        flock(fileno(stream), LOCK_UN | LOCK_NB);
    fclose(stream);
    return lockFailed;
}

bool LocalFileSystemPosix::SetFlags(FileEntry& entry, uint32_t mask, uint32_t)
{
    // The only flags are the backup-exclusion marker (bits 0x1 and 0x8).
    // This platform keeps no such marker, so setting or clearing it has no
    // effect; it succeeds for any path that exists.
    if ((mask & 0x9u) == 0)
        return true;
    return Exists(entry);
}

bool LocalFileSystemPosix::CreateAsFile(FileEntry& entry)
{
    if (RefusedAsCut(entry))
        return false;
    FILE* stream = fopen(entry.path, "we");
    if (stream == nullptr)
        return false;
    fclose(stream);
    return true;
}

bool LocalFileSystemPosix::CreateAsDirectory(FileEntry& entry)
{
    if (RefusedAsCut(entry))
        return false;
    return mkdir(entry.path, 0755) == 0;
}

bool LocalFileSystemPosix::Delete(FileEntry& entry, bool recursive)
{
    if (RefusedAsCut(entry))
        return false;
    if (IsDirectory(entry) && !IsSymLink(entry))
    {
        if (recursive)
        {
            dynamic_array<FileEntryInfo> list(kMemFile);
            uint32_t reserved = 0;
            Enumerate(entry, list, false, &reserved, 0);
            for (size_t i = 0; i < list.size(); ++i)
            {
                FileEntry child(list[i].path);
                if (IsFileSystemCreated())
                    // A child that stays makes the rmdir below fail, which is the answer.
                    (void)GetFileSystem().Delete(child, true);
                else
                    Delete(child, true);
            }
        }
        return rmdir(entry.path) == 0;
    }
    // A file, or a link (to a directory or not): the link goes, its target stays.
    return unlink(entry.path) == 0;
}

bool LocalFileSystemPosix::ResolveLink(const FileEntry& entry, FileEntry& target)
{
    if (entry.pathCut)
        return false;
    if (!IsSymLink(entry))
    {
        target.Set(entry.path);
        return true;
    }
    char buffer[1024];
    const ssize_t length = readlink(entry.path, buffer, sizeof(buffer));
    if (length < 0 || length >= static_cast<ssize_t>(sizeof(buffer)))
        return false;
    buffer[length] = '\0';
    if (buffer[0] == '/')
    {
        target.Set(buffer);
        return true;
    }
    // A relative link names a path next to the link, not below the current directory.
    EngineString parent;
    GetParentDirectory(entry.path, parent);
    const EngineString resolved = JoinPath(parent.empty() ? EngineString("/") : parent, buffer);
    target.Set(resolved.c_str());
    return true;
}

bool LocalFileSystemPosix::Copy(FileEntry& source, FileEntry& destination)
{
    if (RefusedAsCut(source) || RefusedAsCut(destination))
        return false;
    // Opening the destination for writing would empty the source when both
    // name the same file (by any path).
    struct stat from;
    struct stat to;
    if (stat(source.path, &from) == 0 && stat(destination.path, &to) == 0 && from.st_dev == to.st_dev &&
        from.st_ino == to.st_ino)
        return false;
    FileAccessor reader;
    if (!reader.Open(source.path, kFileReadPermission, 0))
        return false;
    FileAccessor writer;
    if (!writer.Open(destination.path, kFileWritePermission, 0))
        return false;
    return CopyAccessorBytes(reader, writer);
}

bool LocalFileSystemPosix::Move(FileEntry& source, FileEntry& destination)
{
    if (RefusedAsCut(source) || RefusedAsCut(destination))
        return false;
    const EngineString from = ToAbsolute(source.path);
    const EngineString to = ToAbsolute(destination.path);
    return rename(from.c_str(), to.c_str()) == 0;
}

bool LocalFileSystemPosix::Enumerate(const FileEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive,
                                     uint32_t* reserved, uint32_t flags)
{
    if (entry.pathCut)
        return false;
    return EnumerateFolder(entry.path, list, recursive, reserved, flags);
}

bool LocalFileSystemPosix::EnumerateFolder(const char* folder, dynamic_array<FileEntryInfo>& list, bool recursive,
                                           uint32_t* reserved, uint32_t flags)
{
    DIR* directory = opendir(folder[0] != '\0' ? folder : "/");
    if (directory == nullptr)
        return false;

    EngineString prefix(folder);
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';

    while (dirent* item = readdir(directory))
    {
        const char* name = item->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        const EngineString listed = prefix + name;
        FileEntryInfo* added = AppendListedPath(list, listed.data(), listed.size());
        if (added == nullptr)
            continue;
        FileEntryInfo& info = *added;
        struct stat linkStatus;
        struct stat targetStatus;
        const bool haveLink = lstat(info.path, &linkStatus) == 0;
        const bool haveTarget = stat(info.path, &targetStatus) == 0;
        info.isDirectory = haveTarget && S_ISDIR(targetStatus.st_mode);
        info.isSymLink = haveLink && S_ISLNK(linkStatus.st_mode);
        info.isHidden = name[0] == '.';
        info.modificationTime = haveTarget ? DateTimeFromSeconds(targetStatus.st_mtime)
                                : haveLink ? DateTimeFromSeconds(linkStatus.st_mtime)
                                           : ClearedDateTime();

        if (IsLeftOutByEnumerateFlags(info, flags))
        {
            list.pop_back();
            continue;
        }
        // Links to directories are listed but not descended into: a link
        // back up the tree would make the listing endless.
        if (recursive && info.isDirectory && !info.isSymLink)
        {
            const EngineString child(info.path); // the list may move while it grows
            if (!EnumerateFolder(child.c_str(), list, recursive, reserved, flags))
            {
                closedir(directory);
                return false;
            }
        }
    }
    closedir(directory);
    return true;
}

bool LocalFileSystemPosix::Exists(const FileEntry& entry)
{
    if (entry.pathCut)
        return false;
    return access(entry.path, F_OK) == 0;
}
