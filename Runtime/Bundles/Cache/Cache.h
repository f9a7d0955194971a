#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <vector>
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// One cached download in a cache's index.
struct CacheIndexEntry
{
    EngineString folder; // the entry folder's path, as added
    uint64_t size;       // bytes of its files (the full count; not cut to 32 bits)
    int32_t version;     // the number after the last '@' of the folder name, else 0
    int64_t time;        // last use in seconds since 1970; 0 when its info was unreadable
};

// A cache: one folder under the cache root holding one folder per cached
// download, an index of those folders ordered by last use (equal times in
// the order added), their total size, and the folders whose bundles are
// loaded. Space is made by deleting the least recently used folders.
//
// Opening with an index read starts the thread "ReadCacheIndex", which walks
// the folder, deletes entries unused for longer than the expiration delay,
// adds the rest and sets ready last, so the used size is complete once ready.
//
// m_Mutex guards the used size, the index, the folders in use and the expiry
// time; it is held while MakeRoom and Clean delete folders. Everything here
// may be called from any thread except as noted. Times are kept in 64 bits:
// a 32-bit count of seconds ends in 2038.

// The maximum size of a cache that has no limit.
constexpr uint64_t kUnlimitedCacheSize = 0x7FFFFFFFFFFFFFFFull;

class Cache
{
public:
    enum
    {
        kMaxExpirationDelay = 12960000 // 150 days: the default and the limit
    };
    static const int64_t kInitialExpiryTime = 0x7FFFFFFF;

    Cache();
    // Sets ready, stops and joins the index reader.
    ~Cache();

    // Seconds since 1970.
    static int64_t Now();

    // Names the cache and reads its expiry (now + expiration delay unless
    // the cache info says otherwise). With readIndex the index is emptied and
    // the reader started; without, the cache is ready at once. The name must
    // be a single folder name; any other is reported and leaves a cache
    // without folder. Not while other threads use the cache.
    void Open(const char* name, bool readIndex);

    // The cache's folder; empty when there is no cache root or no valid name.
    EngineString GetFolderPath() const;
    // The folder of an entry of this cache (the cache folder itself for the
    // empty name), created with its parents on request; empty for a name that
    // would leave the cache, or when there is no cache folder.
    EngineString EntryPath(std::string_view name, bool create) const;

    // Counts a downloaded or found entry folder. An entry whose info says it
    // was last used longer than the expiration delay ago is deleted instead.
    // A folder already indexed is replaced, not counted twice; a path that is
    // not inside this cache's folder is refused (the index decides what gets
    // deleted).
    void AddFolder(const char* folder, uint64_t size);
    // Deletes least recently used entries until maximum - used (signed)
    // reaches `bytes`, skipping folders in use by a loaded bundle or by an
    // open file; records of folders that are already gone are dropped. True
    // when that much space is free afterwards.
    bool MakeRoom(uint64_t bytes);
    // Moves the entry (exact path) to the given last-use time.
    void Touch(const char* folder, int64_t time);
    // Deletes an entry folder and drops its record (a damaged download);
    // false, leaving it, while a bundle or an open file uses it.
    [[nodiscard]] bool DeleteEntryFolder(const char* folder);

    void MarkFolderInUse(const char* folder);
    void MarkFolderUnused(const char* folder);
    bool IsFolderMarkedInUse(const char* folder) const;

    // Stops the index reader, then deletes the cache folder with everything
    // in it; on success the index is empty and the used size 0. False while a
    // file inside is open.
    bool Clean();

    // Values above kMaxExpirationDelay are reported and replaced by it; the
    // cache info is then rewritten with a renewed expiry.
    void SetExpirationDelay(int seconds);
    int GetExpirationDelay() const { return m_ExpirationDelay.load(); }

    // True once the index reader finished (or when none was started).
    bool IsReady() const { return m_Ready.load(); }
    // Joins the index reader. Not from the reader itself.
    void WaitForIndex();

    const EngineString& GetName() const { return m_Name; }
    bool IsApplicationScoped() const { return m_ApplicationScoped; }
    void SetApplicationScoped(bool scoped) { m_ApplicationScoped = scoped; }
    int64_t GetExpiryTime() const;
    uint64_t GetUsedSize() const;
    uint64_t GetMaximumSize() const;
    void SetMaximumSize(uint64_t bytes);
    // maximum - used as a signed value (negative when over the limit).
    int64_t GetFreeSpace() const;
    // Last use of the least recently used entry; 0 without entries.
    int64_t GetOldestUseTime() const;
    // The index, least recently used first.
    void GetIndex(std::vector<CacheIndexEntry>& out) const;

private:
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    friend void WriteCacheInfo(Cache& cache, bool renewExpiry);

    typedef std::multimap<int64_t, CacheIndexEntry, std::less<int64_t>,
                          stl_allocator<std::pair<const int64_t, CacheIndexEntry>, kMemFile> >
        Index;

    static int ReadIndexThreadEntry(void* userData);
    void ReadIndex();
    int64_t FreeSpaceLocked() const;
    // Its folder is gone or nothing holds it: eviction may take it.
    bool IsEvictableLocked(const CacheIndexEntry& record) const;
    void EraseRecordLocked(Index::iterator it);
    bool IsInsideCacheFolder(const char* folder) const;

    bool m_ApplicationScoped;              // true from construction; false for "Shared"
    EngineString m_Name;                   // folder name under the root; empty when none was valid
    int64_t m_ExpiryTime;                  // seconds since 1970; guarded by m_Mutex
    uint64_t m_UsedSize;                   // bytes; guarded by m_Mutex
    uint64_t m_MaximumSize;                // bytes; guarded by m_Mutex
    std::atomic<int> m_ExpirationDelay;    // seconds, at most kMaxExpirationDelay
    std::atomic<bool> m_Ready;
    Thread m_IndexReader;                  // "ReadCacheIndex"
    mutable Mutex m_Mutex;
    Index m_Index;                         // by last use, ascending; guarded by m_Mutex
    std::set<EngineString> m_FoldersInUse; // guarded by m_Mutex
};

// When the cache folder exists: renews the expiry on request, then writes the
// cache info (expiry, format 1, oldest use).
void WriteCacheInfo(Cache& cache, bool renewExpiry);
