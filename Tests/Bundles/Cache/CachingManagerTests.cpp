#include "Tests/Bundles/Cache/CacheTestSupport.h"

#include "Runtime/Bundles/Cache/CachedBundleLock.h"
#include "Runtime/Bundles/Cache/CachingScriptInterface.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace caching_manager_tests
{
using namespace cachetest;

class CachingManagerTest : public CacheTest
{
protected:
    Cache& Current() { return GetCachingManager().GetCurrentCache(); }
    void WaitForCurrentIndex() { Current().WaitForIndex(); }
};

TEST_F(CachingManagerTest, SetUpOpensSharedUnlimitedAndEnabled)
{
    const uint64_t size = MakeEntry(EntryFolder("Shared", "e"), {{"CAB", 10}}, Cache::Now());
    CachingManager& manager = GetCachingManager();
    EXPECT_EQ(&manager, &GetCachingManager());
    EXPECT_TRUE(manager.GetEnabled());
    Cache& cache = manager.GetCurrentCache();
    EXPECT_EQ("Shared", S(cache.GetName()));
    EXPECT_FALSE(cache.IsApplicationScoped());
    EXPECT_EQ(0x7FFFFFFFFFFFFFFFull, cache.GetMaximumSize());
    cache.WaitForIndex();
    EXPECT_TRUE(cache.IsReady());
    EXPECT_EQ(size, cache.GetUsedSize());
}

TEST_F(CachingManagerTest, SetUpCleansTheTemporaryFolderButKeepsDownloadsUnderWay)
{
    WriteBytes(Root() + "/Temp/abandoned/CAB", 10);
    WriteBytes(Root() + "/Temp/unlockedlock/CAB", 10);
    WriteText(Root() + "/Temp/unlockedlock/__lock", "");
    WriteBytes(Root() + "/Temp/writing/CAB", 10);
    CacheLockFile download;
    ASSERT_TRUE(download.Acquire((Root() + "/Temp/writing").c_str()));

    GetCachingManager();
    EXPECT_FALSE(Exists(Root() + "/Temp/abandoned"));
    EXPECT_FALSE(Exists(Root() + "/Temp/unlockedlock"));
    EXPECT_TRUE(Exists(Root() + "/Temp/writing/CAB"));
}

TEST_F(CachingManagerTest, VersionLookupsMarkingAndBackupFlags)
{
    const Hash128 version = Version(0, 0, 0, 3);
    const std::string entry = SharedEntryFor("http://host/b/level.bundle?token=1", version);
    MakeEntry(entry, {{"CAB-l", 10}, {"CAB-l.resS", 10}}, Cache::Now() - 1000);
    WaitForCurrentIndex();

    EXPECT_TRUE(Caching::IsVersionCached("https://host/b/level.bundle?token=2", version)) << "host and path count";
    EXPECT_FALSE(Caching::IsVersionCached("http://other/b/level.bundle", version)) << "another host's bundle";
    EXPECT_FALSE(Caching::IsVersionCached("http://host/b/level.bundle", Hash128()));
    EXPECT_FALSE(Caching::IsVersionCached("http://host/b/level.bundle", Version(0, 0, 0, 4)));
    EXPECT_FALSE(Caching::MarkAsUsed("http://host/b/missing", version));

    ASSERT_EQ(1u, IndexFolders(Current()).size());
    const int64_t before = Cache::Now();
    EXPECT_TRUE(Caching::MarkAsUsed("http://host/b/level.bundle", version));
    int64_t time = 0;
    CacheFileNameArray names;
    ASSERT_TRUE(ReadBundleInfo(entry.c_str(), &time, &names));
    EXPECT_GE(time, before);
    EXPECT_EQ(2u, names.size());
    std::vector<CacheIndexEntry> index;
    Current().GetIndex(index);
    ASSERT_EQ(1u, index.size());
    EXPECT_EQ(time, index[0].time);

    // The flags reach each listed file (this platform keeps no marker, so
    // only the calls' reach is visible: nothing is created or lost).
    Caching::SetNoBackupFlag("http://host/b/level.bundle", version, true);
    Caching::SetNoBackupFlag("http://host/b/level.bundle", version, false);
    EXPECT_TRUE(Exists(entry + "/CAB-l"));
    EXPECT_TRUE(Exists(entry + "/CAB-l.resS"));
}

TEST_F(CachingManagerTest, ACorruptEntryIsNotCached)
{
    const std::string entry = SharedEntryFor("http://host/x.bundle");
    WriteBytes(entry + "/CAB-x", 10);
    // Used just now: an entry last used long ago is expired, and the index
    // thread may delete it before the lookups below see it.
    WriteText(entry + "/__info", "-1\n" + std::to_string(Cache::Now()) + "\n1\n../../../../etc/passwd\n");
    CapturedConsole console;
    EXPECT_FALSE(Caching::IsVersionCached("http://host/x.bundle", Hash128()));
    EXPECT_FALSE(Caching::MarkAsUsed("http://host/x.bundle", Hash128()));
    EXPECT_TRUE(console.Contains("leaves the entry folder"));
}

TEST_F(CachingManagerTest, TheCacheListSkipsTempAndDropsExpiredCaches)
{
    const int64_t now = Cache::Now();
    MakeEntry(EntryFolder("Shared", "e"), {{"CAB", 10}}, now);
    MakeEntry(EntryFolder("Mine", "e"), {{"CAB", 20}}, now);
    WriteText(CacheFolder("Mine") + "/__info", std::to_string(now + 5000) + "\n1\n0\n");
    MakeEntry(EntryFolder("Expired", "e"), {{"CAB", 30}}, now);
    WriteText(CacheFolder("Expired") + "/__info", std::to_string(now - 5) + "\n1\n0\n");
    WriteBytes(Root() + "/Temp/download/CAB", 10);
    WriteBytes(Root() + "/stray-file", 10);

    std::vector<CacheListRecord> list;
    GetCachingManager().GetCacheList(list);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ("Mine", S(list[0].name));
    EXPECT_EQ(now + 5000, list[0].expiryTime);
    EXPECT_EQ("Shared", S(list[1].name));
    EXPECT_FALSE(Exists(CacheFolder("Expired")));

    // Built once: a new cache folder shows only after the list is dropped.
    fs::create_directories(CacheFolder("Later"));
    GetCachingManager().GetCacheList(list);
    EXPECT_EQ(2u, list.size());
    GetCachingManager().DropCacheList();
    GetCachingManager().GetCacheList(list);
    EXPECT_EQ(3u, list.size());
}

TEST_F(CachingManagerTest, DeleteCacheFolderRefusesNamesOutsideTheRootAndOpenFiles)
{
    MakeEntry(EntryFolder("Mine", "e"), {{"CAB", 20}}, Cache::Now());
    WriteBytes(m_Library + "/precious", 5);
    CapturedConsole console;
    for (const char* name : {"", "..", "../precious", "Mine/e", "/tmp"})
        EXPECT_FALSE(DeleteCacheFolder(name)) << name;
    EXPECT_EQ(5, console.Count("Refusing to delete the cache"));
    EXPECT_TRUE(Exists(m_Library + "/precious"));
    EXPECT_TRUE(Exists(EntryFolder("Mine", "e")));

    CacheLockFile lockFile;
    ASSERT_TRUE(lockFile.Acquire(EntryFolder("Mine", "e").c_str()));
    EXPECT_FALSE(DeleteCacheFolder("Mine"));
    EXPECT_TRUE(Exists(EntryFolder("Mine", "e")));
    lockFile.Release(false);
    EXPECT_TRUE(DeleteCacheFolder("Mine"));
    EXPECT_FALSE(Exists(CacheFolder("Mine")));
}

TEST_F(CachingManagerTest, WithoutALibraryFolderNothingIsCachedOrTouched)
{
    UninstallService(GetPlatformShellServicesSlot());
    fs::create_directories(m_Library + "/cwd/Shared/e");
    const fs::path previous = fs::current_path();
    fs::current_path(m_Library + "/cwd");
    CapturedConsole console;
    EXPECT_TRUE(GetCachingManager().GetCurrentCache().IsReady());
    EXPECT_FALSE(Caching::IsVersionCached("http://h/e", Hash128()));
    EXPECT_FALSE(CachingScriptInterface::CleanCache());
    EXPECT_FALSE(CachingScriptInterface::CleanNamedCache("Shared"));
    std::vector<CacheIndexRecord> index;
    CachingScriptInterface::get_index(index);
    EXPECT_TRUE(index.empty());
    fs::current_path(previous);
    EXPECT_TRUE(Exists(m_Library + "/cwd/Shared/e")) << "a relative path must never be used";
}

TEST_F(CachingManagerTest, ScriptInterfaceReadsAndSetsTheCurrentCache)
{
    const uint64_t size = MakeEntry(EntryFolder("Shared", "e"), {{"CAB", 100}}, Cache::Now());
    WaitForCurrentIndex();
    EXPECT_TRUE(CachingScriptInterface::get_ready());
    EXPECT_TRUE(CachingScriptInterface::get_enabled());
    CachingScriptInterface::set_enabled(false);
    EXPECT_FALSE(GetCachingManager().GetEnabled());

    EXPECT_EQ(int64_t(size), CachingScriptInterface::get_spaceOccupied());
    EXPECT_EQ(int32_t(size), CachingScriptInterface::get_spaceUsed());
    EXPECT_EQ(0x7FFFFFFFFFFFFFFFll, CachingScriptInterface::get_maximumAvailableDiskSpace());
    CachingScriptInterface::set_maximumAvailableDiskSpace(0x100000000ll + 1000);
    EXPECT_EQ(0x100000000ll + 1000, CachingScriptInterface::get_maximumAvailableDiskSpace());
    EXPECT_EQ(0x100000000ll + 1000 - int64_t(size), CachingScriptInterface::get_spaceFree());
    EXPECT_EQ(int32_t(1000 - size), CachingScriptInterface::get_spaceAvailable()) << "the low 32 bits";

    CapturedConsole console;
    CachingScriptInterface::set_expirationDelay(20000000);
    EXPECT_EQ(12960000, CachingScriptInterface::get_expirationDelay());
    EXPECT_TRUE(console.Contains("Cache expiration may not be higher then 12960000"));
    CachingScriptInterface::set_expirationDelay(600);
    EXPECT_EQ(600, CachingScriptInterface::get_expirationDelay());

    std::vector<CacheIndexRecord> index;
    CachingScriptInterface::get_index(index);
    ASSERT_EQ(1u, index.size());
    EXPECT_EQ("Shared", S(index[0].name));
    EXPECT_EQ(int32_t(Current().GetExpiryTime()), index[0].expires);
}

TEST_F(CachingManagerTest, DeleteFromCacheAndGetVersionFromCacheChangeNothing)
{
    const std::string entry = SharedEntryFor("http://host/a.bundle");
    const uint64_t size = MakeEntry(entry, {{"CAB-a", 10}}, Cache::Now());
    WaitForCurrentIndex();
    const std::string info = ReadText(entry + "/__info");
    EXPECT_FALSE(CachingScriptInterface::DeleteFromCache("http://host/a.bundle"));
    EXPECT_EQ(-1, CachingScriptInterface::GetVersionFromCache("http://host/a.bundle"));
    EXPECT_EQ(info, ReadText(entry + "/__info"));
    EXPECT_TRUE(Exists(entry + "/CAB-a"));
    EXPECT_EQ(size, Current().GetUsedSize());
}

TEST_F(CachingManagerTest, CleaningCachesByName)
{
    MakeEntry(EntryFolder("Shared", "e"), {{"CAB", 100}}, Cache::Now());
    MakeEntry(EntryFolder("Other", "e"), {{"CAB", 100}}, Cache::Now());
    WaitForCurrentIndex();
    ASSERT_NE(0u, Current().GetUsedSize());

    EXPECT_TRUE(CachingScriptInterface::CleanNamedCache("Other"));
    EXPECT_FALSE(Exists(CacheFolder("Other")));
    EXPECT_NE(0u, Current().GetUsedSize());

    // Naming the current cache also clears its bookkeeping.
    EXPECT_TRUE(CachingScriptInterface::CleanNamedCache("Shared"));
    EXPECT_FALSE(Exists(CacheFolder("Shared")));
    EXPECT_EQ(0u, Current().GetUsedSize());
    EXPECT_TRUE(IndexFolders(Current()).empty());

    MakeEntry(EntryFolder("Shared", "f"), {{"CAB", 100}}, Cache::Now());
    Current().AddFolder(EntryFolder("Shared", "f").c_str(), 100);
    EXPECT_TRUE(CachingScriptInterface::CleanCache());
    EXPECT_FALSE(Exists(CacheFolder("Shared")));
    EXPECT_EQ(0, CachingScriptInterface::get_spaceOccupied());
}

TEST_F(CachingManagerTest, OpenCacheByNameReplacesTheCurrentCache)
{
    MakeEntry(EntryFolder("Shared", "e"), {{"CAB", 100}}, Cache::Now());
    const uint64_t size = MakeEntry(EntryFolder("Game", "e"), {{"CAB", 30}}, Cache::Now());
    CachingManager& manager = GetCachingManager();
    manager.OpenCacheByName("Game", 5000, true);
    Cache& cache = manager.GetCurrentCache();
    EXPECT_EQ("Game", S(cache.GetName()));
    EXPECT_TRUE(cache.IsApplicationScoped());
    EXPECT_EQ(5000u, cache.GetMaximumSize());
    cache.WaitForIndex();
    EXPECT_EQ(size, cache.GetUsedSize());
}
} // namespace caching_manager_tests
