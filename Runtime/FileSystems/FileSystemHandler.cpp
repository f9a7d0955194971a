/*
 * Supplies the shared parts that handlers build on: the append step and filter for directory
 * listings, default answers, byte operations forwarded to an entry's open IFile, and refusals for
 * read-only content. A listing appends a record, fills in its kind, then asks the filter whether
 * to drop it again. The open state lives in the entry's `file`, so the handler classes here keep
 * none of their own. In a read-only handler reads still take the forwarding path, while writing
 * operations end in RefuseWrite without touching the open file.
 */
#include "Runtime/FileSystems/FileSystemHandler.h"
#include "Runtime/FileSystems/FileEntry.h"
#include <cstring>
#include "Runtime/Core/Logging/LogAssertHooks.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

// `isDirectory` and `isHidden` must be filled in before the call, since bits 0x02 to 0x10 rely on
// them. Each kind has its own bit: with flags 0x08 a plain file is left out but a hidden one stays
// listed, and 0x0A leaves out both.
bool IsLeftOutByEnumerateFlags(const FileEntryInfo& info, uint32_t flags)
{
    if (flags == 0)
        return false;
    const char* slash = strrchr(info.path, '/');
    const char* name = slash != nullptr ? slash + 1 : info.path;
    if ((flags & kEnumerateSkipDotNames) != 0 && name[0] == '.')
        return true;
    if (info.isDirectory)
        return (flags & (info.isHidden ? kEnumerateSkipHiddenDirectories : kEnumerateSkipDirectories)) != 0;
    return (flags & (info.isHidden ? kEnumerateSkipHiddenFiles : kEnumerateSkipFiles)) != 0;
}

// `path` needs no terminator, because `length` alone decides what is copied; 1039 characters still
// fit, 1040 do not. The length is tested before push_back so that a refusal leaves the list
// unchanged. The returned pointer holds only until the list grows again.
FileEntryInfo* AppendListedPath(dynamic_array<FileEntryInfo>& list, const char* path, size_t length)
{
    if (length > kFileEntryPathCapacity - 1)
        return nullptr;
    FileEntryInfo& info = list.push_back();
    memcpy(info.path, path, length);
    info.path[length] = '\0';
    return &info;
}

bool FileSystemHandler::DeleteRecursive(FileEntry& entry)
{
    return Delete(entry, true);
}

bool FileSystemHandler::Move(FileEntry&, FileEntry&)
{
    return false;
}

IFile* IFileHandler::OpenIFileOf(const FileEntry& entry)
{
    // `file` is untyped, so this cast adjusts nothing: a handler has to convert its object to
    // IFile* before storing it there.
    return static_cast<IFile*>(entry.file);
}

bool IFileHandler::ReadAt(FileEntry& entry, uint64_t position, uint64_t count, void* buffer, uint64_t& actual)
{
    // Cleared first, because an entry that is not open never reaches the file's own ReadAt, which
    // would otherwise set the count.
    actual = 0;
    IFile* file = OpenIFileOf(entry);
    return file != nullptr && file->ReadAt(position, count, buffer, actual);
}

bool IFileHandler::Read(FileEntry& entry, uint64_t count, void* buffer, uint64_t& actual)
{
    actual = 0;
    IFile* file = OpenIFileOf(entry);
    return file != nullptr && file->Read(count, buffer, actual);
}

bool IFileHandler::WriteAt(FileEntry& entry, uint64_t position, uint64_t count, const void* data, uint64_t& actual)
{
    actual = 0;
    IFile* file = OpenIFileOf(entry);
    return file != nullptr && file->WriteAt(position, count, data, actual);
}

bool IFileHandler::Write(FileEntry& entry, uint64_t count, const void* data, uint64_t& actual)
{
    actual = 0;
    IFile* file = OpenIFileOf(entry);
    return file != nullptr && file->Write(count, data, actual);
}

bool IFileHandler::Seek(FileEntry& entry, int64_t offset, uint32_t origin)
{
    IFile* file = OpenIFileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t IFileHandler::Position(FileEntry& entry)
{
    IFile* file = OpenIFileOf(entry);
    // 0 can mean the start of the file or that nothing is open.
    return file != nullptr ? file->Position() : 0;
}

bool IsWritingOpenMode(uint32_t mode)
{
    // Read mode and unknown values such as 4 both give false, so false does not prove that the
    // mode is valid.
    return mode == kFileWritePermission || mode == kFileReadWritePermission || mode == kFileAppendPermission;
}

bool ReadOnlyFileSystemHandler::RefuseWrite(const char* operation, const char* path) const
{
    // Once per text: a caller retrying in a loop does not flood the log.
    ReportMessageOnce(Format("%s refused: \"%s\" is on the read-only %s file system", operation, path, GetName()),
                      kLogModeError, 0);
    return false;
}

bool ReadOnlyFileSystemHandler::WriteAt(FileEntry& entry, uint64_t, uint64_t, const void*, uint64_t& actual)
{
    actual = 0;
    return RefuseWrite("Write", entry.path);
}

bool ReadOnlyFileSystemHandler::Write(FileEntry& entry, uint64_t, const void*, uint64_t& actual)
{
    actual = 0;
    // Uses the same word as WriteAt, so both kinds of write to one path share a single report.
    return RefuseWrite("Write", entry.path);
}

bool ReadOnlyFileSystemHandler::SetLength(FileEntry& entry, uint64_t)
{
    return RefuseWrite("SetLength", entry.path);
}

bool ReadOnlyFileSystemHandler::SetFlags(FileEntry& entry, uint32_t, uint32_t)
{
    return RefuseWrite("SetFlags", entry.path);
}

bool ReadOnlyFileSystemHandler::CreateAsFile(FileEntry& entry)
{
    return RefuseWrite("CreateAsFile", entry.path);
}

bool ReadOnlyFileSystemHandler::CreateAsDirectory(FileEntry& entry)
{
    return RefuseWrite("CreateAsDirectory", entry.path);
}

bool ReadOnlyFileSystemHandler::Delete(FileEntry& entry, bool)
{
    return RefuseWrite("Delete", entry.path);
}

bool ReadOnlyFileSystemHandler::DeleteRecursive(FileEntry& entry)
{
    // Refuses directly instead of going through Delete, so a derived handler that overrides only
    // Delete still refuses here.
    return RefuseWrite("Delete", entry.path);
}

// The destination is what would change.
bool ReadOnlyFileSystemHandler::Copy(FileEntry&, FileEntry& destination)
{
    return RefuseWrite("Copy", destination.path);
}

bool ReadOnlyFileSystemHandler::Move(FileEntry& source, FileEntry&)
{
    // A move would also remove the source, so that is the path reported here.
    return RefuseWrite("Move", source.path);
}

void ReadOnlyFileSystemHandler::Unbind(FileEntry&)
{
}

bool ReadOnlyFileSystemHandler::IsSymLink(const FileEntry&)
{
    return false;
}

bool ReadOnlyFileSystemHandler::IsLocked(const FileEntry&)
{
    return false;
}

DateTime ReadOnlyFileSystemHandler::GetModificationTime(const FileEntry&)
{
    return ClearedDateTime();
}

bool ReadOnlyFileSystemHandler::ResolveLink(const FileEntry&, FileEntry&)
{
    // `target` is left as it was, so callers must not use it after false.
    return false;
}
