// Fuzz target "url": the helpers that take URLs and names from downloads
// apart: the URL as it may be logged (without its user part), the cache
// entry name of a URL and version, a request made for the URL, and the
// bundle paths and name checks applied to names inside containers.
//
// Input: a mode byte, 16 bytes of version, then the URL or name text.
//
// Checked: a logged URL has no user part left (stripping again changes
// nothing); an entry name is 40 hexadecimal digits; a bundle folder is
// empty or ends with '/', and its archive prefix is "archive:/" and the
// folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Runtime/Bundles/AssetBundle/AssetBundlePaths.h"
#include "Runtime/Bundles/Cache/Cache.h"
#include "Runtime/Bundles/Cache/CachingPaths.h"
#include "Runtime/Bundles/Web/WWW.h"
#include "Runtime/Bundles/Web/WebRequestURL.h"
#include "Runtime/Containers/ArchiveFormat.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "fuzz/FuzzTargets.h"

namespace
{
// Stripping twice changes nothing: any user part left in the authority
// would be stripped by the second pass.
void CheckLoggedURL(std::string_view url)
{
    const EngineString logged = URLWithoutUserPart(url);
    if (logged.size() > url.size() || URLWithoutUserPart(logged) != logged)
        abort();
}

void CheckEntryName(std::string_view url, const Hash128& version)
{
    static Cache* cache = new Cache();
    const EngineString name = CacheEntryNameForURL(*cache, url, version);
    if (name.size() != 40 || name.find_first_not_of("0123456789abcdef") != EngineString::npos)
        abort();
}

void CheckBundlePaths(std::string_view name)
{
    const EngineString folder = BundleFolderName(name);
    if (!folder.empty() && folder.back() != '/')
        abort();
    if (ArchivePrefix(name) != EngineString("archive:/") + folder)
        abort();
    IsSerializedFileName(name);
    IsContainedRelativePath(name);
}
}

void InitializeURLFuzzTarget()
{
    StartFuzzEngine();
    SilenceFuzzConsole();
}

void RunURLFuzzTarget(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return;
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte();
    Hash128 version;
    for (int i = 0; i < 4; ++i)
        version.hashData.u32[i] = input.TakeU32();
    const std::string text(reinterpret_cast<const char*>(input.Rest()), input.RestSize());

    CheckLoggedURL(text);
    CheckEntryName(text, version);
    CheckBundlePaths(text);
    // Names inside containers are C strings.
    IsSafeContainerFileName(text.c_str());
    if ((mode & 1) != 0)
    {
        WWW* request = CreateWWW(text.c_str(), nullptr, 0, nullptr, (mode & 2) != 0, version, 0);
        request->Release();
    }
}
