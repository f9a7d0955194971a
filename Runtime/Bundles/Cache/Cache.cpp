#include "Runtime/Bundles/Cache/Cache.h"
#include <climits>
#include <ctime>
#include "Runtime/Bundles/Cache/CachingInfo.h"
#include "Runtime/Bundles/Cache/CachingManager.h"
#include "Runtime/Bundles/Cache/CachingPaths.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/FileSystems/FileHelpers.h"

namespace
{
int32_t VersionOfFolder(const char* folder)
{
    const EngineString name = GetFileNameOfPath(folder);
    const size_t at = name.rfind('@');
    if (at == EngineString::npos)
        return 0;
    return StringToInt(name.c_str() + at + 1);
}
}

Cache::Cache()
    : m_ApplicationScoped(true)
    , m_ExpiryTime(kInitialExpiryTime)
    , m_UsedSize(0)
    , m_MaximumSize(kUnlimitedCacheSize)
    , m_ExpirationDelay(kMaxExpirationDelay)
    , m_Ready(false)
{
    m_IndexReader.SetName("ReadCacheIndex");
}

Cache::~Cache()
{
    m_Ready = true;
    m_IndexReader.WaitForExit(true);
}

int64_t Cache::Now()
{
    return static_cast<int64_t>(time(nullptr));
}

void Cache::Open(const char* name, bool readIndex)
{
    // A cache opened again first lets go of the folder it was reading.
    m_Ready = true;
    m_IndexReader.WaitForExit(true);

    const std::string_view requested(name != nullptr ? name : "");
    if (IsContainedRelativePath(requested) && requested.find('/') == std::string_view::npos)
        m_Name = EngineString(requested);
    else
    {
        ErrorString(Format("Refusing to open the cache '%.*s': a cache name is one folder name.", int(requested.size()),
                           requested.data()).c_str());
        m_Name.clear();
    }

    const EngineString folder = GetFolderPath();
    {
        MutexAutoLock lock(m_Mutex);
        int64_t expiry = Now() + GetExpirationDelay();
        if (!folder.empty())
            // No record, or a damaged one, keeps the default expiry.
            (void)ReadCacheInfo(folder.c_str(), expiry);
        m_ExpiryTime = expiry;
    }

    if (!readIndex || folder.empty())
    {
        m_Ready = true;
        return;
    }
    {
        MutexAutoLock lock(m_Mutex);
        m_Ready = false;
        m_UsedSize = 0;
        m_Index.clear();
    }
    if (!m_IndexReader.Run(&Cache::ReadIndexThreadEntry, this, 0))
        m_Ready = true; // reported by Run; the index stays empty
}

EngineString Cache::GetFolderPath() const
{
    if (m_Name.empty())
        return EngineString();
    return CacheFolderPath(m_Name, false);
}

EngineString Cache::EntryPath(std::string_view name, bool create) const
{
    if (m_Name.empty())
        return EngineString();
    if (!name.empty() && !IsContainedRelativePath(name))
    {
        ErrorString(Format("Refusing the cache entry name '%.*s': it would leave the cache.", int(name.size()),
                           name.data()).c_str());
        return EngineString();
    }
    return CacheFolderPath(JoinPath(m_Name, name), create);
}

int Cache::ReadIndexThreadEntry(void* userData)
{
    static_cast<Cache*>(userData)->ReadIndex();
    return 0;
}

void Cache::ReadIndex()
{
    const EngineString folder = GetFolderPath();
    std::set<EngineString> paths;
    if (!folder.empty())
        ListFolderNames(folder.c_str(), paths);
    for (const EngineString& path : paths)
    {
        if (m_Ready || m_IndexReader.IsQuitSignaled())
            break;
        if (DirectoryExists(path.c_str()))
            AddFolder(path.c_str(), SumFolderSize(path.c_str()));
    }
    MutexAutoLock lock(m_Mutex);
    WriteCacheInfo(*this, false);
    m_Ready = true;
}

