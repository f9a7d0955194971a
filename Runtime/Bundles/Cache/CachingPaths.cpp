#include "Runtime/Bundles/Cache/CachingPaths.h"
#include "Runtime/Bundles/Web/WebRequestURL.h"
#include "Runtime/Containers/FileStream.h"
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <set>
#include "Runtime/Bundles/Cache/Cache.h"
#include "Runtime/Bundles/Cache/CachingDigest.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Core/Utilities/Files/Folders.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Hashing/GUID.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/FileSystems/FileSystem.h"

namespace
{
const char kCacheRootFolderName[] = "OrvixCache";

}

EngineString GetCacheRootPath()
{
    const EngineString library = GetPlatformShellServices().GetLibraryFolder();
    if (library.empty())
        return EngineString();
    return JoinPath(library, kCacheRootFolderName);
}


EngineString CacheFolderPath(std::string_view relative, bool create)
{
    const EngineString root = GetCacheRootPath();
    if (root.empty())
        return EngineString();
    if (!relative.empty() && !IsContainedRelativePath(relative))
    {
        ErrorString(Format("Refusing the cache folder name '%.*s': it would leave the cache.", int(relative.size()),
                           relative.data()).c_str());
        return EngineString();
    }
    if (relative.empty() && !create)
        return root;
    const EngineString path = JoinPath(root, relative);
    if (create && !CreateDirectoryRecursive(path))
        return EngineString();
    return path;
}

EngineString UUIDToHex(const uint8_t bytes[16])
{
    char text[33];
    for (int word = 0; word < 4; ++word)
    {
        const uint8_t* b = bytes + word * 4;
        const uint32_t value = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        snprintf(text + word * 8, 9, "%08" PRIx32, value);
    }
    return EngineString(text, 32);
}

EngineString NewTempFolderPath()
{
    const GUID identifier = CreateGUID();
    // An all-zero identifier means the random source failed (reported there):
    // every download would then share one folder.
    if (!identifier.IsValid())
        return EngineString();
    uint8_t bytes[16];
    for (int word = 0; word < 4; ++word)
        for (int i = 0; i < 4; ++i)
            bytes[word * 4 + i] = static_cast<uint8_t>(identifier.data[word] >> (i * 8));
    return CacheFolderPath(JoinPath(kTempFolderName, UUIDToHex(bytes)), true);
}

// Host and path name the entry: bundles of one file name from two hosts or
// two folders must not share an entry (one would be served for the other).
// The scheme, the user part, the query and the fragment stay out.
EngineString CacheEntryNameForURL(const Cache& cache, std::string_view url, const Hash128& version)
{
    const EngineString withoutUser = URLWithoutUserPart(url);
    std::string_view name = withoutUser;
    const size_t scheme = name.find("://");
    if (scheme != std::string_view::npos)
        name = name.substr(scheme + 3);
    else if (name.substr(0, 2) == "//")
        name = name.substr(2);
    const size_t end = name.find_first_of("?#");
    if (end != std::string_view::npos)
        name = name.substr(0, end);

    EngineString text(name);
    if (cache.IsApplicationScoped())
    {
        text += GetPlatformShellServices().GetApplicationURL();
    }
    if (version.IsValid())
        text += Hash128ToString(version);
    return SHA1Hex(text.data(), text.size());
}

uint64_t SumFolderSize(const char* path)
{
    if (!IsFileSystemCreated() || !DirectoryExists(path))
        return 0;
    dynamic_array<FileEntryInfo> list(kMemFile);
    // A missing folder lists nothing and so holds 0 bytes.
    (void)GetFileSystem().Enumerate(path, list, false, 0);
    uint64_t total = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].isDirectory)
        {
            // A link to a folder is not walked: one pointing up the tree
            // would never end, and its target is not the cache's to count.
            if (!list[i].isSymLink)
                total += SumFolderSize(list[i].path);
        }
        else
            total += GetFileLength(list[i].path);
    }
    return total;
}

bool MoveIntoCache(const char* source, const char* destination)
{
    if (!MoveFileOrDirectory(EngineString(source), EngineString(destination)))
        return false;
    SetPathFlags(destination, 1, 0);
    return true;
}

void CleanTempFolder()
{
    const EngineString temp = CacheFolderPath(kTempFolderName, false);
    if (temp.empty() || !DirectoryExists(temp.c_str()))
        return;
    std::set<EngineString> entries;
    ListFolderNames(temp.c_str(), entries);
    for (const EngineString& entry : entries)
    {
        // A download still under way holds its lock file.
        if (FileExists(JoinPath(entry, kCacheLockFileName).c_str()) && IsPathInUse(entry.c_str()))
            continue;
        // Best effort: what cannot go now goes at the next clean-up.
        (void)DeletePath(entry.c_str());
    }
}
