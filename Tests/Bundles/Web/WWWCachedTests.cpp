// Requests through the download cache: a cached hit loads without any
// transfer, a miss downloads into the cache and then loads from it, a failed
// cached download is repeated once as a plain download, and the request only
// ever serves its asset bundle.
#include <chrono>
#include <thread>

#include "Runtime/Bundles/Open/AssetBundleOpening.h"
#include "Runtime/Bundles/Web/WWWCached.h"
#include "Runtime/Bundles/Web/WWWScriptInterface.h"
#include "Tests/Bundles/Web/WebTestSupport.h"
#include "Tests/Common/CapturedConsole.h"

namespace www_cached_tests
{
using namespace webtest;

namespace
{
const char kWWWCachedURL[] = "https://user:secret@host/bundles/level.bundle";
const char kWWWCachedLoggedURL[] = "https://host/bundles/level.bundle";

// Stands in for the bundle opener of cached loads.
class TestOpener : public CachedBundleOpener
{
public:
    AssetBundle* OpenCachedBundle(const char* entryFolder, const CacheFileNameArray& names, const char*,
                                  EngineString& errorMessage, bool& sameNameConflict) override
    {
        ++calls;
        folder = entryFolder;
        fileNames.clear();
        for (const EngineString& name : names)
            fileNames.push_back(S(name));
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
};

class CachedRequest : public WebTest
{
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        m_Version = Version(0, 0, 2, 0);
        m_Entry = SharedEntryFor(kWWWCachedURL, m_Version);
        SetCachedBundleOpener(&m_Opener);
    }

    void TearDown() override
    {
        WebTest::TearDown();
        InstallCachedBundleOpener();
    }

    // A bundle as the opener makes it: compatible unless told otherwise.
    AssetBundle* MakeBundle(const char* name, bool compatible = true)
    {
        AssetBundle* bundle = NewBundle(name);
        if (bundle != nullptr)
            bundle->m_RuntimeCompatibility = compatible ? 1 : 0;
        m_Opener.bundle = bundle;
        return bundle;
    }

    void MakeCachedEntry()
    {
        MakeEntry(m_Entry, {{"CAB-level", 300}, {"CAB-level.resS", 200}}, Cache::Now() - 100);
        GetCachingManager().GetCurrentCache().WaitForIndex();
    }

    WWWCached* NewRequest(uint32_t crc = 0)
    {
        return static_cast<WWWCached*>(Keep(WWWScriptInterface::INTERNAL_CALL_WWW(kWWWCachedURL, m_Version, crc)));
    }

    static std::vector<bool> CachedFlags()
    {
        std::vector<bool> flags;
        for (const MadeRequest& made : RequestRecorder::Made())
            flags.push_back(made.cached);
        return flags;
    }

    static void Deliver(TestTransferWWW* transfer, const std::string& bytes)
    {
        ASSERT_NE(nullptr, transfer);
        transfer->ReceiveInPieces(bytes, 40000);
        transfer->Complete();
    }

    // Scripts advance a request by polling it; true, to chain with the real condition.
    static bool Advance(WWW& request)
    {
        request.IsDone();
        return true;
    }

    static bool BundleExists(int instanceID) { return Object::IDToPointer(instanceID) != nullptr; }

