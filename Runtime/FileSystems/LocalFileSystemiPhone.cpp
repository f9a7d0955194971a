/*
 * Builds the paths of this platform's well-known folders from the application contents path, the
 * platform's caches folder and the environment. The application folders form a chain, managed
 * below data below contents, with contents equal to the bundle, so a changed bundle path moves
 * them all. The user folders fall back on HOME and come back empty without it. Only the config
 * folder is created here.
 */
#include "Runtime/FileSystems/LocalFileSystemiPhone.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"

// stat follows symbolic links, so a link to a folder counts as one; a missing path does not.
static bool IsFolder(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

EngineString LocalFileSystemiPhone::GetBundlePath()
{
    return GetApplicationContentsPath();
}

EngineString LocalFileSystemiPhone::GetContentsPath()
{
    return GetBundlePath();
}

EngineString LocalFileSystemiPhone::GetManagedFolder()
{
    return JoinPath(GetDataFolder(), "Managed");
}

EngineString LocalFileSystemiPhone::GetDataFolder()
{
    return JoinPath(GetContentsPath(), "Data");
}

EngineString LocalFileSystemiPhone::GetCachesFolder()
{
    const EngineString shellFolder = GetPlatformCachesFolder();
    if (!shellFolder.empty())
        return shellFolder;
    // The XDG base directories: a relative value of the variable is ignored.
    const char* cacheHome = getenv("XDG_CACHE_HOME");
    // With "/var/c" the result is "/var/c/orvix3d"; with "c" the variable is skipped and HOME
    // decides.
    if (cacheHome != nullptr && cacheHome[0] == '/')
        return JoinPath(cacheHome, "orvix3d");
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return EngineString();
    return JoinPath(JoinPath(home, ".cache"), "orvix3d");
}

EngineString LocalFileSystemiPhone::GetUserConfigFolder()
{
    return EnsureUserConfigFolder();
}

EngineString LocalFileSystemiPhone::EnsureUserConfigFolder()
{
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return EngineString();
    const EngineString folder = JoinPath(home, ".config/orvix3d");
    if (IsFolder(folder.c_str()))
        return folder;
    PrintConsoleLog("Creating user config folder: %s\n", folder.c_str());
    // ".config" may be missing on a fresh account; the folder below it would
    // then never be made.
    mkdir(JoinPath(home, ".config").c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    // The path is returned whether or not mkdir succeeded, so a non-empty result does not prove
    // that the folder exists.
    return folder;
}

// The local handler keeps no error of its own.
EngineString LocalFileSystemiPhone::GetLastErrorText()
{
    return EngineString();
}
