#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Runtime/Bundles/AssetBundle/AssetBundlePaths.h"
#include "Runtime/Bundles/AssetBundle/AssetBundleStorage.h"
#include "Runtime/Bundles/Loading/LoadAssetBundleOperation.h"
#include "Runtime/Containers/ArchiveReader.h"
#include "Runtime/Containers/AssetBundleFileSystem.h"
#include "Tests/Bundles/Loading/BundleLoadingTestSupport.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Containers/ContainerTestSupport.h"

namespace bundle_unload_tests
{
using namespace bundletest;

namespace
{
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A download stream as the bundle sees it; counts its references.
class TestWebStream : public AssetBundleWebStream
{
public:
    void Retain() override { ++references; }
    void Release() override
    {
        if (--references == 0 && !watchedPath.empty())
            watchedFileOpenAtLastRelease = GetPersistentManager().IsFileLoaded(watchedPath.c_str());
    }
    bool WritesToMemoryFileSystem() const override { return inMemory; }
    void GetStreamFiles(AssetBundleStreamFileArray& out) const override { out = files; }

    int references = 0;
    bool inMemory = true;
    // Whether this serialized file was still open when the last reference went.
    std::string watchedPath;
    bool watchedFileOpenAtLastRelease = false;
    AssetBundleStreamFileArray files;
};

// A cache entry as the bundle sees it; reports what happened to it.
struct CacheEntryRecord
{
    int folderReleases = 0;
    bool destroyed = false;
};

class TestCacheEntry : public AssetBundleCacheEntry
{
public:
    TestCacheEntry(CacheEntryRecord& record, const std::string& folder, const std::vector<std::string>& names)
        : m_Record(record), m_Folder(folder), m_Names(names)
    {
    }
    ~TestCacheEntry() override { m_Record.destroyed = true; }
    EngineString GetFolder() const override { return EngineString(m_Folder.c_str()); }
    void GetFileNames(AssetBundleFileNameArray& out) const override
    {
        out.clear();
        for (const std::string& name : m_Names)
            out.push_back(EngineString(name.c_str()));
    }
    void ReleaseFolderUse() override { ++m_Record.folderReleases; }

private:
    CacheEntryRecord& m_Record;
    std::string m_Folder;
    std::vector<std::string> m_Names;
};

class BundleUnloadTest : public BundleLoadingTest
{
protected:
    void TearDown() override
    {
        // A test that failed half way must not leave files reachable for the next.
        if (AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystem())
            for (const std::string& path : m_RedirectedPaths)
                fileSystem->RemoveRedirect(path.c_str());
        BundleLoadingTest::TearDown();
    }

    static std::string Redirect(const std::string& path)
    {
        EngineString target;
        return GetAssetBundleFileSystem()->GetRedirect(path.c_str(), target) ? std::string(target.c_str())
                                                                              : std::string("<none>");
    }

    // Writes objects of the classes as a serialized file and returns its bytes.
    std::string SerializedBytes(const char* scratchName, const std::vector<int>& classIDs)
    {
        const std::string scratch = Path(scratchName);
        WriteClasses(scratch, classIDs);
        return ReadWholeFile(scratch);
    }

    // A bundle over the stored objects of `path`: material 1 under "mat",
    // texture 2 under "tex".
    AssetBundle* BundleOverFile(const char* name, const std::string& path)
    {
        AssetBundle* bundle = NewBundle(name);
        if (bundle != nullptr)
        {
            AddEntry(*bundle, "assets/mat.mat", StoredID(path, 1), {StoredID(path, 1)});
            AddEntry(*bundle, "assets/tex.png", StoredID(path, 2), {StoredID(path, 2)});
        }
        return bundle;
    }

