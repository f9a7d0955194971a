#include "Runtime/Core/Utilities/Files/Folders.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

EngineString GetAppDataPath()
{
    return JoinPath(GetApplicationContentsPath(), "Data");
}

EngineString GetStreamingAssetsPath()
{
    return JoinPath(GetAppDataPath(), "Raw");
}

static EngineString UsableFolder(const EngineString& folder)
{
    if (!folder.empty() && CreateDirectoryRecursive(folder))
        return folder;
    return EngineString();
}

EngineString GetPersistentDataPath()
{
    return UsableFolder(GetPlatformDocumentsFolder());
}

EngineString GetTemporaryCachePath()
{
    return UsableFolder(GetPlatformCachesFolder());
}

bool CreateDirectoryRecursive(const EngineString& path)
{
    if (DirectoryExists(path.c_str()))
        return true;
    // An empty parent ("a" or "/a") is the current folder or the root.
    const EngineString parent = GetParentPath(path);
    if (DirectoryExists(parent.c_str()))
    {
        if (FileExists(path.c_str()))
            return false;
        return CreateDirectory(path.c_str());
    }
    if (path.find('/') == EngineString::npos)
        return CreateDirectory(path.c_str()); // the current folder is gone: report the failure
    if (!CreateDirectoryRecursive(parent))
        return false;
    return CreateDirectory(path.c_str());
}

bool MoveFileOrDirectory(const EngineString& from, const EngineString& to)
{
    const EngineString targetParent = GetParentPath(to);
    if (!targetParent.empty() && !DirectoryExists(targetParent.c_str()))
        return false;
    // Only the letter case changes: the target "exists" on a case-blind file
    // system, yet the rename is what the caller asked for.
    if (ToLower(from) == ToLower(to))
        return MoveFileEntry(from.c_str(), to.c_str());
    if (DirectoryExists(to.c_str()))
        return false;
    return MoveFileEntry(from.c_str(), to.c_str());
}

void ClearFileTimeStamp(FileTimeStamp& stamp)
{
    stamp.reserved0 = 0;
    stamp.reserved1 = 0;
    stamp.seconds = 0;
}

void FileTimeStampFromSeconds(uint32_t seconds, FileTimeStamp& stamp)
{
    stamp.reserved0 = 0;
    stamp.reserved1 = 0;
    stamp.seconds = seconds;
}