    Hash128 m_Version;
    std::string m_Entry;
    TestOpener m_Opener;
};
} // namespace

TEST_F(CachedRequest, ACachedBundleLoadsWithoutAnyTransfer)
{
    MakeCachedEntry();
    AssetBundle* bundle = MakeBundle("cached-level");
    CapturedConsole console;
    WWWCached* request = NewRequest();
    ASSERT_TRUE(PumpUntil([&] { return WWWScriptInterface::get_isDone(*request); }));

    EXPECT_TRUE(RequestRecorder::Made().empty());
    EXPECT_FALSE(console.Contains("starting www download"));
    EXPECT_EQ(1, m_Opener.calls);
    EXPECT_EQ(m_Entry, m_Opener.folder);
    EXPECT_FLOAT_EQ(1.0f, request->GetProgress());
    EXPECT_EQ(0.0f, request->GetRemainingTime());
    EXPECT_EQ("", S(request->GetError()));
    EXPECT_EQ(bundle, WWWScriptInterface::get_assetBundle(*request));
    EXPECT_EQ(kWWWRequestCached, request->GetRequestKind());
}

TEST_F(CachedRequest, AMissDownloadsIntoTheCacheAndThenLoadsFromIt)
{
    GetCachingManager().GetCurrentCache().WaitForIndex();
    AssetBundle* bundle = MakeBundle("downloaded-level");
    const NamedFiles files = {{"CAB-level", Pattern(9000, 4)}, {"CAB-level.resS", Pattern(150000, 5)}};
    const StreamedContainer container = MakeRawContainer(files);
    CapturedConsole console;
    WWWCached* request = NewRequest(container.FilesCRC());

    // The cached load found nothing; the download goes to the cache.
    ASSERT_TRUE(PumpUntil([&] { return Advance(*request) && !RequestRecorder::Made().empty(); }));
    EXPECT_EQ(std::vector<bool>{true}, CachedFlags());
    const MadeRequest& made = RequestRecorder::Made()[0];
    EXPECT_EQ(kWWWCachedURL, made.url);
    EXPECT_TRUE(made.version == m_Version);
    EXPECT_EQ(container.FilesCRC(), made.crc);
    EXPECT_EQ(0, m_Opener.calls);
    EXPECT_FALSE(request->IsDone());

    Deliver(Transfer(0), container.Build());
    ASSERT_TRUE(PumpUntil([&] { return request->IsDone(); }));
    EXPECT_EQ("", S(request->GetError()));
    EXPECT_TRUE(request->IsFromDownload());
    EXPECT_FLOAT_EQ(1.0f, request->GetProgress());
    EXPECT_EQ(1u, RequestRecorder::Made().size());
    EXPECT_EQ(1, m_Opener.calls);
    EXPECT_EQ(m_Entry, m_Opener.folder);
    EXPECT_EQ((std::vector<std::string>{"CAB-level", "CAB-level.resS"}), m_Opener.fileNames);
    EXPECT_EQ(bundle, request->GetAssetBundle());

    EXPECT_EQ(1, console.Count((std::string("starting www download: ") + kWWWCachedLoggedURL + "\n").c_str()));
    EXPECT_EQ(1, console.Count((std::string("loading from cache: ") + kWWWCachedLoggedURL + "\n").c_str()));
    EXPECT_FALSE(console.Contains("secret")) << console.Text();
}

TEST_F(CachedRequest, TheBundleWaitsForADownloadEndingOnAnotherThreadAndItsCachedLoad)
{
    GetCachingManager().GetCurrentCache().WaitForIndex();
    AssetBundle* bundle = MakeBundle("waited-level");
    const StreamedContainer container = MakeRawContainer({{"CAB-level", Pattern(9000, 7)}});
    WWWCached* request = NewRequest(container.FilesCRC());
    ASSERT_TRUE(PumpUntil([&] { return Advance(*request) && !RequestRecorder::Made().empty(); }));
    TestTransferWWW* transfer = Transfer(0);
    ASSERT_NE(nullptr, transfer);
    const std::string bytes = container.Build();
    std::thread sender([transfer, &bytes] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        transfer->ReceiveInPieces(bytes, 40000);
        transfer->Complete();
    });
    AssetBundle* served = request->GetAssetBundle();
    sender.join();
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->IsFromDownload());
    EXPECT_EQ(bundle, served);
    EXPECT_EQ(1, m_Opener.calls);
}

TEST_F(CachedRequest, ACachedDownloadWhoseStreamFailsIsRepeatedOnceAsAPlainDownload)
{
    GetCachingManager().GetCurrentCache().WaitForIndex();
    const NamedFiles files = {{"CAB-level", Pattern(9000, 6)}};
    const std::string bytes = MakeRawContainer(files).Build();
    WWWCached* request = NewRequest();
    ASSERT_TRUE(PumpUntil([&] { return Advance(*request) && !RequestRecorder::Made().empty(); }));

    // The transfer ends well, but the container was cut short: its stream fails.
    Deliver(Transfer(0), bytes.substr(0, bytes.size() - 100));
    ASSERT_TRUE(PumpUntil([&] { return Advance(*request) && RequestRecorder::Made().size() == 2; }));
    EXPECT_EQ((std::vector<bool>{true, false}), CachedFlags());
    EXPECT_FALSE(request->IsDone());

    Deliver(Transfer(1), bytes);
    ASSERT_TRUE(PumpUntil([&] { return request->IsDone(); }));
    EXPECT_EQ("", S(request->GetError()));
    ASSERT_NE(nullptr, request->GetDownload());
    EXPECT_FALSE(request->GetDownload()->StoresInCache());
    EXPECT_FALSE(cachetest::Exists(m_Entry));
    EXPECT_EQ(0, m_Opener.calls);
}

TEST_F(CachedRequest, WithCachingDisabledTheBundleIsDownloadedIntoMemory)
{
    GetCachingManager().SetEnabled(false);
    WWWCached* request = NewRequest();
    EXPECT_EQ(nullptr, request->GetCacheOperation());
    EXPECT_EQ(std::vector<bool>{false}, CachedFlags());
    Deliver(Transfer(0), MakeRawContainer({{"CAB-level", Pattern(100, 1)}}).Build());
    ASSERT_TRUE(PumpUntil([&] { return request->IsDone(); }));
    ASSERT_NE(nullptr, request->GetDownload());
    EXPECT_FALSE(request->GetDownload()->StoresInCache());
    EXPECT_NE(nullptr, request->GetDownload()->GetWebStream());
}

