#pragma once
#include <atomic>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class Cache;
struct Hash128;

// One cache found under the cache root, as the script index shows it.
struct CacheListRecord
{
    EngineString name;
    uint64_t usedSize;  // bytes counted so far (its index may still be read)
    int64_t expiryTime; // seconds since 1970
};

// The download cache of the process: the cache in use ("Shared" from the
// start) and whether downloads may use it. Created on first use by
// GetCachingManager (any thread), destroyed at shutdown.
class CachingManager
{
public:
    // Forgets the cache list, opens "Shared" (unlimited, not application
    // scoped), cleans the temporary folder and enables caching.
    CachingManager();
    ~CachingManager();

    // Never null. The reference is good until OpenCacheByName replaces the cache.
    Cache& GetCurrentCache() const { return *m_CurrentCache; }
    // Replaces the current cache by a newly opened one. Not while other
    // threads use the current cache.
    void OpenCacheByName(const char* name, uint64_t maximumSize, bool applicationScoped);

    bool GetEnabled() const { return m_Enabled.load(); }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    // The caches under the root except "Temp", each opened with its index
    // read; built on first use. Caches already past their expiry are deleted
    // while the list is built (unless a file inside is open).
    void GetCacheList(std::vector<CacheListRecord>& out);
    void DropCacheList();

private:
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    Cache* m_CurrentCache; // owned
    std::atomic<bool> m_Enabled;
    Mutex m_ListMutex;            // guards the list and its building
    std::vector<Cache*> m_Caches; // owned
    bool m_HasCacheList;
};

CachingManager& GetCachingManager();
// Null until the manager was first asked for.
CachingManager* GetCachingManagerPtr();
// Shutdown (and tests): stops every index reader and deletes the manager.
void DestroyCachingManager();

// Deletes a cache folder with everything in it and forgets the cache list.
// False while a file inside is open, for a name that is not one folder name
// under the root, or when the deletion fails.
[[nodiscard]] bool DeleteCacheFolder(const char* name);

// The URL's cached bundle of that version in the current cache.
namespace Caching
{
// Whether its folder holds a readable "__info".
bool IsVersionCached(const char* url, const Hash128& version);
// Stamps it with the current time (info file and index). False when not cached.
[[nodiscard]] bool MarkAsUsed(const char* url, const Hash128& version);
// Sets or clears the backup exclusion of each of its files.
void SetNoBackupFlag(const char* url, const Hash128& version, bool on);
}
