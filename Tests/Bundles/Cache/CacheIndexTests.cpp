/*
 * Checks a disk cache of bundle folders through the index it keeps of their sizes and last use:
 * reading, expiry, eviction, cleaning and the limits on names and paths. Most tests lay out entry
 * folders on disk, open the cache and wait, because a background reader fills the index after
 * Open. The index and the disk are then compared, since a deletion must show in both. A folder
 * counts as in use through a mark on the cache object or through a held lock file, and either one
 * must keep it from being deleted.
 */
#include "Tests/Bundles/Cache/CacheTestSupport.h"

#include "Runtime/Bundles/Cache/CachedBundleLock.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Tests/Common/CapturedConsole.h"

namespace cache_index_tests
{
using namespace cachetest;

class CacheIndex : public CacheTest
{
protected:
    // A cache "Shared" over the entries made so far, with its index read.
    void OpenShared(Cache& cache, uint64_t maximumSize = 0x7FFFFFFFFFFFFFFFull)
    {
        // The settings go in before Open, so they already hold while the reader runs. The default
        // maximum is the largest signed 64-bit value, which keeps the size limit out of tests that
        // are not about it.
        cache.SetApplicationScoped(false);
        cache.SetMaximumSize(maximumSize);
        cache.Open("Shared", true);
        // Blocks until the reader is done. Entries that the reader should find must be on disk
        // before this helper is called; later ones need AddFolder.
        cache.WaitForIndex();
        ASSERT_TRUE(cache.IsReady());
    }