TEST_F(CachedRequest, ADamagedCachedCopyFallsBackToADownloadSilently)
{
    MakeCachedEntry();
    m_Opener.failure = "Cannot load cached AssetBundle.";
    WWWCached* request = NewRequest();
    ASSERT_TRUE(PumpUntil([&] { return Advance(*request) && !RequestRecorder::Made().empty(); }));
    EXPECT_EQ(std::vector<bool>{true}, CachedFlags());
    EXPECT_EQ("", S(request->GetError()));
    EXPECT_EQ(nullptr, request->GetCacheOperation());
}

TEST_F(CachedRequest, FilesCollidingWithALoadedBundleBecomeTheRequestsError)
{
    MakeCachedEntry();
    m_Opener.failure = "Cannot load cached AssetBundle. A file of the same name is already loaded from another "
                       "AssetBundle.";
    m_Opener.conflict = true;
    WWWCached* request = NewRequest();
    ASSERT_TRUE(PumpUntil([&] { return request->IsDone(); }));
    EXPECT_TRUE(RequestRecorder::Made().empty());
    EXPECT_EQ(m_Opener.failure, S(request->GetError()));

    CapturedConsole console;
    EXPECT_FALSE(request->IsResultReady());
    EXPECT_TRUE(console.Contains(("You are trying to load data from a www stream which had the following error when "
                                  "downloading.\n" + m_Opener.failure).c_str()))
        << console.Text();
    EXPECT_EQ(nullptr, WWWScriptInterface::get_assetBundle(*request));
}

TEST_F(CachedRequest, ABundleOfAnotherRuntimeIsRefusedAndUnloaded)
{
    MakeCachedEntry();
    AssetBundle* bundle = MakeBundle("old-level", false);
    const int bundleID = bundle->GetInstanceID();
    WWWCached* request = NewRequest();
    ASSERT_TRUE(PumpUntil([&] { return request->IsDone(); }));
    EXPECT_NE(std::string::npos, S(request->GetError()).find("is not compatible with this newer version"))
        << S(request->GetError());
    EXPECT_EQ(std::string::npos, S(request->GetError()).find("secret"));
    EXPECT_FALSE(BundleExists(bundleID));
    EXPECT_FALSE(GetCachingManager().GetCurrentCache().IsFolderMarkedInUse(m_Entry.c_str()));
}

TEST_F(CachedRequest, ABundleNobodyTookIsUnloadedWithTheRequest)
{
    MakeCachedEntry();
    const int bundleID = MakeBundle("untaken")->GetInstanceID();
    WWW* request = WWWScriptInterface::INTERNAL_CALL_WWW(kWWWCachedURL, m_Version, 0);
    ASSERT_TRUE(PumpUntil([&] { return request->IsDone(); }));
    EXPECT_TRUE(BundleExists(bundleID));
    WWWScriptInterface::DestroyWWW(request, false);
    EXPECT_FALSE(BundleExists(bundleID));

    // Taken bundles stay with whoever took them.
    const int takenID = MakeBundle("taken")->GetInstanceID();
    request = WWWScriptInterface::INTERNAL_CALL_WWW(kWWWCachedURL, m_Version, 0);
    ASSERT_EQ(Object::IDToPointer(takenID), WWWScriptInterface::get_assetBundle(*request));
    WWWScriptInterface::DestroyWWW(request, true);
    EXPECT_TRUE(BundleExists(takenID));
}

// A bundle that lost its storage is one AssetBundle::Unload refuses: the
// request destroys it all the same instead of leaving it alive.
TEST_F(CachedRequest, AnUntakenBundleWithoutStorageIsStillDestroyedWithTheRequest)
{
    MakeCachedEntry();
    AssetBundle* bundle = MakeBundle("stripped");
    const int bundleID = bundle->GetInstanceID();
    WWW* request = WWWScriptInterface::INTERNAL_CALL_WWW(kWWWCachedURL, m_Version, 0);
    ASSERT_TRUE(PumpUntil([&] { return request->IsDone(); }));
    ASSERT_TRUE(BundleExists(bundleID));
    bundle->SetCacheEntry(nullptr);
    CapturedConsole console;
    WWWScriptInterface::DestroyWWW(request, false);
    EXPECT_FALSE(BundleExists(bundleID));
    EXPECT_FALSE(console.Contains("already been unloaded")) << console.Text();
}

TEST_F(CachedRequest, OnlyTheAssetBundleIsServed)
{
    MakeCachedEntry();
    MakeBundle("level");
    WWWCached* request = NewRequest();
    ASSERT_TRUE(PumpUntil([&] { return request->IsDone(); }));
    CapturedConsole console;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(WWWScriptInterface::get_bytes(*request, bytes));
    EXPECT_EQ(nullptr, request->GetBytes());
    EXPECT_EQ(0, WWWScriptInterface::get_size(*request));
    EXPECT_EQ(3, console.Count("WWWCached data can only be accessed using the assetBundle property!"));
    EXPECT_EQ("", S(request->GetError()));
}
} // namespace www_cached_tests