bool Cache::IsInsideCacheFolder(const char* folder) const
{
    const EngineString cacheFolder = GetFolderPath();
    if (cacheFolder.empty())
        return false;
    const std::string_view path(folder);
    if (path.size() <= cacheFolder.size() + 1 || path.compare(0, cacheFolder.size(), cacheFolder) != 0 ||
        path[cacheFolder.size()] != '/')
        return false;
    return IsContainedRelativePath(path.substr(cacheFolder.size() + 1));
}

void Cache::AddFolder(const char* folder, uint64_t size)
{
    if (folder == nullptr || !IsInsideCacheFolder(folder))
    {
        ErrorString(Format("Refusing to index '%s': it is not a folder inside the cache '%s'.",
                           folder != nullptr ? folder : "", m_Name.c_str()).c_str());
        return;
    }
    int64_t lastUse = 0;
    if (!ReadBundleInfo(folder, &lastUse, nullptr))
        lastUse = 0;
    MutexAutoLock lock(m_Mutex);
    // A loaded bundle still reads its files from there, however long ago the
    // entry was marked used: it expires once it is let go.
    if (lastUse > 0 && lastUse < Now() - GetExpirationDelay() && m_FoldersInUse.count(EngineString(folder)) == 0 &&
        !IsPathInUse(folder))
    {
        // Best effort: what cannot go now goes at the next clean-up.
        (void)DeletePath(folder);
        return;
    }

    // A folder downloaded again replaces its old record: counting both would
    // grow the used size with every new download of the same URL.
    for (Index::iterator it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->second.folder == folder)
        {
            EraseRecordLocked(it);
            break;
        }
    }
    m_UsedSize += size;
    CacheIndexEntry record;
    record.folder = folder;
    record.size = size;
    record.version = VersionOfFolder(folder);
    record.time = lastUse;
    // Inserted after the records of an equal time.
    m_Index.insert(std::make_pair(lastUse, record));
}

void Cache::EraseRecordLocked(Index::iterator it)
{
    const uint64_t size = it->second.size;
    m_UsedSize = m_UsedSize >= size ? m_UsedSize - size : 0;
    m_Index.erase(it);
}

int64_t Cache::FreeSpaceLocked() const
{
    return static_cast<int64_t>(m_MaximumSize - m_UsedSize);
}

bool Cache::IsEvictableLocked(const CacheIndexEntry& record) const
{
    const char* folder = record.folder.c_str();
    return !DirectoryExists(folder) || (!IsPathInUse(folder) && m_FoldersInUse.count(record.folder) == 0);
}

bool Cache::MakeRoom(uint64_t bytes)
{
    const int64_t wanted = bytes > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(bytes);
    MutexAutoLock lock(m_Mutex);
    // Evicting is only worth it when it can succeed: a request beyond what
    // could be freed would otherwise delete every cached bundle and fail all the same.
    int64_t reachable = FreeSpaceLocked();
    for (Index::const_iterator record = m_Index.begin(); record != m_Index.end() && reachable < wanted; ++record)
    {
        if (!IsEvictableLocked(record->second))
            continue;
        const uint64_t size = record->second.size;
        const bool saturates = size > uint64_t(INT64_MAX) || (reachable >= 0 && size >= uint64_t(INT64_MAX - reachable));
        reachable = saturates ? INT64_MAX : reachable + int64_t(size);
    }
    if (reachable < wanted)
        return false;

    Index::iterator it = m_Index.begin();
    while (it != m_Index.end() && FreeSpaceLocked() < wanted)
    {
        const char* folder = it->second.folder.c_str();
        // A folder deleted behind the index's back (a damaged download,
        // another cache object on the same folder) occupies nothing any more.
        if (IsEvictableLocked(it->second) && (!DirectoryExists(folder) || DeletePath(folder)))
        {
            Index::iterator evicted = it++;
            EraseRecordLocked(evicted);
            continue;
        }
        ++it;
    }
    return FreeSpaceLocked() >= wanted;
}

