#include "Tests/Bundles/Cache/CacheTestSupport.h"

#include "Runtime/Bundles/Cache/CachedBundleLock.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Tests/Bundles/Loading/BundleLoadingTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace cached_load_tests
{
using namespace cachetest;

namespace
{
// Stands in for the bundle opener: records what it was asked and answers
// with a bundle the test made, or with a failure.
class RecordingOpener : public CachedBundleOpener
{
public:
    AssetBundle* OpenCachedBundle(const char* entryFolder, const CacheFileNameArray& names, const char* url,
                                  EngineString& errorMessage, bool& sameNameConflict) override
    {
        ++calls;
        folder = entryFolder;
        fileNames.clear();
        for (const EngineString& name : names)
            fileNames.push_back(S(name));
        requestURL = url;
        if (!failure.empty())
        {
            errorMessage = failure.c_str();
            sameNameConflict = conflict;
            return nullptr;
        }
        return bundle;
    }

    AssetBundle* bundle = nullptr;
    std::string failure;
    bool conflict = false;

    int calls = 0;
    std::string folder;
    std::vector<std::string> fileNames;
    std::string requestURL;
};

const char kCachedLevelURL[] = "http://host/bundles/level.bundle?session=4";
}

class CachedLoad : public CacheTestOn<bundletest::BundleLoadingTest>
{
protected:
    void SetUp() override
    {
        CacheTestOn<bundletest::BundleLoadingTest>::SetUp();
        if (HasFatalFailure())
            return;
        m_Version = Version(0, 0, 0, 9);
        m_Entry = SharedEntryFor(kCachedLevelURL, m_Version);
        MakeEntry(m_Entry, {{"CAB-level", 300}, {"CAB-level.resS", 200}}, Cache::Now() - 5000);
        GetCachingManager().GetCurrentCache().WaitForIndex();
        SetCachedBundleOpener(&m_Opener);
    }

    // Runs the operation's two halves here, as the preload manager would.
    AsyncCachedOrvixWebStream* RunDirectly(const char* url, uint32_t crc)
    {
        AsyncCachedOrvixWebStream* operation = new AsyncCachedOrvixWebStream(url, m_Version, crc);
        operation->RunOnLoadingThread();
        operation->FinishOnMainThread();
        return operation;
    }

    Cache& Current() { return GetCachingManager().GetCurrentCache(); }

    // Unloads the test's bundle: out of the table, its cached files'
    // redirects gone, destroyed.
    static void DestroyBundle(AssetBundle* bundle) { EXPECT_TRUE(bundle->Unload(false)); }

    Hash128 m_Version;
    std::string m_Entry;
    RecordingOpener m_Opener;
};

TEST_F(CachedLoad, ALoadThroughThePreloadManagerKeepsTheFolderWhileTheBundleLives)
{
    AssetBundle* bundle = NewBundle("cached-level");
    ASSERT_NE(nullptr, bundle);
    m_Opener.bundle = bundle;
    const int64_t before = Cache::Now();

    AsyncCachedOrvixWebStream* operation = Caching::LoadFromCache(kCachedLevelURL, m_Version, 0);
    ASSERT_TRUE(TickUntil([&] { return operation->IsDone(); }));
    EXPECT_EQ("", S(operation->GetErrorMessage()));
    EXPECT_EQ(bundle->GetInstanceID(), operation->GetBundleInstanceID());
    EXPECT_EQ(1.0f, operation->GetProgress());
    EXPECT_TRUE(operation->IsCachedWebStream());

    EXPECT_EQ(1, m_Opener.calls);
    EXPECT_EQ(m_Entry, m_Opener.folder);
    EXPECT_EQ((std::vector<std::string>{"CAB-level", "CAB-level.resS"}), m_Opener.fileNames);
    EXPECT_EQ(kCachedLevelURL, m_Opener.requestURL);
    EXPECT_EQ(bundle, LoadedAssetBundleRegistry::Find("cached-level"));

    // Stamped as used, in the file and in the index.
    int64_t time = 0;
    ASSERT_TRUE(ReadBundleInfo(m_Entry.c_str(), &time, nullptr));
    EXPECT_GE(time, before);
    std::vector<CacheIndexEntry> index;
    Current().GetIndex(index);
    ASSERT_EQ(1u, index.size());
    EXPECT_EQ(time, index[0].time);

    // The bundle holds the entry.
    AssetBundleCacheEntry* entry = bundle->GetCacheEntry();
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(m_Entry, S(entry->GetFolder()));
    AssetBundleFileNameArray names;
    entry->GetFileNames(names);
    EXPECT_EQ(2u, names.size());
    EXPECT_EQ(m_Version, static_cast<CachedBundleLock*>(entry)->GetVersion());
    EXPECT_TRUE(Exists(m_Entry + "/__lock"));
    EXPECT_TRUE(IsPathInUse(m_Entry.c_str()));
    EXPECT_TRUE(Current().IsFolderMarkedInUse(m_Entry.c_str()));
    Current().SetMaximumSize(Current().GetUsedSize()); // full
    EXPECT_FALSE(Current().MakeRoom(1));
    EXPECT_TRUE(Exists(m_Entry + "/CAB-level"));
    EXPECT_FALSE(Current().Clean()) << "cleaning refuses while the bundle holds its lock";
    EXPECT_TRUE(Exists(m_Entry + "/CAB-level"));

    DestroyBundle(bundle);
    EXPECT_FALSE(Exists(m_Entry + "/__lock"));
    EXPECT_FALSE(IsPathInUse(m_Entry.c_str()));
    EXPECT_FALSE(Current().IsFolderMarkedInUse(m_Entry.c_str()));
    EXPECT_TRUE(Current().MakeRoom(1));
    EXPECT_FALSE(Exists(m_Entry));
    operation->Release();
}

TEST_F(CachedLoad, AnEntryWithoutInfoIsNotLoaded)
{
    fs::remove(m_Entry + "/__info");
    AsyncCachedOrvixWebStream* operation = RunDirectly(kCachedLevelURL, 0);
    EXPECT_EQ("Could not read __info file.", S(operation->GetErrorMessage()));
    EXPECT_EQ(0, operation->GetBundleInstanceID());
    EXPECT_EQ(0, m_Opener.calls);
    operation->Release();

    operation = RunDirectly("http://host/never-downloaded", 0);
    EXPECT_EQ("Could not read __info file.", S(operation->GetErrorMessage()));
    operation->Release();
}

TEST_F(CachedLoad, WithoutACacheFolderTheMessageNamesTheURLWithoutCredentials)
{
    UninstallService(GetPlatformShellServicesSlot());
    AsyncCachedOrvixWebStream* operation = RunDirectly("https://user:secret@host/b/level.bundle?k=1", 0);
    EXPECT_EQ("Cannot find cache folder for https://host/b/level.bundle?k=1", S(operation->GetErrorMessage()));
    EXPECT_EQ(0, m_Opener.calls);
    operation->Release();
}

TEST_F(CachedLoad, ACRCMismatchDeletesTheEntry)
{
    const uint64_t used = Current().GetUsedSize();
    ASSERT_NE(0u, used);
    const std::string bytes = ReadText(m_Entry + "/CAB-level") + ReadText(m_Entry + "/CAB-level.resS");
    const uint32_t actual = ComputeCRC32(bytes.data(), bytes.size());
    const uint32_t provided = actual ^ 0x1234u;

    AsyncCachedOrvixWebStream* operation = RunDirectly(kCachedLevelURL, provided);
    char expected[200];
    snprintf(expected, sizeof(expected),
             "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load cached AssetBundle", provided,
             actual);
    EXPECT_EQ(expected, S(operation->GetErrorMessage()));
    EXPECT_EQ(0, operation->GetBundleInstanceID());
    EXPECT_EQ(0, m_Opener.calls);
    EXPECT_FALSE(Exists(m_Entry));
    EXPECT_EQ(0u, Current().GetUsedSize());
    EXPECT_FALSE(Caching::IsVersionCached(kCachedLevelURL, m_Version)) << "the next request downloads afresh";
    operation->Release();
}

TEST_F(CachedLoad, AMatchingCRCCoversEveryListedFileInOrder)
{
    AssetBundle* bundle = NewBundle("crc");
    m_Opener.bundle = bundle;
    const std::string bytes = ReadText(m_Entry + "/CAB-level") + ReadText(m_Entry + "/CAB-level.resS");
    AsyncCachedOrvixWebStream* operation = RunDirectly(kCachedLevelURL, ComputeCRC32(bytes.data(), bytes.size()));
    EXPECT_EQ("", S(operation->GetErrorMessage()));
    EXPECT_EQ(1, m_Opener.calls);
    EXPECT_EQ(bundle->GetInstanceID(), operation->GetBundleInstanceID());
    DestroyBundle(bundle);
    operation->Release();

    // A listed file that is missing contributes nothing.
    fs::remove(m_Entry + "/CAB-level.resS");
    const std::string first = ReadText(m_Entry + "/CAB-level");
    EXPECT_EQ(ComputeCRC32(first.data(), first.size()),
              ComputeCachedFilesCRC(m_Entry.c_str(), Names({"CAB-level", "CAB-level.resS"})));
}

TEST_F(CachedLoad, AFailedOpenLeavesNoLockAndKeepsTheConflict)
{
    m_Opener.failure = "Cannot load cached AssetBundle. A file of the same name is already loaded from another "
                       "AssetBundle.";
    m_Opener.conflict = true;
    AsyncCachedOrvixWebStream* operation = RunDirectly(kCachedLevelURL, 0);
    EXPECT_EQ(m_Opener.failure, S(operation->GetErrorMessage()));
    EXPECT_TRUE(operation->HasSameNameConflict());
    EXPECT_EQ(0, operation->GetBundleInstanceID());
    EXPECT_FALSE(Exists(m_Entry + "/__lock"));
    EXPECT_FALSE(Current().IsFolderMarkedInUse(m_Entry.c_str()));
    EXPECT_TRUE(Exists(m_Entry + "/CAB-level")) << "a failed open deletes nothing";
    operation->Release();
}

TEST_F(CachedLoad, WithoutAnOpenerTheLoadFailsPlainly)
{
    SetCachedBundleOpener(nullptr);
    AsyncCachedOrvixWebStream* operation = RunDirectly(kCachedLevelURL, 0);
    EXPECT_EQ("Cannot load cached AssetBundle. No AssetBundle opener is available.", S(operation->GetErrorMessage()));
    EXPECT_EQ(0, operation->GetBundleInstanceID());
    EXPECT_FALSE(Exists(m_Entry + "/__lock"));
    operation->Release();
}

TEST_F(CachedLoad, ABundleDestroyedBeforeTheMainThreadStepIsReported)
{
    AssetBundle* bundle = NewBundle("short-lived");
    m_Opener.bundle = bundle;
    AsyncCachedOrvixWebStream* operation = new AsyncCachedOrvixWebStream(kCachedLevelURL, m_Version, 0);
    operation->RunOnLoadingThread();
    ASSERT_EQ(bundle->GetInstanceID(), operation->GetBundleInstanceID());
    DeleteObject(bundle); // never registered yet
    EXPECT_FALSE(Current().IsFolderMarkedInUse(m_Entry.c_str()));
    operation->FinishOnMainThread();
    EXPECT_EQ("Cannot load cached AssetBundle. Unable to integrate AssetBundle object.",
              S(operation->GetErrorMessage()));
    EXPECT_EQ(0, operation->GetBundleInstanceID());
    EXPECT_EQ(nullptr, LoadedAssetBundleRegistry::Find("short-lived"));
    operation->Release();
}
} // namespace cached_load_tests
