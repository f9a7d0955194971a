#include <climits>

#include "Runtime/Bundles/Open/AssetBundleCreateRequest.h"
#include "Runtime/Bundles/Open/AssetBundleOpeningScriptInterface.h"
#include "Runtime/Bundles/Web/WebStreamBundleStorage.h"
#include "Runtime/Containers/WebStream.h"
#include "Tests/Bundles/Open/BundleOpenTestSupport.h"

namespace open_from_memory_tests
{
using namespace opentest;

namespace
{
}

class OpenFromMemory : public BundleOpenTest
{
protected:
    NamedFiles PackFiles(const BundleFileLayout& layout = BundleFileLayout())
    {
        return {{"CAB-pack", BundleFileBytes(layout)}, {"CAB-pack.resS", m_ResourceBytes}};
    }

    AssetBundle* Immediate(const std::string& bytes)
    {
        return Track(AssetBundleScriptInterface::CreateFromMemoryImmediate(bytes.data(), bytes.size()));
    }

    void ExpectOpenedPack(AssetBundle* bundle)
    {
        ASSERT_NE(nullptr, bundle);
        EXPECT_EQ(bundle, LoadedAssetBundleRegistry::Find("pack"));
        EXPECT_NE(0u, bundle->m_RuntimeCompatibility);
        EXPECT_EQ(bundle->GetInstanceID(), StoredID(kPackMainPath, 1)) << "the stored object, not a made one";
        EXPECT_TRUE(IsAttached(kPackMainPath));
        EXPECT_FALSE(IsAttached(kPackResourcePath)) << "resource data is only made reachable";
        EXPECT_EQ(m_ResourceBytes, ReadAnyFile(kPackResourcePath));
        Object* material = bundle->LoadAsset("mat", ClassID_Material);
        ASSERT_NE(nullptr, material);
        EXPECT_EQ(StoredID(kPackMainPath, 2), material->GetInstanceID());
        ASSERT_NE(nullptr, bundle->GetWebStream());
        EXPECT_TRUE(bundle->GetWebStream()->WritesToMemoryFileSystem());
    }

