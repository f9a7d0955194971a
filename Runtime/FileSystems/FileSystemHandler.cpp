#include "Runtime/FileSystems/FileSystemHandler.h"
#include "Runtime/FileSystems/FileEntry.h"
#include <cstring>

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
    return static_cast<IFile*>(entry.file);
}

bool IFileHandler::ReadAt(FileEntry& entry, uint64_t position, uint64_t count, void* buffer, uint64_t& actual)
{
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
    return file != nullptr ? file->Position() : 0;
}
