/*
 * Passes script calls on to the current cache, the caching manager or the Caching functions that
 * take a URL and version. No state is kept here: the current cache is fetched anew on each call,
 * so a switch of cache takes effect with the next one. Besides forwarding, the code narrows 64-bit
 * sizes to their 32-bit forms and turns cache records into index records.
 */
#include "Runtime/Bundles/Cache/CachingScriptInterface.h"
#include "Runtime/Bundles/Cache/Cache.h"
#include "Runtime/Bundles/Cache/CachingManager.h"

namespace
{
Cache& CurrentCache()
{
    return GetCachingManager().GetCurrentCache();
}
}

namespace CachingScriptInterface
{
bool CleanCache()
{
    return CurrentCache().Clean();
}

bool CleanNamedCache(const char* name)
{
    // Deleting the current cache's folder alone would leave its index and
    // used size counting folders that are gone.
    Cache& current = CurrentCache();
    // A null name, or a current cache without a name, skips the comparison and goes on to
    // DeleteCacheFolder.
    if (name != nullptr && !current.GetName().empty() && current.GetName() == name)
        return current.Clean();
    return DeleteCacheFolder(name);
}

bool DeleteFromCache(const char*)
{
    return false;
}

int GetVersionFromCache(const char*)
{
    return -1;
}

bool IsVersionCached(const char* url, const Hash128& version)
{
    return Caching::IsVersionCached(url, version);
}

bool MarkAsUsed(const char* url, const Hash128& version)
{
    return Caching::MarkAsUsed(url, version);
}

void SetNoBackupFlag(const char* url, const Hash128& version)
{
    Caching::SetNoBackupFlag(url, version, true);
}

void ResetNoBackupFlag(const char* url, const Hash128& version)
{
    Caching::SetNoBackupFlag(url, version, false);
}

void get_index(std::vector<CacheIndexRecord>& out)
{
    std::vector<CacheListRecord> caches;
    GetCachingManager().GetCacheList(caches);
    // Emptied so that the result replaces whatever the caller's vector held; repeated calls do not
    // add up.
    out.clear();
    for (const CacheListRecord& cache : caches)
    {
        CacheIndexRecord record;
        record.name = cache.name;
        // Keeps the low 32 bits: a used size of 5368709120 (5 GiB) comes out as 1073741824.
        record.bytesUsed = static_cast<int32_t>(static_cast<uint32_t>(cache.usedSize));
        record.expires = static_cast<int32_t>(cache.expiryTime);
        out.push_back(record);
    }
}

int64_t get_spaceFree()
{
    return CurrentCache().GetFreeSpace();
}

int32_t get_spaceAvailable()
{
    // Goes through unsigned types so that the high bits are dropped first: 4294967396 bytes free
    // come out as 100.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(get_spaceFree())));
}

int64_t get_spaceOccupied()
{
    return static_cast<int64_t>(CurrentCache().GetUsedSize());
}

int32_t get_spaceUsed()
{
    return static_cast<int32_t>(static_cast<uint32_t>(CurrentCache().GetUsedSize()));
}

int64_t get_maximumAvailableDiskSpace()
{
    return static_cast<int64_t>(CurrentCache().GetMaximumSize());
}

void set_maximumAvailableDiskSpace(int64_t bytes)
{
    CurrentCache().SetMaximumSize(static_cast<uint64_t>(bytes));
}

int get_expirationDelay()
{
    return CurrentCache().GetExpirationDelay();
}

void set_expirationDelay(int seconds)
{
    CurrentCache().SetExpirationDelay(seconds);
}

bool get_enabled()
{
    return GetCachingManager().GetEnabled();
}

void set_enabled(bool enabled)
{
    GetCachingManager().SetEnabled(enabled);
}

bool get_ready()
{
    return CurrentCache().IsReady();
}
}
