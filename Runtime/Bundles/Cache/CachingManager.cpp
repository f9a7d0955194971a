/*
 * Owns the process's current download cache and a lazily built list of the caches found on disk.
 * One manager is created on demand under a mutex and published through an atomic pointer, which
 * shutdown clears before deleting. The list has its own mutex and stays as built until it is
 * dropped. The URL functions at the end turn URL and version into an entry folder of the current
 * cache, then work from the info file there.
 */
#include "Runtime/Bundles/Cache/CachingManager.h"
#include <cstring>
#include <set>
#include "Runtime/Bundles/Cache/Cache.h"
#include "Runtime/Bundles/Cache/CachingInfo.h"
#include "Runtime/Bundles/Cache/CachingPaths.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/FileSystems/FileHelpers.h"

namespace
{
const char kSharedCacheName[] = "Shared";

Mutex s_ManagerCreationMutex;
std::atomic<CachingManager*> s_Manager{nullptr};

// Null is tested first because the later checks read the string. "Shared" passes, "a/b" does not.
bool IsSingleFolderName(const char* name)
{
    return name != nullptr && IsContainedRelativePath(name) && strchr(name, '/') == nullptr;
}
}

// Runs before s_Manager is set and with the creation mutex held, so nothing called from here may
// ask GetCachingManager for the manager. The null m_CurrentCache lets OpenCacheByName delete it
// harmlessly.
CachingManager::CachingManager()
    : m_CurrentCache(nullptr)
    , m_Enabled(false)
    , m_HasCacheList(false)
{
    DropCacheList();
    OpenCacheByName(kSharedCacheName, kUnlimitedCacheSize, false);
    CleanTempFolder();
    m_Enabled = true;
}

CachingManager::~CachingManager()
{
    DropCacheList();
    delete m_CurrentCache;
}

void CachingManager::OpenCacheByName(const char* name, uint64_t maximumSize, bool applicationScoped)
{
    // The old cache goes first: its reader must not still be walking the
    // folder that the new one starts reading.
    delete m_CurrentCache;
    // Until the new cache is stored below there is no current cache, and GetCurrentCache would
    // dereference null.
    m_CurrentCache = nullptr;
    Cache* cache = new Cache();
    // Size limit and scope are set before Open, so they already apply when the cache starts
    // reading its folder.
    cache->SetMaximumSize(maximumSize);
    cache->SetApplicationScoped(applicationScoped);
    cache->Open(name, true);
    m_CurrentCache = cache;
}

void CachingManager::DropCacheList()
{
    // Deleting a cache also joins its index reader, so this can block. Records handed out earlier
    // are copies and stay valid.
    MutexAutoLock lock(m_ListMutex);
    for (Cache* cache : m_Caches)
        delete cache;
    m_Caches.clear();
    m_HasCacheList = false;
}

void CachingManager::GetCacheList(std::vector<CacheListRecord>& out)
{
    MutexAutoLock lock(m_ListMutex);
    if (!m_HasCacheList)
    {
        // Set even if the root is empty or lists nothing: an empty list counts as built, and
        // folders added later show up only after DropCacheList.
        m_HasCacheList = true;
        const EngineString root = CacheFolderPath("", false);
        std::set<EngineString> paths;
        if (!root.empty())
            ListFolderNames(root.c_str(), paths);
        for (const EngineString& path : paths)
        {
            if (!DirectoryExists(path.c_str()))
                continue;
            const EngineString name = GetFileNameOfPath(path);
            if (name == kTempFolderName)
                continue;
            Cache* cache = new Cache();
            cache->Open(name.c_str(), true);
            // The comparison is strict: a cache expiring at 100 is kept when the time is 100 and
            // deleted at 101.
            if (cache->GetExpiryTime() < Cache::Now())
            {
                delete cache; // joins its reader before its folder goes
                if (!IsPathInUse(path.c_str()))
                    // Best effort: what cannot go now goes at the next clean-up.
                    (void)DeletePath(path.c_str());
                continue;
            }
            m_Caches.push_back(cache);
        }
    }
    // Sizes and expiry times are read from the live caches on each call, so a size may grow
    // between calls while an index is still being read.
    out.clear();
    for (const Cache* cache : m_Caches)
    {
        CacheListRecord record;
        record.name = cache->GetName();
        record.usedSize = cache->GetUsedSize();
        record.expiryTime = cache->GetExpiryTime();
        out.push_back(record);
    }
}

