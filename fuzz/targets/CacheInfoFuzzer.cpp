// Fuzz target "cacheinfo": the download cache's two "__info" files, the
// entry info (last use and file list) and the cache info (expiry, format,
// oldest use).
//
// Input: a mode byte, then the file's text. Mode bits 0-1: 0 the entry info
// with its file list, 1 the entry info's time only, 2 the cache info, 3 both
// kinds read as files from a folder in memory.
//
// Checked: every listed name stays inside the entry folder, a list is never
// empty, and a parsed entry info written out again parses to the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Runtime/Bundles/Cache/CachingInfo.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const char kCacheInfoFuzzFolder[] = "mem:/fuzz-cacheinfo";

void CheckEntryInfo(std::string_view text)
{
    int64_t time = 0;
    CacheFileNameArray names;
    EngineString error;
    if (!ParseBundleInfo(text, &time, &names, error))
        return;
    if (names.empty())
        abort();
    for (const EngineString& name : names)
    {
        if (!IsContainedRelativePath(name))
            abort();
    }
    int64_t timeAgain = 0;
    CacheFileNameArray namesAgain;
    if (!ParseBundleInfo(FormatBundleInfo(names, time), &timeAgain, &namesAgain, error) || timeAgain != time ||
        namesAgain != names)
        abort();
}
}

void InitializeCacheInfoFuzzTarget()
{
    StartFuzzEngine();
    SilenceFuzzConsole();
}

void RunCacheInfoFuzzTarget(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return;
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte();
    const std::string_view text(reinterpret_cast<const char*>(input.Rest()), input.RestSize());
    EngineString error;
    switch (mode & 3)
    {
        case 0:
            CheckEntryInfo(text);
            break;
        case 1:
        {
            int64_t time = 0;
            // Any answer will do for arbitrary input; only a crash counts.
            (void)ParseBundleInfo(text, &time, nullptr, error);
            break;
        }
        case 2:
        {
            int64_t expiry = 0;
            // Any answer will do for arbitrary input; only a crash counts.
            (void)ParseCacheInfo(text, expiry, error);
            break;
        }
        default:
        {
            MountFuzzMemoryFileSystem();
            // The write below aborts when the folder is missing.
            (void)CreateDirectory(kCacheInfoFuzzFolder);
            const EngineString path = EngineString(kCacheInfoFuzzFolder) + "/" + kCacheInfoFileName;
            if (!WriteWholeFile(text.data(), text.size(), path.c_str()))
                abort();
            int64_t time = 0;
            CacheFileNameArray names;
            // Any answer will do for arbitrary input; only a crash counts.
            (void)ReadBundleInfo(kCacheInfoFuzzFolder, &time, &names);
            int64_t expiry = 0;
            (void)ReadCacheInfo(kCacheInfoFuzzFolder, expiry);
            // AbortOnLeftMemoryFiles catches whatever stays.
            (void)DeletePath(kCacheInfoFuzzFolder);
            break;
        }
    }
    AbortOnLeftMemoryFiles("cacheinfo");
}