    std::vector<std::string> m_RedirectedPaths;
};

// ---------------------------------------------------------------------------

TEST_F(BundleUnloadTest, ABundleWithoutStorageReportsAndStaysAlive)
{
    AssetBundle* bundle = NewBundle("lonely");
    ASSERT_NE(nullptr, bundle);
    ASSERT_TRUE(LoadedAssetBundleRegistry::Register(*bundle));
    const int id = bundle->GetInstanceID();

    CapturedConsole console;
    EXPECT_FALSE(bundle->Unload(true));
    EXPECT_TRUE(console.Contains("Resource file has already been unloaded."));
    EXPECT_EQ(bundle, Object::IDToPointer(id));
    EXPECT_EQ(nullptr, LoadedAssetBundleRegistry::Find("lonely")) << "the registration is gone all the same";
}

TEST_F(BundleUnloadTest, AStreamThatWroteToDiskIsNoStorageToUnload)
{
    TestWebStream stream;
    stream.inMemory = false;
    stream.files.push_back({"CAB-disk", Path("CAB-disk").c_str()});
    {
        AssetBundle* bundle = NewBundle("disk");
        ASSERT_NE(nullptr, bundle);
        bundle->SetWebStream(&stream);
        EXPECT_EQ(1, stream.references);
        ASSERT_TRUE(LoadedAssetBundleRegistry::Register(*bundle));
        EXPECT_EQ("<none>", Redirect("archive:/CAB-disk/CAB-disk"));

        CapturedConsole console;
        EXPECT_FALSE(bundle->Unload(false));
        EXPECT_TRUE(console.Contains("Resource file has already been unloaded."));
        DeleteObject(bundle);
    }
    EXPECT_EQ(0, stream.references) << "the destructor released the stream";
}

// The bundle opener's file form: an "OrvixRaw" archive on disk whose main
// file holds the bundle object itself.
class ArchiveUnloadTest : public BundleUnloadTest
{
protected:
    void SetUp() override
    {
        BundleUnloadTest::SetUp();
        // The bundle object 1 refers to material 2 and texture 3 of its own file.
        const std::string scratch = Path("scratch.assets");
        AssetBundle* stored = ObjectCast<AssetBundle>(NewRuntimeObject(ClassID_AssetBundle));
        Object* material = NewRuntimeObject(ClassID_Material);
        Object* texture = NewRuntimeObject(ClassID_Texture2D);
        ASSERT_TRUE(stored && material && texture);
        stored->m_AssetBundleName = "arch";
        AddEntry(*stored, "assets/mat.mat", material->GetInstanceID(), {material->GetInstanceID()});
        AddEntry(*stored, "assets/tex.png", texture->GetInstanceID(), {texture->GetInstanceID()});
        WriteObjects(scratch, {stored, material, texture});

        OldForm archive;
        archive.SetFiles({{"CAB-arch", ReadWholeFile(scratch)}, {"CAB-arch.resource", std::string(64, 'r')}});
        const std::string archivePath = Path("arch.bundle");
        WriteWholeFile(archivePath, archive.Build());

        // What the opener does: open, mount, attach, find the object, register.
        m_Reader = new ArchiveReader();
        ASSERT_TRUE(m_Reader->Open(archivePath.c_str()));
        m_Reader->SetMountName(BundleFolderName("CAB-arch").c_str());
        ASSERT_TRUE(GetAssetBundleFileSystem()->MountArchive(m_Reader));
        ASSERT_TRUE(GetPersistentManager().AttachStreamFile(kMainPath, kMainPath, 256, 0, -1));
        m_Bundle = ObjectCast<AssetBundle>(DereferenceInstanceID(StoredID(kMainPath, 1), kDereferenceMainThread));
        ASSERT_NE(nullptr, m_Bundle);
        m_Bundle->SetArchiveStorage(m_Reader);
        m_BundleID = m_Bundle->GetInstanceID();
        m_Bundles.push_back(m_BundleID);
        ASSERT_TRUE(LoadedAssetBundleRegistry::Register(*m_Bundle));
    }
    void TearDown() override
    {
        // Still held by a bundle a failed test did not unload.
        if (m_BundleID != 0 && Object::IDToPointer(m_BundleID) != nullptr && m_Bundle->GetArchiveStorage() != nullptr)
        {
            GetPersistentManager().UnloadFile(kMainPath, true);
            GetAssetBundleFileSystem()->UnmountArchive(m_Bundle->TakeArchiveStorage());
            delete m_Reader;
        }
        BundleUnloadTest::TearDown();
    }