CachingManager& GetCachingManager()
{
    CachingManager* manager = s_Manager.load();
    if (manager != nullptr)
        return *manager;
    MutexAutoLock lock(s_ManagerCreationMutex);
    // Second look under the mutex: another thread may have created the manager while this one
    // waited. The pointer is stored only after construction, so the lock-free path above never
    // sees a half-built manager.
    manager = s_Manager.load();
    if (manager == nullptr)
    {
        manager = new CachingManager();
        s_Manager.store(manager);
    }
    return *manager;
}

CachingManager* GetCachingManagerPtr()
{
    return s_Manager.load();
}

void DestroyCachingManager()
{
    MutexAutoLock lock(s_ManagerCreationMutex);
    // Cleared before the delete, so GetCachingManagerPtr callers get null from here on. References
    // obtained earlier dangle, and a later GetCachingManager would build a new manager.
    CachingManager* manager = s_Manager.exchange(nullptr);
    delete manager;
}

bool DeleteCacheFolder(const char* name)
{
    // The empty name would be the whole root, a path would reach into
    // another cache or out of the root.
    if (!IsSingleFolderName(name))
    {
        ErrorString(Format("Refusing to delete the cache '%s': a cache name is one folder name.",
                           name != nullptr ? name : "").c_str());
        return false;
    }
    const EngineString folder = CacheFolderPath(name, false);
    if (folder.empty() || IsPathInUse(folder.c_str()))
        return false;
    // The list's caches are deleted first because their readers may be walking this folder. The
    // pointer variant avoids creating a manager just to drop an empty list.
    if (CachingManager* manager = GetCachingManagerPtr())
        manager->DropCacheList();
    // A cache that was never written to is as clean as it gets.
    if (!DirectoryExists(folder.c_str()) && !FileExists(folder.c_str()))
        return true;
    return DeletePath(folder.c_str());
}

namespace
{
EngineString EntryForURL(Cache& cache, const char* url, const Hash128& version)
{
    return cache.EntryPath(CacheEntryNameForURL(cache, url != nullptr ? url : "", version), false);
}
}

namespace Caching
{
bool IsVersionCached(const char* url, const Hash128& version)
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    const EngineString entry = EntryForURL(cache, url, version);
    if (entry.empty())
        return false;
    CacheFileNameArray names;
    // Asking for the names makes the parser check the file list too, so an info that lists no
    // files counts as not cached.
    return ReadBundleInfo(entry.c_str(), nullptr, &names);
}

bool MarkAsUsed(const char* url, const Hash128& version)
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    const EngineString entry = EntryForURL(cache, url, version);
    if (entry.empty())
        return false;
    CacheFileNameArray names;
    // The names are read first because the info file is rewritten whole, not just its time line.
    if (!ReadBundleInfo(entry.c_str(), nullptr, &names))
        return false;
    const int64_t now = Cache::Now();
    WriteBundleInfo(entry.c_str(), names, now);
    // The same time goes to the index, so file and memory agree on the last use.
    cache.Touch(entry.c_str(), now);
    return true;
}

void SetNoBackupFlag(const char* url, const Hash128& version, bool on)
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    const EngineString entry = EntryForURL(cache, url, version);
    if (entry.empty())
        return;
    CacheFileNameArray names;
    if (!ReadBundleInfo(entry.c_str(), nullptr, &names))
        return;
    // The mask limits the change to bit 8, the backup exclusion; the value 8 sets it and 0 clears
    // it.
    for (const EngineString& name : names)
        SetPathFlags(JoinPath(entry, name).c_str(), 8, on ? 8 : 0);
}
}