void Cache::Touch(const char* folder, int64_t time)
{
    MutexAutoLock lock(m_Mutex);
    for (Index::iterator it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->second.folder == folder)
        {
            CacheIndexEntry record = it->second;
            m_Index.erase(it);
            record.time = time;
            m_Index.insert(std::make_pair(time, record));
            return;
        }
    }
}

bool Cache::DeleteEntryFolder(const char* folder)
{
    MutexAutoLock lock(m_Mutex);
    // A loaded bundle may still read its files from there.
    if (m_FoldersInUse.count(EngineString(folder)) != 0 || IsPathInUse(folder) || !DeletePath(folder))
        return false;
    for (Index::iterator it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->second.folder == folder)
        {
            EraseRecordLocked(it);
            break;
        }
    }
    return true;
}

void Cache::MarkFolderInUse(const char* folder)
{
    MutexAutoLock lock(m_Mutex);
    m_FoldersInUse.insert(EngineString(folder));
}

void Cache::MarkFolderUnused(const char* folder)
{
    MutexAutoLock lock(m_Mutex);
    m_FoldersInUse.erase(EngineString(folder));
}

bool Cache::IsFolderMarkedInUse(const char* folder) const
{
    MutexAutoLock lock(m_Mutex);
    return m_FoldersInUse.count(EngineString(folder)) != 0;
}

bool Cache::Clean()
{
    // Joining a reader that already finished (or never ran) does nothing.
    m_IndexReader.WaitForExit(true);
    MutexAutoLock lock(m_Mutex);
    const bool deleted = DeleteCacheFolder(m_Name.c_str());
    if (deleted)
    {
        m_UsedSize = 0;
        m_Index.clear();
    }
    return deleted;
}

void Cache::SetExpirationDelay(int seconds)
{
    if (seconds > kMaxExpirationDelay)
    {
        ErrorString(Format("Cache expiration may not be higher then %d", int(kMaxExpirationDelay)).c_str());
        seconds = kMaxExpirationDelay;
    }
    m_ExpirationDelay = seconds;
    WriteCacheInfo(*this, true);
}

void Cache::WaitForIndex()
{
    m_IndexReader.WaitForExit(false);
}

int64_t Cache::GetExpiryTime() const
{
    MutexAutoLock lock(m_Mutex);
    return m_ExpiryTime;
}

uint64_t Cache::GetUsedSize() const
{
    MutexAutoLock lock(m_Mutex);
    return m_UsedSize;
}

uint64_t Cache::GetMaximumSize() const
{
    MutexAutoLock lock(m_Mutex);
    return m_MaximumSize;
}

void Cache::SetMaximumSize(uint64_t bytes)
{
    MutexAutoLock lock(m_Mutex);
    m_MaximumSize = bytes;
}

int64_t Cache::GetFreeSpace() const
{
    MutexAutoLock lock(m_Mutex);
    return FreeSpaceLocked();
}

int64_t Cache::GetOldestUseTime() const
{
    MutexAutoLock lock(m_Mutex);
    return m_Index.empty() ? 0 : m_Index.begin()->second.time;
}

void Cache::GetIndex(std::vector<CacheIndexEntry>& out) const
{
    MutexAutoLock lock(m_Mutex);
    out.clear();
    for (const Index::value_type& record : m_Index)
        out.push_back(record.second);
}

void WriteCacheInfo(Cache& cache, bool renewExpiry)
{
    const EngineString folder = cache.GetFolderPath();
    if (folder.empty() || !DirectoryExists(folder.c_str()))
        return;
    MutexAutoLock lock(cache.m_Mutex);
    if (renewExpiry)
        cache.m_ExpiryTime = Cache::Now() + cache.GetExpirationDelay();
    WriteInfoFile(folder.c_str(), FormatCacheInfo(cache.m_ExpiryTime, cache.GetOldestUseTime()));
}