    void ExpectUnloadTearsDown(bool unloadAllLoadedObjects)
    {
        Object* material = m_Bundle->LoadAsset("mat", ClassID_Material);
        ASSERT_NE(nullptr, material);
        const int materialID = material->GetInstanceID();
        EXPECT_EQ(materialID, StoredID(kMainPath, 2));
        EXPECT_EQ(m_Bundle, LoadedAssetBundleRegistry::Find("arch"));
        EXPECT_TRUE(GetAssetBundleFileSystem()->IsMounted());

        // The bundle object lives in the file whose objects are deleted: it
        // must survive until the end of its own unload.
        EXPECT_TRUE(m_Bundle->Unload(unloadAllLoadedObjects));
        EXPECT_EQ(nullptr, Object::IDToPointer(m_BundleID)) << "the bundle object is destroyed";
        EXPECT_EQ(!unloadAllLoadedObjects, Object::IDToPointer(materialID) != nullptr);
        EXPECT_NE(materialID, StoredID(kMainPath, 2)) << "the file's instance IDs are forgotten";
        EXPECT_FALSE(GetPersistentManager().IsFileLoaded(kMainPath));
        EXPECT_EQ(nullptr, LoadedAssetBundleRegistry::Find("arch"));
        EXPECT_FALSE(GetAssetBundleFileSystem()->IsMounted()) << "the archive was the last thing it served";
        if (Object* left = Object::IDToPointer(materialID))
            DeleteObject(left);
    }