    std::string m_ResourceBytes = Pattern(5000, 7);
};

TEST_F(OpenFromMemory, AStoredContainerOpensAndUnloadsCompletely)
{
    CapturedConsole console;
    AssetBundle* bundle = Immediate(RawContainer(PackFiles()));
    ExpectOpenedPack(bundle);
    EXPECT_EQ("", console.Text());

    ASSERT_TRUE(bundle->Unload(true));
    EXPECT_FALSE(IsAttached(kPackMainPath));
    EXPECT_EQ(nullptr, LoadedAssetBundleRegistry::Find("pack"));
    EXPECT_EQ("<missing>", ReadAnyFile(kPackResourcePath));
    EXPECT_TRUE(ListMemoryFiles().empty()) << "the stream went with the bundle";
}

TEST_F(OpenFromMemory, ACompressedContainerOpensTheSame)
{
    ExpectOpenedPack(Immediate(WebContainer(PackFiles())));
}

TEST_F(OpenFromMemory, ThePreloadDataComesFirstAndTheBundleObjectSecond)
{
    BundleFileLayout layout;
    layout.preloadDataFirst = true;
    AssetBundle* bundle = Immediate(RawContainer(PackFiles(layout)));
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(bundle->GetInstanceID(), StoredID(kPackMainPath, 2));
    EXPECT_NE(0u, bundle->m_RuntimeCompatibility);
}

TEST_F(OpenFromMemory, NullOrEmptyBuffersGiveNothingQuietly)
{
    CapturedConsole console;
    const char byte = 0;
    EXPECT_EQ(nullptr, AssetBundleScriptInterface::CreateFromMemoryImmediate(nullptr, 10));
    EXPECT_EQ(nullptr, AssetBundleScriptInterface::CreateFromMemory(nullptr, 10));
    EXPECT_EQ(nullptr, OpenBundleFromMemory(&byte, 0, true));
    EXPECT_EQ("", console.Text());
}

TEST_F(OpenFromMemory, AnIncompleteOrUnknownHeaderIsRefused)
{
    const std::string whole = RawContainer(PackFiles());
    const std::string cases[] = {whole.substr(0, 20), "OrvixRaw", "OrvixZip" + whole.substr(8), "junk"};
    for (const std::string& bytes : cases)
    {
        CapturedConsole console;
        EXPECT_EQ(nullptr, Immediate(bytes));
        EXPECT_TRUE(console.Contains(kBundleErrorIncompleteHeader)) << bytes.size();
    }
}

TEST_F(OpenFromMemory, ACorruptDataSectionReportsTheStreamsError)
{
    // The header is sound; the coded data is not.
    std::string bytes = WebContainer(PackFiles());
    const size_t headerSize = MakeWebContainer(PackFiles()).Header().size();
    for (size_t i = headerSize + 13; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ 0x5A);
    CapturedConsole console;
    EXPECT_EQ(nullptr, Immediate(bytes));
    EXPECT_TRUE(console.Contains("Invalid Orvix Web File")) << console.Text();
    EXPECT_FALSE(console.Contains(kBundleErrorNotABundle));
    EXPECT_FALSE(IsAttached(kPackMainPath));
}

TEST_F(OpenFromMemory, FirstFilesThatNameNoBundleAreRefused)
{
    const std::string bytes = BundleFileBytes(BundleFileLayout());
    CapturedConsole console;
    EXPECT_EQ(nullptr, Immediate(RawContainer({{"data.assets", bytes}})));
    EXPECT_TRUE(console.Contains(kBundleErrorNotABundle));
    EXPECT_FALSE(IsAttached("archive:/data.assets"));

    // The stream form only asks that the name contain "CAB" somewhere.
    AssetBundle* bundle = Immediate(RawContainer({{"myCABfile", bytes}}));
    ASSERT_NE(nullptr, bundle);
    EXPECT_TRUE(IsAttached("archive:/myCABfile")) << "no bundle folder for such a name";
}

TEST_F(OpenFromMemory, TheSameBundleTwiceIsRefusedAndTheFirstStaysIntact)
{
    const std::string bytes = RawContainer(PackFiles());
    AssetBundle* first = Immediate(bytes);
    ASSERT_NE(nullptr, first);

    CapturedConsole console;
    EXPECT_EQ(nullptr, Immediate(bytes));
    EXPECT_TRUE(console.Contains("The AssetBundle '<unknown>' can't be loaded because another AssetBundle with the "
                                 "same files are already loaded"));
    EXPECT_FALSE(console.Contains("already loaded.")) << "the stream form's message has no final period";
    ExpectOpenedPack(first);
}

TEST_F(OpenFromMemory, AStreamOpensOneBundle)
{
    const std::string bytes = RawContainer(PackFiles());
    WebStream* stream = new WebStream(nullptr, nullptr, 0);
    stream->Retain();
    stream->Feed(bytes.data(), bytes.size(), kWebStreamDownloadComplete);
    stream->WaitAndUpdateStream();

    AssetBundle* bundle = Track(OpenBundleFromStream(stream, "http://host/pack", true));
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(bundle->GetInstanceID(), stream->GetBundleInstanceID());
    CapturedConsole console;
    EXPECT_EQ(bundle, OpenBundleFromStream(stream, "http://host/pack", true)) << "asked again: the same bundle";
    EXPECT_EQ("", console.Text());
    stream->Release();
    EXPECT_EQ(m_ResourceBytes, ReadAnyFile(kPackResourcePath)) << "the bundle keeps the stream";
    EXPECT_EQ(nullptr, OpenBundleFromStream(nullptr, "none", true));
}

// ---------------------------------------------------------------------------
// Compatibility

TEST_F(OpenFromMemory, ABundleWithoutTheRuntimeStampIsRefusedAndItsFilesUnloaded)
{
    BundleFileLayout stale;
    stale.stamp = 0;
    BundleFileLayout none;
    none.bundleObject = false;
    for (const BundleFileLayout& layout : {stale, none})
    {
        CapturedConsole console;
        EXPECT_EQ(nullptr, Immediate(RawContainer(PackFiles(layout))));
        EXPECT_TRUE(console.Contains("The AssetBundle '<unknown>' could not be loaded because it is not compatible "
                                     "with this newer version of the Orvix runtime. Rebuild the AssetBundle to fix "
                                     "this error."))
            << layout.bundleObject;
        EXPECT_FALSE(IsAttached(kPackMainPath));
        EXPECT_EQ("<missing>", ReadAnyFile(kPackResourcePath));
        EXPECT_EQ(0u, LoadedAssetBundleRegistry::GetCount());
        EXPECT_EQ(0, loadtest::CountLoaded(ClassID_AssetBundle));
    }
}

TEST_F(OpenFromMemory, AClassHashOtherThanTheBuildsIsRefused)
{
    // The writer stores zero hashes; the running build lists another for class 142.
    Settings().runtimeClassHashes.push_back(RuntimeClassHashEntry{ClassID_AssetBundle, SomeHash(3)});
    CapturedConsole console;
    EXPECT_EQ(nullptr, Immediate(RawContainer(PackFiles())));
    EXPECT_TRUE(console.Contains("The AssetBundle '<unknown>' could not be loaded because it contains run-time "
                                 "classes of incompatible version. Rebuild the AssetBundle to fix this error."));
    EXPECT_FALSE(IsAttached(kPackMainPath));
    EXPECT_EQ(0, loadtest::CountLoaded(ClassID_AssetBundle));

    // Hashes that agree pass; so does a file with type trees, whatever its hashes.
    Settings().runtimeClassHashes.clear();
    EXPECT_NE(nullptr, Immediate(RawContainer(PackFiles())));
    ASSERT_TRUE(LoadedAssetBundleRegistry::Find("pack")->Unload(true));
    Settings().runtimeClassHashes.push_back(RuntimeClassHashEntry{ClassID_AssetBundle, SomeHash(3)});
    BundleFileLayout withTrees;
    withTrees.typeTrees = true;
    withTrees.assets = false; // the bundle object's stored layout is the one read back
    CapturedConsole trees;
    EXPECT_NE(nullptr, Immediate(RawContainer(PackFiles(withTrees)))) << trees.Text();
}

TEST_F(OpenFromMemory, CheckScriptCompatibilityNamesScriptsAndClasses)
{
    // A file with a script type: its stored script key and type hash are zero.
    const std::string path = Path("scripted");
    SerializedFileWriter writer;
    const uint32_t data = 0;
    ASSERT_EQ(0, writer.AddScriptType(0, 5));
    ASSERT_TRUE(writer.AddRawObject(1, ClassID_MonoBehaviour, -1, &data, sizeof(data), 0));
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    ASSERT_TRUE(GetPersistentManager().AttachStreamFile("archive:/CAB-s/CAB-s", path.c_str(), 256, 0, -1));

    EngineString message("stale");
    EXPECT_TRUE(CheckScriptCompatibility("archive:/CAB-s/CAB-s", "s", message));
    EXPECT_EQ("", std::string(message.c_str()));

    ScriptHashEntry script;
    script.second = SomeHash(9);
    Settings().scriptHashes.push_back(script);
    EXPECT_FALSE(CheckScriptCompatibility("archive:/CAB-s/CAB-s", "s", message));
    EXPECT_EQ("The AssetBundle 's' could not be loaded because it references scripts that are not compatible with the "
              "currently loaded ones. Rebuild the AssetBundle to fix this error.",
              std::string(message.c_str()));
    GetPersistentManager().UnloadFile("archive:/CAB-s/CAB-s", true);
}

// ---------------------------------------------------------------------------
// The background request

TEST_F(OpenFromMemory, ARequestOpensTheBundleWhenThePreloadManagerFinishesIt)
{
    const std::string bytes = WebContainer(PackFiles());
    AssetBundleCreateRequest* request = AssetBundleScriptInterface::CreateFromMemory(bytes.data(), bytes.size());
    ASSERT_NE(nullptr, request);
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(nullptr, AssetBundleCreateRequestScriptInterface::get_assetBundle(*request));
    const float early = request->GetProgress();
    EXPECT_GE(early, 0.0f);
    EXPECT_LE(early, 1.0f);

    ASSERT_TRUE(TickUntil([&] { return request->IsDone(); }));
    AssetBundle* bundle = Track(AssetBundleCreateRequestScriptInterface::get_assetBundle(*request));
    ExpectOpenedPack(bundle);
    EXPECT_EQ(bundle->GetInstanceID(), request->GetBundleInstanceID());
    EXPECT_EQ(1.0f, request->GetProgress());

    // The request and the bundle each hold the stream; the files go with the last.
    request->Release();
    EXPECT_EQ(m_ResourceBytes, ReadAnyFile(kPackResourcePath));
    ASSERT_TRUE(bundle->Unload(false));
    EXPECT_TRUE(ListMemoryFiles().empty());
}

TEST_F(OpenFromMemory, ARequestWithABadHeaderIsCompleteAtOnceWithoutABundle)
{
    CapturedConsole console;
    const std::string bytes = "OrvixRaw";
    AssetBundleCreateRequest* request = AssetBundleScriptInterface::CreateFromMemory(bytes.data(), bytes.size());
    ASSERT_NE(nullptr, request);
    EXPECT_TRUE(console.Contains(kBundleErrorIncompleteHeader));
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(1.0f, request->GetProgress());
    EXPECT_EQ(nullptr, request->GetWebStream());
    AssetBundleCreateRequestScriptInterface::DisableCompatibilityChecks(*request);
    EXPECT_EQ(nullptr, AssetBundleCreateRequestScriptInterface::get_assetBundle(*request));
    EXPECT_EQ(1, request->GetRefCount()) << "never queued";
    EXPECT_FALSE(GetPreloadManager().HasWork());
    request->Release();
}

TEST_F(OpenFromMemory, ARequestWithoutChecksAcceptsABundleWithoutStamp)
{
    BundleFileLayout stale;
    stale.stamp = 0;
    const std::string bytes = RawContainer(PackFiles(stale));

    AssetBundleCreateRequest* checked = AssetBundleCreateRequest::Create(bytes.data(), bytes.size());
    CapturedConsole console;
    ASSERT_TRUE(TickUntil([&] { return checked->IsDone(); }));
    EXPECT_EQ(0, checked->GetBundleInstanceID());
    EXPECT_TRUE(console.Contains("not compatible with this newer version"));
    checked->Release();

    AssetBundleCreateRequest* unchecked = AssetBundleCreateRequest::Create(bytes.data(), bytes.size());
    AssetBundleCreateRequestScriptInterface::DisableCompatibilityChecks(*unchecked);
    ASSERT_TRUE(TickUntil([&] { return unchecked->IsDone(); }));
    AssetBundle* bundle = Track(unchecked->GetAssetBundle());
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(0u, bundle->m_RuntimeCompatibility);
    EXPECT_TRUE(IsAttached(kPackMainPath));
    unchecked->Release();
}

TEST_F(OpenFromMemory, WithoutARunTimeIDLeftNoBundleObjectIsMade)
{
    const int savedCounter = Object::GetRuntimeInstanceIDCounter();
    Object::SetRuntimeInstanceIDCounter(INT_MIN);
    CapturedConsole console;
    AssetBundle* bundle = FindOrCreateBundleObject("made", "archive:/no-such-file", nullptr, nullptr, false);
    Object::SetRuntimeInstanceIDCounter(savedCounter);

    EXPECT_EQ(nullptr, bundle);
    EXPECT_TRUE(console.Contains("Out of run-time instance IDs: no more objects can be created."));
    EXPECT_TRUE(console.Contains("Could not allocate the AssetBundle object."));

    // With IDs to give, the same call makes the (unnamed, storage-less) bundle.
    AssetBundle* made = FindOrCreateBundleObject("made", "archive:/no-such-file", nullptr, nullptr, false);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, Object::IDToPointer(made->GetInstanceID()));
    EXPECT_LT(made->GetInstanceID(), 0);
    LoadedAssetBundleRegistry::Unregister(*made);
    DestroySingleObject(made);
}
} // namespace open_from_memory_tests
