#include "Runtime/Bundles/Web/AsyncCachedOrvixWebStream.h"
#include "Tests/Bundles/Cache/CacheTestSupport.h"
#include "Tests/Bundles/Open/BundleOpenTestSupport.h"

namespace open_cached_tests
{
using namespace opentest;

namespace
{
const char kCachedPackURL[] = "http://user:secret@host/bundles/pack.bundle";
}

// A cache entry written by hand, opened by the installed opener through the
// download cache's own load.
class OpenCached : public cachetest::CacheTestOn<BundleOpenTest>
{
protected:
    void SetUp() override
    {
        cachetest::CacheTestOn<BundleOpenTest>::SetUp();
        if (HasFatalFailure())
            return;
        InstallCachedBundleOpener();
        m_Version = Version(0, 0, 0, 3);
        m_Entry = SharedEntryFor(kCachedPackURL, m_Version);
        GetCachingManager().GetCurrentCache().WaitForIndex();
    }

    void WriteEntry(const BundleFileLayout& layout)
    {
        cachetest::WriteText(m_Entry + "/CAB-pack", BundleFileBytes(layout));
        cachetest::WriteText(m_Entry + "/CAB-pack.resS", m_ResourceBytes);
        cachetest::WriteText(m_Entry + "/__info", "-1\n" + std::to_string(Cache::Now()) + "\n2\nCAB-pack\nCAB-pack.resS\n");
    }

    AsyncCachedOrvixWebStream* LoadAndWait()
    {
        AsyncCachedOrvixWebStream* operation = Caching::LoadFromCache(kCachedPackURL, m_Version, 0);
        EXPECT_TRUE(TickUntil([&] { return operation->IsDone(); }));
        if (operation->GetBundleInstanceID() != 0)
            m_Bundles.push_back(operation->GetBundleInstanceID());
        return operation;
    }

    Hash128 m_Version;
    std::string m_Entry;
    std::string m_ResourceBytes = Pattern(2000, 11);
};

TEST_F(OpenCached, ACachedEntryBecomesARegisteredBundleHoldingItsFolder)
{
    WriteEntry(BundleFileLayout());
    AsyncCachedOrvixWebStream* operation = LoadAndWait();
    EXPECT_EQ("", std::string(operation->GetErrorMessage().c_str()));
    AssetBundle* bundle = ObjectCast<AssetBundle>(Object::IDToPointer(operation->GetBundleInstanceID()));
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(bundle->GetInstanceID(), StoredID(kPackMainPath, 1));
    EXPECT_EQ(bundle, LoadedAssetBundleRegistry::Find("pack"));
    EXPECT_TRUE(IsAttached(kPackMainPath));
    EXPECT_FALSE(IsAttached(kPackResourcePath));
    EXPECT_EQ(m_ResourceBytes, ReadAnyFile(kPackResourcePath));
    EXPECT_NE(nullptr, bundle->LoadAsset("mat", ClassID_Material));
    ASSERT_NE(nullptr, bundle->GetCacheEntry());
    EXPECT_TRUE(cachetest::Exists(m_Entry + "/__lock"));

    ASSERT_TRUE(bundle->Unload(true));
    EXPECT_FALSE(IsAttached(kPackMainPath));
    EXPECT_FALSE(cachetest::Exists(m_Entry + "/__lock"));
    operation->Release();
}

TEST_F(OpenCached, FilesOfALoadedBundleAreAConflictAndNothingMoreIsAttached)
{
    WriteEntry(BundleFileLayout());
    const std::string bytes = MakeRawContainer({{"CAB-pack", cachetest::ReadText(m_Entry + "/CAB-pack")}}).Build();
    AssetBundle* loaded = Track(OpenBundleFromMemory(bytes.data(), bytes.size(), true));
    ASSERT_NE(nullptr, loaded);

    AsyncCachedOrvixWebStream* operation = LoadAndWait();
    EXPECT_EQ(0, operation->GetBundleInstanceID());
    EXPECT_TRUE(operation->HasSameNameConflict());
    EXPECT_EQ(kCachedBundleErrorSameFiles, std::string(operation->GetErrorMessage().c_str()));
    EXPECT_EQ(loaded, LoadedAssetBundleRegistry::Find("pack"));
    EXPECT_TRUE(IsAttached(kPackMainPath)) << "the loaded bundle keeps its file";
    operation->Release();
}

TEST_F(OpenCached, RefusedEntriesLeaveNothingAttached)
{
    // A type hash the running build does not have: the message names the URL without its user part.
    Settings().runtimeClassHashes.push_back(RuntimeClassHashEntry{ClassID_Texture2D, SomeHash(5)});
    WriteEntry(BundleFileLayout());
    AsyncCachedOrvixWebStream* operation = LoadAndWait();
    EXPECT_EQ(0, operation->GetBundleInstanceID());
    EXPECT_FALSE(operation->HasSameNameConflict());
    EXPECT_EQ("The AssetBundle 'http://host/bundles/pack.bundle' could not be loaded because it contains run-time "
              "classes of incompatible version. Rebuild the AssetBundle to fix this error.",
              std::string(operation->GetErrorMessage().c_str()));
    EXPECT_FALSE(IsAttached(kPackMainPath));
    operation->Release();
    Settings().runtimeClassHashes.clear();

    // A main file without a bundle object.
    BundleFileLayout assetsOnly;
    assetsOnly.bundleObject = false;
    WriteEntry(assetsOnly);
    operation = LoadAndWait();
    EXPECT_EQ(kCachedBundleErrorNoBundleData, std::string(operation->GetErrorMessage().c_str()));
    EXPECT_FALSE(IsAttached(kPackMainPath));
    operation->Release();

    // A main file that is no serialized file.
    cachetest::WriteText(m_Entry + "/CAB-pack", "garbage");
    operation = LoadAndWait();
    EXPECT_EQ(kCachedBundleErrorAttach, std::string(operation->GetErrorMessage().c_str()));
    EXPECT_FALSE(IsAttached(kPackMainPath));
    operation->Release();
}

TEST_F(OpenCached, AStoredNameLeavingTheFolderIsNotAttached)
{
    // The info reader refuses such names already; the opener does not rely on it.
    WriteEntry(BundleFileLayout());
    CachedBundleOpener* opener = GetCachedBundleOpener();
    ASSERT_NE(nullptr, opener);
    EngineString message;
    bool conflict = true;
    EXPECT_EQ(nullptr, opener->OpenCachedBundle(m_Entry.c_str(), cachetest::Names({"CAB-pack", "../CAB-pack"}), kCachedPackURL,
                                                message, conflict));
    EXPECT_EQ(kCachedBundleErrorAttach, std::string(message.c_str()));
    EXPECT_FALSE(conflict);
    EXPECT_FALSE(IsAttached(kPackMainPath)) << "the file attached before is unloaded again";
}
} // namespace open_cached_tests