    static constexpr const char* kMainPath = "archive:/CAB-arch/CAB-arch";
    ArchiveReader* m_Reader = nullptr;
    AssetBundle* m_Bundle = nullptr;
    int m_BundleID = 0;
};

TEST_F(ArchiveUnloadTest, UnloadingAllObjectsDeletesThemAndUnmountsTheArchive)
{
    ExpectUnloadTearsDown(true);
}

TEST_F(ArchiveUnloadTest, UnloadingOnlyTheBundleKeepsLoadedObjectsButForgetsTheirFile)
{
    ExpectUnloadTearsDown(false);
}

// Objects an asynchronous load has read but not yet handed out belong to the
// bundle as much as loaded ones: unloading everything must not let them
// appear afterwards.
TEST_F(ArchiveUnloadTest, UnloadingAllObjectsDropsWhatAnAsyncLoadReadButDidNotHandOut)
{
    const int materialID = StoredID(kMainPath, 2);
    const int textureID = StoredID(kMainPath, 3);
    DestroyPreloadManager(); // the queued load waits for the main thread's next step
    LoadAssetBundleOperation* operation = m_Bundle->LoadAssetAsync("", true);
    ASSERT_NE(nullptr, operation);
    ASSERT_FALSE(operation->IsDone());
    // The loading thread's part: both objects are read and wait for integration.
    operation->RunOnLoadingThread();
    PersistentManager& manager = GetPersistentManager();
    ASSERT_NE(nullptr, manager.FindReadyInQueue(materialID));
    ASSERT_NE(nullptr, manager.FindReadyInQueue(textureID));
    ASSERT_EQ(nullptr, Object::IDToPointer(materialID));

    EXPECT_TRUE(m_Bundle->Unload(true));
    EXPECT_EQ(nullptr, manager.FindInQueue(materialID));
    EXPECT_EQ(nullptr, manager.FindInQueue(textureID));
    ASSERT_TRUE(TickUntil([&] { return operation->IsDone(); }));
    EXPECT_EQ(nullptr, Object::IDToPointer(materialID));
    EXPECT_EQ(nullptr, Object::IDToPointer(textureID));
    operation->Release();
}

// The download cache's form: the files lie in a folder and are reached
// through redirects that registering adds.
TEST_F(BundleUnloadTest, ACachedBundleIsReachedThroughRedirectsThatUnloadRemoves)
{
    const std::string folder = Path("cache");
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    ASSERT_FALSE(made) << folder << ": " << made.message();
    WriteWholeFile(folder + "/CAB-c", SerializedBytes("scratch.assets", {ClassID_Material, ClassID_Texture2D}));
    WriteWholeFile(folder + "/CAB-c.resource", std::string(32, 'r'));
    const std::string main = "archive:/CAB-c/CAB-c";
    m_RedirectedPaths = {main, main + ".resource"};

    CacheEntryRecord record;
    AssetBundle* bundle = BundleOverFile("cached", main);
    ASSERT_NE(nullptr, bundle);
    bundle->SetCacheEntry(new TestCacheEntry(record, folder, {"CAB-c", "CAB-c.resource", "../escape"}));
    {
        CapturedConsole console;
        ASSERT_TRUE(LoadedAssetBundleRegistry::Register(*bundle));
        EXPECT_TRUE(console.Contains("outside its folder"));
    }
    EXPECT_EQ(folder + "/CAB-c", Redirect(main));
    EXPECT_EQ(folder + "/CAB-c.resource", Redirect(main + ".resource"));
    EXPECT_EQ("<none>", Redirect("archive:/CAB-c/../escape"));

    // The persistent manager reads the bundle path through the redirect.
    ASSERT_TRUE(GetPersistentManager().AttachStreamFile(main.c_str(), main.c_str(), 256, 0, -1));
    Object* texture = bundle->LoadAsset("tex", ClassID_Texture);
    ASSERT_NE(nullptr, texture);
    const int textureID = texture->GetInstanceID();

    EXPECT_TRUE(bundle->Unload(true));
    EXPECT_EQ(nullptr, Object::IDToPointer(textureID));
    EXPECT_EQ("<none>", Redirect(main));
    EXPECT_EQ("<none>", Redirect(main + ".resource"));
    EXPECT_FALSE(GetAssetBundleFileSystem()->IsMounted());
    EXPECT_FALSE(GetPersistentManager().IsFileLoaded(main.c_str()));
    EXPECT_EQ(1, record.folderReleases);
    EXPECT_TRUE(record.destroyed);
    EXPECT_EQ(nullptr, LoadedAssetBundleRegistry::Find("cached"));
}

// A download unpacked into memory: its directory names where each file went.
TEST_F(BundleUnloadTest, AStreamBundleRedirectsItsDirectoryAndReleasesTheStreamOnUnload)
{
    const std::string written = Path("CAB-s.written");
    WriteWholeFile(written, SerializedBytes("scratch.assets", {ClassID_Material, ClassID_Texture2D}));
    const std::string main = "archive:/CAB-s/CAB-s";
    m_RedirectedPaths = {main};

    TestWebStream stream;
    stream.files.push_back({"CAB-s", written.c_str()});
    stream.watchedPath = main;
    AssetBundle* bundle = BundleOverFile("streamed", main);
    ASSERT_NE(nullptr, bundle);
    bundle->SetWebStream(&stream);
    ASSERT_TRUE(LoadedAssetBundleRegistry::Register(*bundle));
    EXPECT_EQ(written, Redirect(main));
    ASSERT_TRUE(GetPersistentManager().AttachStreamFile(main.c_str(), written.c_str(), 256, 0, -1));

    Object* material = bundle->LoadAsset("mat", ClassID_Material);
    ASSERT_NE(nullptr, material);
    const int materialID = material->GetInstanceID();

    EXPECT_TRUE(bundle->Unload(false));
    EXPECT_EQ(material, Object::IDToPointer(materialID)) << "loaded objects stay without unloadAllLoadedObjects";
    EXPECT_NE(materialID, StoredID(main, 1));
    EXPECT_EQ("<none>", Redirect(main));
    EXPECT_FALSE(GetPersistentManager().IsFileLoaded(main.c_str()));
    EXPECT_EQ(0, stream.references);
    EXPECT_FALSE(stream.watchedFileOpenAtLastRelease) << "the stream outlives the files read from it";
    DeleteObject(material);
}
}
} // namespace bundle_unload_tests
