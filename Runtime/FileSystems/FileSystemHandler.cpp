#include "Runtime/FileSystems/FileSystemHandler.h"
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