    std::string Entry(const std::string& name) const { return EntryFolder("Shared", name); }
};

TEST_F(CacheIndex, TheReaderCountsEveryEntryFolderAndOrdersThemByLastUse)
{
    const int64_t now = Cache::Now();
    // MakeEntry returns the size that the index is expected to count for the folder, so the tests
    // add up these values instead of the payload sizes.
    const uint64_t a = MakeEntry(Entry("a"), {{"CAB-a", 100}, {"CAB-a.resS", 50}}, now - 30);
    const uint64_t b = MakeEntry(Entry("b"), {{"CAB-b", 200}}, now - 300);
    // The number after '@' in the folder name becomes the entry's version. A name without it gets
    // version 0.
    const uint64_t c = MakeEntry(Entry("c@17"), {{"CAB-c", 7}}, now - 3);
    WriteBytes(Entry("d") + "/CAB-d", 9); // no info: time 0, the oldest
    WriteBytes(Entry("loose-file"), 1000); // files directly in the cache are not entries

    Cache cache;
    OpenShared(cache);
    EXPECT_EQ(a + b + c + 9, cache.GetUsedSize());
    std::vector<CacheIndexEntry> index;
    cache.GetIndex(index);
    // Stops before the element reads below if an entry is missing. By time the order is d (0), b
    // (300 seconds ago), a (30) and c (3).
    ASSERT_EQ(4u, index.size());
    EXPECT_EQ(Entry("d"), S(index[0].folder));
    EXPECT_EQ(0, index[0].time);
    EXPECT_EQ(Entry("b"), S(index[1].folder));
    EXPECT_EQ(now - 300, index[1].time);
    EXPECT_EQ(b, index[1].size);
    EXPECT_EQ(Entry("a"), S(index[2].folder));
    EXPECT_EQ(Entry("c@17"), S(index[3].folder));
    EXPECT_EQ(17, index[3].version);
    EXPECT_EQ(0, index[2].version);
    EXPECT_EQ(0, cache.GetOldestUseTime()) << "the entry without info counts as used at time 0";
}

TEST_F(CacheIndex, EntriesUnusedForLongerThanTheDelayAreDeletedWhenRead)
{
    const int64_t now = Cache::Now();
    // One entry is a minute past the limit and the next has an hour left, so the time the test
    // itself takes cannot change the outcome.
    MakeEntry(Entry("stale"), {{"CAB-s", 10}}, now - Cache::kMaxExpirationDelay - 60);
    const uint64_t fresh = MakeEntry(Entry("fresh"), {{"CAB-f", 10}}, now - Cache::kMaxExpirationDelay + 3600);
    WriteBytes(Entry("unknown") + "/CAB-u", 5); // no time: never expires

    Cache cache;
    OpenShared(cache);
    EXPECT_FALSE(Exists(Entry("stale")));
    EXPECT_TRUE(Exists(Entry("fresh")));
    EXPECT_TRUE(Exists(Entry("unknown")));
    EXPECT_EQ(fresh + 5, cache.GetUsedSize());
    // Time 0 puts the unknown entry first in the order of use, although it is exempt from expiry.
    EXPECT_EQ((std::vector<std::string>{Entry("unknown"), Entry("fresh")}), IndexFolders(cache));
}

// Expiry must not pull the files from under a loaded bundle, whether this
// cache object knows it or only its held lock file tells.
TEST_F(CacheIndex, AStaleEntryWhoseBundleIsLoadedIsKept)
{
    const int64_t stale = Cache::Now() - Cache::kMaxExpirationDelay - 60;
    const uint64_t held = MakeEntry(Entry("held"), {{"CAB-h", 10}}, stale);
    const uint64_t marked = MakeEntry(Entry("marked"), {{"CAB-m", 10}}, stale);
    CacheLockFile lockFile;
    ASSERT_TRUE(lockFile.Acquire(Entry("held").c_str()));

    Cache cache;
    // Marked before the cache is opened, because the reader deletes expired folders as it finds
    // them. A mark set afterwards would come too late.
    cache.MarkFolderInUse(Entry("marked").c_str());
    OpenShared(cache);
    EXPECT_TRUE(Exists(Entry("held")));
    EXPECT_TRUE(Exists(Entry("marked")));
    EXPECT_EQ(held + marked, cache.GetUsedSize());

    cache.MarkFolderUnused(Entry("marked").c_str());
    lockFile.Release(true);
    // The time stored in the folder is still a minute past the limit. With the mark gone nothing
    // protects it, and after this call it must no longer be on disk.
    cache.AddFolder(Entry("marked").c_str(), marked);
    EXPECT_FALSE(Exists(Entry("marked"))) << "once let go, it expires";
}

TEST_F(CacheIndex, EqualTimesKeepTheOrderAddedAndTouchMovesAnEntry)
{
    fs::create_directories(CacheFolder("Shared"));
    Cache cache;
    OpenShared(cache);
    const int64_t now = Cache::Now();
    for (const char* name : {"p", "q", "r"})
    {
        // AddFolder is given no time; the entry's last use comes from what MakeEntry stored in the
        // folder. All three get the same time, so only the order of adding can separate them.
        MakeEntry(Entry(name), {{"CAB", 1}}, now - 10);
        cache.AddFolder(Entry(name).c_str(), 1);
    }
    EXPECT_EQ((std::vector<std::string>{Entry("p"), Entry("q"), Entry("r")}), IndexFolders(cache));

    cache.Touch(Entry("p").c_str(), now - 10); // same time again: goes after its equals
    EXPECT_EQ((std::vector<std::string>{Entry("q"), Entry("r"), Entry("p")}), IndexFolders(cache));
    // An older time than the other two have moves the entry to the front.
    cache.Touch(Entry("p").c_str(), now - 20);
    EXPECT_EQ((std::vector<std::string>{Entry("p"), Entry("q"), Entry("r")}), IndexFolders(cache));
    // If the trailing slash were ignored, the newer time would move p to the end. The unchanged
    // order shows that no record matched.
    cache.Touch((Entry("p") + "/").c_str(), now); // exact path only
    EXPECT_EQ((std::vector<std::string>{Entry("p"), Entry("q"), Entry("r")}), IndexFolders(cache));
}

TEST_F(CacheIndex, AddingAFolderAgainReplacesItsRecord)
{
    fs::create_directories(CacheFolder("Shared"));
    Cache cache;
    OpenShared(cache);
    MakeEntry(Entry("e"), {{"CAB", 1}}, Cache::Now());
    cache.AddFolder(Entry("e").c_str(), 1000);
    cache.AddFolder(Entry("e").c_str(), 400); // downloaded again
    // 400 and not 1400: the first record's size is taken off before the new one counts.
    EXPECT_EQ(400u, cache.GetUsedSize());
    EXPECT_EQ(1u, IndexFolders(cache).size());
}

TEST_F(CacheIndex, FoldersOutsideTheCacheAreNotIndexed)
{
    fs::create_directories(CacheFolder("Shared"));
    Cache cache;
    OpenShared(cache);
    CapturedConsole console;
    // The cases are a folder beside the caches, the cache folder itself with and without a slash,
    // an entry of another cache, a path that climbs out with "..", and a folder whose name merely
    // begins with "Shared". The last one would pass a plain prefix comparison.
    const std::string outside[] = {
        m_Library + "/precious",       CacheFolder("Shared"),           CacheFolder("Shared") + "/",
        CacheFolder("Other") + "/e",   CacheFolder("Shared") + "/../x", CacheFolder("SharedX") + "/e",
    };
    for (const std::string& folder : outside)
        cache.AddFolder(folder.c_str(), 10);
    EXPECT_EQ(0u, cache.GetUsedSize());
    EXPECT_TRUE(IndexFolders(cache).empty());
    // One message for each of the six folders, so none was dropped silently.
    EXPECT_EQ(6, console.Count("Refusing to index"));
}

TEST_F(CacheIndex, MakeRoomWithEnoughSpaceDeletesNothing)
{
    const int64_t now = Cache::Now();
    const uint64_t a = MakeEntry(Entry("a"), {{"CAB", 100}}, now - 50);
    const uint64_t b = MakeEntry(Entry("b"), {{"CAB", 100}}, now - 40);
    Cache cache;
    // The maximum leaves exactly 500 bytes free, and exactly 500 are asked for below. A request
    // equal to the free space must succeed without evicting.
    OpenShared(cache, a + b + 500);
    EXPECT_TRUE(cache.MakeRoom(500));
    EXPECT_TRUE(Exists(Entry("a")));
    EXPECT_TRUE(Exists(Entry("b")));
    EXPECT_EQ(500, cache.GetFreeSpace());
}

TEST_F(CacheIndex, MakeRoomDeletesTheLeastRecentlyUsedFirst)
{
    const int64_t now = Cache::Now();
    const uint64_t oldest = MakeEntry(Entry("oldest"), {{"CAB", 100}}, now - 300);
    const uint64_t middle = MakeEntry(Entry("middle"), {{"CAB", 100}}, now - 200);
    const uint64_t newest = MakeEntry(Entry("newest"), {{"CAB", 100}}, now - 100);
    Cache cache;
    OpenShared(cache, oldest + middle + newest); // full
    // The cache is full, and deleting the oldest entry frees one byte too few. The middle one must
    // go as well, and the eviction stops there.
    EXPECT_TRUE(cache.MakeRoom(oldest + 1));
    EXPECT_FALSE(Exists(Entry("oldest")));
    EXPECT_FALSE(Exists(Entry("middle")));
    EXPECT_TRUE(Exists(Entry("newest")));
    EXPECT_EQ(newest, cache.GetUsedSize());
    EXPECT_EQ((std::vector<std::string>{Entry("newest")}), IndexFolders(cache));
}

TEST_F(CacheIndex, FoldersOfLoadedBundlesSurviveEvictionAndYoungerOnesGoFirst)
{
    const int64_t now = Cache::Now();
    const uint64_t oldest = MakeEntry(Entry("oldest"), {{"CAB", 100}}, now - 300);
    const uint64_t locked = MakeEntry(Entry("locked"), {{"CAB", 100}}, now - 250);
    const uint64_t younger = MakeEntry(Entry("younger"), {{"CAB", 100}}, now - 200);
    const uint64_t youngest = MakeEntry(Entry("youngest"), {{"CAB", 100}}, now - 100);
    Cache cache;
    OpenShared(cache, oldest + locked + younger + youngest);
    cache.MarkFolderInUse(Entry("oldest").c_str());
    // The other loaded bundle is only known by its held lock file (as one of
    // another cache object or process would be).
    CacheLockFile lockFile;
    ASSERT_TRUE(lockFile.Acquire(Entry("locked").c_str()));
    // Makes sure the lock is visible before anything is evicted; otherwise the survival of this
    // folder would prove little.
    ASSERT_TRUE(IsPathInUse(Entry("locked").c_str()));

    // The two oldest entries are in use and are skipped. Neither of the remaining folders is
    // expected to free 150 bytes alone, so both go.
    EXPECT_TRUE(cache.MakeRoom(150));
    EXPECT_TRUE(Exists(Entry("oldest")));
    EXPECT_TRUE(Exists(Entry("locked")));
    EXPECT_FALSE(Exists(Entry("younger")));
    EXPECT_FALSE(Exists(Entry("youngest")));

    const uint64_t everything = oldest + locked + younger + youngest;
    // Needs an empty cache, which the two folders in use prevent. They stay on disk and in the
    // used size.
    EXPECT_FALSE(cache.MakeRoom(everything)) << "the rest is in use";
    EXPECT_TRUE(Exists(Entry("oldest")));
    EXPECT_TRUE(Exists(Entry("locked")));
    EXPECT_EQ(oldest + locked, cache.GetUsedSize());

    cache.MarkFolderUnused(Entry("oldest").c_str());
    lockFile.Release(true);
    EXPECT_FALSE(IsPathInUse(Entry("locked").c_str()));
    // The same request succeeds once the mark and the lock are both released, so nothing about the
    // earlier refusal is remembered.
    EXPECT_TRUE(cache.MakeRoom(everything));
    EXPECT_EQ(0u, cache.GetUsedSize());
}

// Evicting only helps when enough can go: a request that cannot be met keeps
// every cached bundle (the download then stays in memory).
TEST_F(CacheIndex, MakeRoomThatCannotSucceedDeletesNothing)
{
    const int64_t now = Cache::Now();
    const uint64_t oldest = MakeEntry(Entry("oldest"), {{"CAB", 100}}, now - 300);
    const uint64_t middle = MakeEntry(Entry("middle"), {{"CAB", 100}}, now - 200);
    const uint64_t newest = MakeEntry(Entry("newest"), {{"CAB", 100}}, now - 100);
    const uint64_t everything = oldest + middle + newest;
    Cache cache;
    OpenShared(cache, everything); // full

    // One byte above the maximum size could not fit even in an empty cache.
    EXPECT_FALSE(cache.MakeRoom(everything + 1)) << "more than the cache may ever hold";
    cache.MarkFolderInUse(Entry("oldest").c_str());
    // With the oldest in use, middle + newest is the most that can be freed, and this asks for one
    // byte more. Whether it can work must be known before the first deletion, because both of
    // those folders must still be there afterwards.
    EXPECT_FALSE(cache.MakeRoom(middle + newest + 1)) << "the oldest is in use";
    for (const char* name : {"oldest", "middle", "newest"})
        EXPECT_TRUE(Exists(Entry(name))) << name;
    EXPECT_EQ(everything, cache.GetUsedSize());
    EXPECT_EQ(3u, IndexFolders(cache).size());

    // One byte less than the refused request, and it succeeds by evicting both unused entries.
    EXPECT_TRUE(cache.MakeRoom(middle + newest)) << "what can be freed still is";
    EXPECT_TRUE(Exists(Entry("oldest")));
    EXPECT_EQ(oldest, cache.GetUsedSize());
}

TEST_F(CacheIndex, RecordsOfVanishedFoldersAreDroppedWhenRoomIsNeeded)
{
    const int64_t now = Cache::Now();
    const uint64_t gone = MakeEntry(Entry("gone"), {{"CAB", 100}}, now - 300);
    const uint64_t kept = MakeEntry(Entry("kept"), {{"CAB", 100}}, now - 100);
    Cache cache;
    OpenShared(cache, gone + kept);
    // Deletes the folder behind the cache's back, so the index still counts its size and the cache
    // looks full. MakeRoom must give that size back by dropping the record, without evicting the
    // entry that still exists.
    fs::remove_all(Entry("gone"));
    EXPECT_TRUE(cache.MakeRoom(gone));
    EXPECT_TRUE(Exists(Entry("kept")));
    EXPECT_EQ(kept, cache.GetUsedSize());
}

TEST_F(CacheIndex, CleanDeletesTheCacheAndRefusesWhileAFileIsOpen)
{
    const uint64_t a = MakeEntry(Entry("a"), {{"CAB", 100}}, Cache::Now());
    Cache cache;
    OpenShared(cache);
    ASSERT_EQ(a, cache.GetUsedSize());

    CacheLockFile lockFile;
    ASSERT_TRUE(lockFile.Acquire(Entry("a").c_str()));
    // One held entry refuses the whole clean. The folder and the used size are as before, so the
    // index is not emptied when nothing was deleted.
    EXPECT_FALSE(cache.Clean());
    EXPECT_TRUE(Exists(Entry("a")));
    EXPECT_EQ(a, cache.GetUsedSize());

    lockFile.Release(false);
    EXPECT_TRUE(cache.Clean());
    // The cache's own folder goes too, not only the entries in it.
    EXPECT_FALSE(Exists(CacheFolder("Shared")));
    EXPECT_EQ(0u, cache.GetUsedSize());
    EXPECT_TRUE(IndexFolders(cache).empty());
    EXPECT_TRUE(cache.Clean()) << "a cache without a folder is clean";
}

TEST_F(CacheIndex, ExpirationDelayIsCappedAndRenewsTheExpiry)
{
    fs::create_directories(CacheFolder("Shared"));
    Cache cache;
    OpenShared(cache);
    CapturedConsole console;
    const int64_t now = Cache::Now();
    // Above the cap: the delay becomes 12960000 and a message is logged.
    cache.SetExpirationDelay(20000000);
    EXPECT_EQ(12960000, cache.GetExpirationDelay());
    EXPECT_TRUE(console.Contains("Cache expiration may not be higher then 12960000"));

    cache.SetExpirationDelay(3600);
    EXPECT_EQ(3600, cache.GetExpirationDelay());
    // Still one message, the one from the capped call. A delay within the limit is accepted
    // quietly.
    EXPECT_EQ(1, console.Count("Cache expiration may not be higher then"));
    // The expiry time lies between a clock value read before the call and one read after it, each
    // plus the delay. An exact comparison could fail when a second passes in between.
    EXPECT_GE(cache.GetExpiryTime(), now + 3600);
    EXPECT_LE(cache.GetExpiryTime(), Cache::Now() + 3600);
    int64_t stored = 0;
    // The new expiry time must also be written to the cache folder, where it is read back here and
    // compared with the one in memory.
    ASSERT_TRUE(ReadCacheInfo(CacheFolder("Shared").c_str(), stored));
    EXPECT_EQ(cache.GetExpiryTime(), stored);
}

TEST_F(CacheIndex, CacheNamesMustBeOneFolderName)
{
    MakeEntry(Entry("a"), {{"CAB", 100}}, Cache::Now());
    CapturedConsole console;
    // An empty name, the parent folder, a nested path, an absolute path and a path that climbs
    // out. None of them is a single folder name.
    for (const char* name : {"", "..", "Shared/a", "/tmp", "../OrvixCache"})
    {
        Cache cache;
        cache.Open(name, true);
        // A refused name still leaves the cache ready, without any wait, but it has no folder, no
        // entry paths and no size.
        EXPECT_TRUE(cache.IsReady()) << name;
        EXPECT_EQ("", S(cache.GetFolderPath())) << name;
        EXPECT_EQ("", S(cache.EntryPath("a", false))) << name;
        EXPECT_EQ(0u, cache.GetUsedSize()) << name;
        // Cleaning fails here, while an accepted cache whose folder does not exist counts as
        // clean. The difference matters for "Shared/a", which names a real entry that must
        // survive.
        EXPECT_FALSE(cache.Clean()) << name;
    }
    EXPECT_TRUE(Exists(Entry("a")));
    EXPECT_EQ(5, console.Count("Refusing to open the cache"));
}

TEST_F(CacheIndex, EntryPathsStayInsideTheCache)
{
    Cache cache;
    OpenShared(cache);
    // With false the path is only put together. The check below finds no cache folder, so opening
    // the cache did not create one either.
    EXPECT_EQ(Entry("abc"), S(cache.EntryPath("abc", false)));
    EXPECT_FALSE(Exists(CacheFolder("Shared")));
    // An empty entry name stands for the cache folder itself, and true creates it.
    EXPECT_EQ(CacheFolder("Shared"), S(cache.EntryPath("", true)));
    EXPECT_TRUE(fs::is_directory(CacheFolder("Shared")));
    CapturedConsole console;
    // A name that leaves the cache gives an empty path, and nothing is created although creation
    // was asked for.
    EXPECT_EQ("", S(cache.EntryPath("../Other", true)));
    EXPECT_FALSE(Exists(CacheFolder("Other")));
}

TEST_F(CacheIndex, DestroyingACacheStopsItsReaderPartWay)
{
    // Enough folders that the reader is still walking when the cache goes;
    // the destructor must stop it without waiting for the whole walk and
    // leave no thread behind.
    for (int i = 0; i < 200; ++i)
        MakeEntry(Entry("e" + std::to_string(i)), {{"CAB", 1}}, Cache::Now());
    // Repeated because the point at which the reader is stopped varies from run to run.
    for (int round = 0; round < 5; ++round)
    {
        Cache* cache = new Cache();
        cache->Open("Shared", true);
        // There is no WaitForIndex before this on purpose, so the destructor may meet a reader
        // that is still at work.
        delete cache;
    }
    // And a reader that finished is joined just the same.
    Cache cache;
    OpenShared(cache);
    // All 200 entries are still counted, so the interrupted readers left the folders on disk as
    // they were.
    EXPECT_EQ(200u, IndexFolders(cache).size());
    Cache reopened;
    reopened.Open("Shared", true);
    reopened.Open("Shared", true); // opening again stops the first reader
    reopened.WaitForIndex();
    EXPECT_TRUE(reopened.IsReady());
    // 200 again and not more: entries the first reader may have found are not counted twice.
    EXPECT_EQ(200u, IndexFolders(reopened).size());
}

TEST_F(CacheIndex, DeletingADamagedEntryForgetsItUnlessItIsInUse)
{
    const uint64_t a = MakeEntry(Entry("a"), {{"CAB", 100}}, Cache::Now());
    const uint64_t b = MakeEntry(Entry("b"), {{"CAB", 100}}, Cache::Now());
    Cache cache;
    OpenShared(cache);
    ASSERT_EQ(a + b, cache.GetUsedSize());
    // Removes the folder and its record together, so the used size drops to that of the other
    // entry.
    EXPECT_TRUE(cache.DeleteEntryFolder(Entry("a").c_str()));
    EXPECT_FALSE(Exists(Entry("a")));
    EXPECT_EQ(b, cache.GetUsedSize());

    cache.MarkFolderInUse(Entry("b").c_str());
    // A mark makes the call return false and change nothing, on disk or in the index.
    EXPECT_FALSE(cache.DeleteEntryFolder(Entry("b").c_str()));
    EXPECT_TRUE(Exists(Entry("b")));
    EXPECT_EQ(b, cache.GetUsedSize());
}
} // namespace cache_index_tests
