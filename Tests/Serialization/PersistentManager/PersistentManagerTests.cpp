#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/FileSystems/AsyncReadManager.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Serialization/SerializedFile/SerializedFileTestSupport.h"

namespace persistent_manager_tests
{
namespace
{
// A fresh path-name manager per test, installed as the object model's
// persistent manager; every stored object loaded during the test is deleted
// afterwards so that the next manager's IDs do not meet old objects.
class PersistentManagerTest : public ::testing::Test
{
protected:
    ~PersistentManagerTest() override
    {
        if (!m_Directory.empty())
        {
            EXPECT_EQ("", RemoveTestFolder(m_Directory)) << "could not remove " << m_Directory;
        }
    }
    void SetUp() override
    {
        EnsureFileTestClassesRegistered();
        if (GetAsyncReadManager() == nullptr)
            CreateAsyncReadManager();
        m_Manager = new PathNamePersistentManager();
        SetPersistentManagerServices(m_Manager);
        // The folder lives as long as the fixture: a test that starts over
        // (TearDown, SetUp) keeps reading the files it wrote.
        if (m_Directory.empty())
            m_Directory = TestTempDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name());
        AwakeLog().clear();
    }
    void TearDown() override
    {
        SetPersistentManagerServices(nullptr);
        delete m_Manager;
        dynamic_array<Object*> all;
        Object::FindAllDerivedObjectPointers(0, &all, false);
        for (Object* object : all)
            if (object->GetInstanceID() > 0)
                DeleteObject(object);
        for (Object* object : m_RuntimeObjects)
            DeleteObject(object);
        m_RuntimeObjects.clear();
        FileTestAsset::ReadHook() = nullptr;
    }

    std::string Path(const char* name) const { return m_Directory + "/" + name; }

    template<class T>
    T* Make()
    {
        T* object = MakeRuntimeObject<T>();
        m_RuntimeObjects.push_back(object);
        return object;
    }

    // Writes the objects at `path` (dense path IDs from 1), then forgets the
    // run-time objects so that only the file holds them.
    void WriteAndForget(const std::string& path, std::vector<Object*> objects)
    {
        Write(path, objects);
        Forget(objects);
    }
    void Write(const std::string& path, std::vector<Object*> objects)
    {
        ASSERT_TRUE(m_Manager->WriteFile(path.c_str(), objects.data(), objects.size(), SerializedFileWriterOptions()));
    }
    void Forget(std::vector<Object*> objects)
    {
        for (Object* object : objects)
            m_Manager->DetachObject(object->GetInstanceID(), false);
    }

    PathNamePersistentManager* m_Manager = nullptr;
    std::string m_Directory;
    std::vector<Object*> m_RuntimeObjects;
};

// Writes `count` assets with values 100 + path ID.
void WriteNumberedAssets(const std::string& path, int count)
{
    SerializedFileWriter writer;
    for (int i = 1; i <= count; ++i)
    {
        FileTestAsset* asset = MakeRuntimeObject<FileTestAsset>();
        asset->m_Value = 100 + i;
        writer.AddObject(i, *asset);
        DeleteObject(asset);
    }
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
}
}

TEST_F(PersistentManagerTest, PathNamesShareAnIndexAcrossLetterCaseAndKeepTheFirstSpelling)
{
    EXPECT_EQ(-1, m_Manager->PathToFileIndex("Assets/One", false));
    EXPECT_EQ(0u, m_Manager->GetPathCount());
    EXPECT_EQ(0, m_Manager->PathToFileIndex("Assets/One", true));
    EXPECT_EQ(1, m_Manager->PathToFileIndex("assets/two", true));
    EXPECT_EQ(0, m_Manager->PathToFileIndex("ASSETS/one", true));
    EXPECT_STREQ("Assets/One", m_Manager->FileIndexToPath(0).c_str());
    EXPECT_EQ(2, m_Manager->PathToFileIndex("assets/\xC3\x89t\xC3\xA9", true));
    EXPECT_EQ(3, m_Manager->PathToFileIndex("assets/\xC3\xA9t\xC3\xA9", true)); // only A-Z fold
    ExternalReference external;
    external.pathName = "assets/TWO";
    external.guid = GUIDWords{{9, 9, 9, 9}};
    EXPECT_EQ(1, m_Manager->ExternalToFileIndex(external, false));
    EXPECT_STREQ("Assets/One", m_Manager->FileIndexToExternal(0).pathName.c_str());
}

TEST_F(PersistentManagerTest, InstanceIDsStartAtTwoAndLeaveTheLowRangeAfterReservation)
{
    EXPECT_EQ(2, m_Manager->InstanceIDForLocalID("a.assets", 1));
    EXPECT_EQ(4, m_Manager->InstanceIDForLocalID("a.assets", 2));
    EXPECT_EQ(2, m_Manager->InstanceIDForLocalID("A.assets", 1)); // same object, same ID
    m_Manager->ReserveLowInstanceIDs();
    EXPECT_EQ(10002, m_Manager->InstanceIDForLocalID("a.assets", 3));
    SerializedIdentifier identifier;
    ASSERT_TRUE(m_Manager->IdentifierOf(10002, identifier));
    EXPECT_EQ(3, identifier.pathID);
    EXPECT_FALSE(m_Manager->IdentifierOf(10004, identifier));
    EXPECT_EQ(-1, identifier.fileIndex);
}

TEST_F(PersistentManagerTest, WholeFilePreallocationGivesBasePlusTwicePathID)
{
    const std::string path = Path("numbered.assets");
    WriteNumberedAssets(path, 7);
    m_Manager->GetRemapper().SetHighestInstanceID(10000);
    const int64_t pathIDs[3] = {1, 2, 7};
    dynamic_array<int> ids;
    ASSERT_TRUE(m_Manager->LoadFileObjects(path.c_str(), pathIDs, ids, 3, true, nullptr));
    ASSERT_EQ(3u, ids.size());
    EXPECT_EQ(10004, ids[0]);
    EXPECT_EQ(10006, ids[1]);
    EXPECT_EQ(10016, ids[2]);
    EXPECT_EQ(10016, m_Manager->GetRemapper().GetHighestInstanceID());
    EXPECT_EQ(-1, m_Manager->GetRemapper().GetBlockFileIndex()); // block ended
    m_Manager->IntegrateQueuedObjects();
    FileTestAsset* seventh = dynamic_cast<FileTestAsset*>(Object::IDToPointer(10016));
    ASSERT_NE(nullptr, seventh);
    EXPECT_EQ(107, seventh->m_Value);
    // What a preallocated load read belongs to no file (a scene's objects).
    EXPECT_FALSE(seventh->IsPersistent());
    SerializedIdentifier identifier;
    EXPECT_FALSE(m_Manager->IdentifierOf(10016, identifier));

    // Loading the same objects again (a level loaded twice) makes new ones.
    dynamic_array<int> again;
    ASSERT_TRUE(m_Manager->LoadFileObjects(path.c_str(), pathIDs, again, 3, true, nullptr));
    EXPECT_EQ(10020, again[0]);
    EXPECT_EQ(10032, again[2]);
    m_Manager->IntegrateQueuedObjects();
    FileTestAsset* seventhAgain = dynamic_cast<FileTestAsset*>(Object::IDToPointer(10032));
    ASSERT_NE(nullptr, seventhAgain);
    EXPECT_NE(seventh, seventhAgain);
    EXPECT_EQ(107, seventhAgain->m_Value);
    EXPECT_EQ(seventh, Object::IDToPointer(10016));
}

TEST_F(PersistentManagerTest, ReferencesOutsideAPreallocatedLoadGetRegisteredIDs)
{
    // Path 1 refers to path 5 (beyond the load set's largest path ID) and to
    // path 2 (inside the reserved range, but not loaded).
    FileTestAsset* assets[5];
    for (int i = 0; i < 5; ++i)
    {
        assets[i] = Make<FileTestAsset>();
        assets[i]->m_Value = 200 + i + 1;
    }
    assets[0]->m_Link = assets[4];
    assets[0]->m_Other = PPtr<Object>(assets[1]);
    const std::string path = Path("refs.assets");
    WriteAndForget(path, {assets[0], assets[1], assets[2], assets[3], assets[4]});

    m_Manager->GetRemapper().SetHighestInstanceID(10000);
    const int64_t pathIDs[2] = {1, 3};
    dynamic_array<int> ids;
    ASSERT_TRUE(m_Manager->LoadFileObjects(path.c_str(), pathIDs, ids, 2, true, nullptr));
    EXPECT_EQ(10004, ids[0]);
    EXPECT_EQ(10008, ids[1]);
    m_Manager->IntegrateQueuedObjects();
    FileTestAsset* first = dynamic_cast<FileTestAsset*>(Object::IDToPointer(ids[0]));
    ASSERT_NE(nullptr, first);

    ASSERT_NE(nullptr, first->m_Link.Get());
    const int toFifth = first->m_Link.GetInstanceID();
    const int toSecond = first->m_Other.GetInstanceID();
    EXPECT_GT(toFifth, 10008); // beyond the reserved range, not base + 2 * 5
    EXPECT_EQ(10006, toSecond);
    SerializedIdentifier identifier;
    ASSERT_TRUE(m_Manager->IdentifierOf(toFifth, identifier));
    EXPECT_EQ(5, identifier.pathID);
    ASSERT_TRUE(m_Manager->IdentifierOf(toSecond, identifier));
    EXPECT_EQ(2, identifier.pathID);
    // Both referenced objects were read as placeholders and integrated.
    FileTestAsset* fifth = dynamic_cast<FileTestAsset*>(Object::IDToPointer(toFifth));
    ASSERT_NE(nullptr, fifth);
    EXPECT_EQ(205, fifth->m_Value);
    // A later ID does not collide with any of them.
    int next = m_Manager->InstanceIDForLocalID("elsewhere", 1);
    EXPECT_GT(next, toFifth);
}

// Data kept from a read (script fields read before their instance exists)
// is read after the load forgot its objects' identities: the scope captured
// inside the read resolves its references to what the read gave.
StoredReferenceScope g_CapturedScope;

TEST_F(PersistentManagerTest, AScopeCapturedInAReadResolvesAsTheReadDidAfterTheLoad)
{
    FileTestAsset* assets[5];
    for (int i = 0; i < 5; ++i)
        assets[i] = Make<FileTestAsset>();
    assets[0]->m_Value = 1;
    assets[0]->m_Link = assets[4];
    const std::string path = Path("kept.assets");
    WriteAndForget(path, {assets[0], assets[1], assets[2], assets[3], assets[4]});

    for (bool preallocate : {true, false})
    {
        g_CapturedScope = StoredReferenceScope();
        FileTestAsset::ReadHook() = [](FileTestAsset& asset) {
            if (asset.m_Value == 1)
                g_CapturedScope = GetPersistentManagerServices().CaptureStoredReferenceScope();
        };
        const int64_t pathIDs[2] = {1, 3};
        dynamic_array<int> ids;
        ASSERT_TRUE(m_Manager->LoadFileObjects(path.c_str(), pathIDs, ids, 2, preallocate, nullptr));
        FileTestAsset::ReadHook() = nullptr;
        m_Manager->IntegrateQueuedObjects();
        FileTestAsset* first = dynamic_cast<FileTestAsset*>(Object::IDToPointer(ids[0]));
        ASSERT_NE(nullptr, first);
        ASSERT_GE(g_CapturedScope.fileIndex, 0) << preallocate;

        struct Case
        {
            LocalIdentifier local;
            int expected;
        };
        const Case cases[] = {
            {{0, 3}, ids[1]},                       // a loaded object of the file
            {{0, 1}, ids[0]},                       // the object itself
            {{0, 5}, first->m_Link.GetInstanceID()}, // beyond the loaded set: the ID the read registered
            {{0, 0}, 0},                            // null
            {{7, 1}, 0},                            // no such external
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, m_Manager->StoredReferenceToInstanceID(g_CapturedScope, c.local))
                << preallocate << " path " << c.local.pathID << " file " << c.local.localFileIndex;
        // Outside a read there is no file to resolve in.
        EXPECT_EQ(0, m_Manager->LocalToInstanceID(LocalIdentifier{0, 3}));
        EXPECT_EQ(-1, m_Manager->CaptureStoredReferenceScope().fileIndex);

        // Start over with a fresh manager for the second kind of load.
        TearDown();
        SetUp();
    }
}

TEST_F(PersistentManagerTest, WholeFileLoadingKeepsSixtyFourBitPathIDs)
{
    const std::string path = Path("wide.assets");
    const int64_t wide[3] = {1, (int64_t(1) << 32) + 1, (int64_t(1) << 40) + 7};
    SerializedFileWriter writer;
    for (int i = 0; i < 3; ++i)
    {
        FileTestAsset* asset = Make<FileTestAsset>();
        asset->m_Value = 300 + i;
        writer.AddObject(wide[i], *asset);
    }
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));

    const std::string copy = Path("wide-copy.assets");
    ASSERT_TRUE(writer.WriteToFile(copy.c_str()));
    for (bool preallocate : {true, false})
    {
        dynamic_array<int> ids;
        const std::string& name = preallocate ? path : copy;
        ASSERT_TRUE(m_Manager->LoadFileObjects(name.c_str(), nullptr, ids, -1, preallocate, nullptr));
        ASSERT_EQ(3u, ids.size());
        m_Manager->IntegrateQueuedObjects();
        for (int i = 0; i < 3; ++i)
        {
            // A preallocated load's objects belong to no file once read.
            SerializedIdentifier identifier;
            EXPECT_EQ(!preallocate, m_Manager->IdentifierOf(ids[i], identifier));
            if (!preallocate)
            {
                EXPECT_EQ(wide[i], identifier.pathID);
            }
            FileTestAsset* asset = dynamic_cast<FileTestAsset*>(Object::IDToPointer(ids[i]));
            ASSERT_NE(nullptr, asset);
            EXPECT_EQ(300 + i, asset->m_Value);
        }
        EXPECT_NE(ids[0], ids[1]);
        EXPECT_NE(ids[1], ids[2]);
    }
    // Loaded again: nothing is read twice, and the already loaded IDs read as 0.
    dynamic_array<int> again;
    ASSERT_TRUE(m_Manager->LoadFileObjects(copy.c_str(), nullptr, again, -1, false, nullptr));
    EXPECT_EQ(0u, m_Manager->GetQueuedObjectCount());
    EXPECT_EQ((std::vector<int>{0, 0, 0}), std::vector<int>(again.begin(), again.end()));
}

TEST_F(PersistentManagerTest, AWholeFileLoadThatCannotOpenItsFileFailsWithOneReason)
{
    // A header that claims format version 99.
    const std::string corrupt = Path("corrupt.assets");
    {
        FILE* file = fopen(corrupt.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        const uint8_t header[20] = {0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 99};
        ASSERT_EQ(sizeof(header), fwrite(header, 1, sizeof(header), file));
        fclose(file);
    }
    struct Case
    {
        std::string path;
        const char* reason;
    } cases[] = {
        {Path("missing.assets"), "cannot be loaded: the file does not exist."},
        {corrupt, "unsupported format version 99"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        for (bool preallocate : {false, true})
        {
            const int64_t pathIDs[1] = {1};
            dynamic_array<int> ids;
            LoadProgress progress;
            CapturedMessages messages;
            EXPECT_FALSE(m_Manager->LoadFileObjects(c.path.c_str(), preallocate ? pathIDs : nullptr, ids,
                                                    preallocate ? 1 : -1, preallocate, &progress));
            ASSERT_EQ(1u, messages.Count());
            EXPECT_TRUE(messages.Contains(c.reason)) << messages.All()[0];
            EXPECT_TRUE(messages.Contains(c.path.c_str())) << messages.All()[0];
            EXPECT_TRUE(ids.empty());
            EXPECT_EQ(0.0f, progress.total);
            EXPECT_EQ(0u, m_Manager->GetQueuedObjectCount());
            EXPECT_EQ(-1, m_Manager->GetRemapper().GetBlockFileIndex());
        }
    }
}

TEST_F(PersistentManagerTest, RoundTripResolvesReferencesWithinAndAcrossFiles)
{
    FileTestAsset* external = Make<FileTestAsset>();
    external->SetName("external");
    external->m_Value = 9;
    const std::string otherPath = Path("other.assets");
    Write(otherPath, {external});

    FileTestManager* manager = Make<FileTestManager>();
    FileTestAsset* a = Make<FileTestAsset>();
    FileTestAsset* b = Make<FileTestAsset>();
    manager->m_Gravity = 3.5f;
    manager->m_Asset = PPtr<Object>(a);
    a->SetName("a");
    a->m_Value = 1;
    a->m_Values.push_back(11);
    a->m_Ref = PPtr<Object>(b);
    b->SetName("b");
    b->m_Value = 2;
    b->m_Ref = PPtr<Object>(external);
    const std::string mainPath = Path("main.assets");
    Write(mainPath, {manager, a, b});
    Forget({external, manager, a, b});

    SerializedFile* file = m_Manager->GetFileByPath(mainPath.c_str());
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(1u, file->GetExternalCount());
    EXPECT_EQ(otherPath, std::string(file->GetExternal(0).pathName.c_str()));
    EXPECT_EQ(3, file->GetLastPathID());

    // Object by object: each dereference loads the next.
    {
        PPtr<FileTestAsset> first(m_Manager->InstanceIDForLocalID(mainPath.c_str(), 2));
        FileTestAsset* loadedA = first;
        ASSERT_NE(nullptr, loadedA);
        EXPECT_NE(a, loadedA);
        EXPECT_STREQ("a", loadedA->GetName());
        EXPECT_EQ(kAwakeIntegratedFromFile, loadedA->lastMode);
        EXPECT_TRUE(loadedA->IsPersistent());
        ASSERT_EQ(1u, loadedA->m_Values.size());
        FileTestAsset* loadedB = dynamic_cast<FileTestAsset*>(static_cast<Object*>(loadedA->m_Ref));
        ASSERT_NE(nullptr, loadedB);
        EXPECT_EQ(2, loadedB->m_Value);
        FileTestAsset* loadedExternal = dynamic_cast<FileTestAsset*>(static_cast<Object*>(loadedB->m_Ref));
        ASSERT_NE(nullptr, loadedExternal);
        EXPECT_STREQ("external", loadedExternal->GetName());
        SerializedIdentifier identifier;
        ASSERT_TRUE(m_Manager->IdentifierOf(loadedExternal->GetInstanceID(), identifier));
        EXPECT_EQ(m_Manager->PathToFileIndex(otherPath.c_str(), false), identifier.fileIndex);
        EXPECT_EQ(1, identifier.pathID);
    }

    // Whole file, in a second manager: managers awaken first.
    TearDown();
    SetUp();
    dynamic_array<int> ids;
    ASSERT_TRUE(m_Manager->LoadFileObjects(mainPath.c_str(), nullptr, ids, -1, false, nullptr));
    ASSERT_EQ(3u, ids.size());
    EXPECT_EQ(3u, m_Manager->GetQueuedObjectCount());
    AwakeLog().clear();
    m_Manager->IntegrateQueuedObjects();
    ASSERT_EQ(3u, AwakeLog().size());
    EXPECT_EQ(ids[0], AwakeLog()[0]); // the manager
    FileTestManager* loadedManager = dynamic_cast<FileTestManager*>(Object::IDToPointer(ids[0]));
    ASSERT_NE(nullptr, loadedManager);
    EXPECT_FLOAT_EQ(3.5f, loadedManager->m_Gravity);
    EXPECT_EQ(ids[1], loadedManager->m_Asset.GetInstanceID());
    EXPECT_EQ(loadedManager, m_Manager->ReadFileObject(mainPath.c_str(), 1));
}

TEST_F(PersistentManagerTest, ReadFileObjectLoadsAndAwakesAManager)
{
    FileTestManager* manager = Make<FileTestManager>();
    manager->m_Gravity = 1.25f;
    const std::string path = Path("mainData");
    WriteAndForget(path, {manager});
    dynamic_array<int64_t> pathIDs;
    dynamic_array<int> classIDs;
    GetPersistentManagerServices().ListFileObjects(path.c_str(), pathIDs, classIDs);
    ASSERT_EQ(1u, pathIDs.size());
    EXPECT_EQ(ClassID_PhysicsManager, classIDs[0]);
    Object* loaded = GetPersistentManagerServices().ReadFileObject(path.c_str(), pathIDs[0]);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(loaded, Object::IDToPointer(loaded->GetInstanceID()));
    EXPECT_EQ(kAwakeIntegratedFromFile, static_cast<FileTestManager*>(loaded)->lastMode);
    EXPECT_FLOAT_EQ(1.25f, static_cast<FileTestManager*>(loaded)->m_Gravity);
    EXPECT_EQ(nullptr, GetPersistentManagerServices().ReadFileObject(path.c_str(), 2));
    EXPECT_EQ(nullptr, GetPersistentManagerServices().ReadFileObject(Path("missing").c_str(), 1));
}

TEST_F(PersistentManagerTest, AnObjectKeepsItsIDAcrossUnloadAndReopen)
{
    const std::string path = Path("keep.assets");
    WriteNumberedAssets(path, 5);
    const int id = m_Manager->InstanceIDForLocalID(path.c_str(), 5);
    Object* first = LoadObjectByInstanceID(id);
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(m_Manager->IsFileLoaded(path.c_str()));
    m_Manager->UnloadFile(path.c_str(), false);
    EXPECT_FALSE(m_Manager->IsFileLoaded(path.c_str()));
    EXPECT_EQ(id, m_Manager->InstanceIDForLocalID(path.c_str(), 5));
    DeleteObject(first);
    Object* again = LoadObjectByInstanceID(id);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(105, static_cast<FileTestAsset*>(again)->m_Value);
    EXPECT_TRUE(m_Manager->IsFileLoaded(path.c_str()));
}

TEST_F(PersistentManagerTest, AFailedWriteLeavesEveryMappingAsItWas)
{
    const std::string stored = Path("stored.assets");
    WriteNumberedAssets(stored, 2);
    const int storedID = m_Manager->InstanceIDForLocalID(stored.c_str(), 1);
    Object* asset = LoadObjectByInstanceID(storedID);
    ASSERT_NE(nullptr, asset);
    FileTestAsset* fresh = Make<FileTestAsset>();

    // A folder where the file should go: the write fails.
    const std::string blocked = Path("blocked");
    ASSERT_EQ(0, mkdir(blocked.c_str(), 0755));
    std::vector<Object*> objects = {fresh, asset};
    CapturedMessages messages;
    EXPECT_FALSE(m_Manager->WriteFile(blocked.c_str(), objects.data(), objects.size(), SerializedFileWriterOptions()));

    // The run-time object is still unstored; the stored one still names its own file.
    SerializedIdentifier identifier;
    EXPECT_FALSE(m_Manager->IdentifierOf(fresh->GetInstanceID(), identifier));
    EXPECT_FALSE(fresh->IsPersistent());
    ASSERT_TRUE(m_Manager->IdentifierOf(storedID, identifier));
    EXPECT_EQ(m_Manager->PathToFileIndex(stored.c_str(), false), identifier.fileIndex);
    EXPECT_EQ(1, identifier.pathID);
    EXPECT_NE(storedID, m_Manager->InstanceIDForLocalID(blocked.c_str(), 2));
    rmdir(blocked.c_str());
}

TEST_F(PersistentManagerTest, DestroyedObjectsAreNotLoadedAgainWhileTheListIsKept)
{
    const std::string path = Path("destroyed.assets");
    WriteNumberedAssets(path, 2);
    const int id = m_Manager->InstanceIDForLocalID(path.c_str(), 2);
    EXPECT_TRUE(m_Manager->CanLoadObject(id));
    Object* object = LoadObjectByInstanceID(id);
    ASSERT_NE(nullptr, object);
    DestroySingleObject(object);
    const int newID = m_Manager->InstanceIDForLocalID(path.c_str(), 2);
    EXPECT_NE(id, newID);
    EXPECT_FALSE(m_Manager->CanLoadObject(newID));
    EXPECT_EQ(nullptr, LoadObjectByInstanceID(newID));
    dynamic_array<int64_t> live;
    m_Manager->ListLiveLocalIDs(path.c_str(), live);
    ASSERT_EQ(1u, live.size());

    CapturedConsole console;
    m_Manager->UnloadUnusedFiles(); // kept: it has destroyed objects
    EXPECT_TRUE(console.Contains("Unloading 0 Unused Serialized files (Serialized files now loaded: 1)"));
    m_Manager->UnloadFile(path.c_str(), true);
    EXPECT_NE(nullptr, LoadObjectByInstanceID(newID));
}

// A damaged file's batch can lose the very object asked for: the links check
// refuses and destroys it while the batch wakes. The caller gets none, not
// the pointer it had before the batch woke.
void RefuseAssetsOfValue102(const char*, LoadedObjectQueue& queue, bool mayRefuse)
{
    if (!mayRefuse)
        return;
    std::vector<Object*> refused;
    for (int bucket = 0; bucket < LoadedObjectQueue::kBucketCount; ++bucket)
        for (const LoadedObjectQueue::Record& record : queue.GetBucket(bucket))
            if (FileTestAsset* asset = dynamic_cast<FileTestAsset*>(record.object))
                if (asset->m_Value == 102)
                    refused.push_back(asset);
    queue.Remove(refused.data(), refused.size());
    for (Object* object : refused)
        DestroySingleObject(object);
}

TEST_F(PersistentManagerTest, AnObjectRefusedWhileItsBatchWakesIsNotReturned)
{
    const std::string path = Path("refused.assets");
    WriteNumberedAssets(path, 2);
    const int kept = m_Manager->InstanceIDForLocalID(path.c_str(), 1);
    const int refused = m_Manager->InstanceIDForLocalID(path.c_str(), 2);
    Object* loadedRefused = nullptr;
    Object* loadedKept = nullptr;
    {
        ScopedHookOverride<LoadedLinksCheck> check(GetLoadedLinksCheckHook(), &RefuseAssetsOfValue102);
        loadedRefused = LoadObjectByInstanceID(refused);
        loadedKept = LoadObjectByInstanceID(kept);
    }
    EXPECT_EQ(nullptr, loadedRefused);
    EXPECT_EQ(nullptr, Object::IDToPointer(refused));
    ASSERT_NE(nullptr, loadedKept);
    EXPECT_EQ(101, static_cast<FileTestAsset*>(loadedKept)->m_Value);
}

TEST_F(PersistentManagerTest, PlaceholdersAreReadBeforeTheQueueIsIntegrated)
{
    FileTestAsset* a = Make<FileTestAsset>();
    FileTestAsset* b = Make<FileTestAsset>();
    b->m_Value = 77;
    a->m_Link = b;
    const std::string path = Path("placeholder.assets");
    WriteAndForget(path, {a, b});
    const int idA = m_Manager->InstanceIDForLocalID(path.c_str(), 1);
    const int idB = m_Manager->InstanceIDForLocalID(path.c_str(), 2);

    LoadProgress progress;
    float reported = 0;
    progress.target = &reported;
    progress.total = 2;
    const int list[2] = {idA, idA};
    m_Manager->LoadObjectList(list, 2, &progress);
    EXPECT_FLOAT_EQ(1.0f, reported); // every listed ID advances the progress
    EXPECT_EQ(nullptr, Object::IDToPointer(idA)); // read, not yet integrated
    Object* readyB = m_Manager->FindReadyInQueue(idB);
    ASSERT_NE(nullptr, readyB);
    EXPECT_TRUE(static_cast<FileTestAsset*>(readyB)->readOnLoadingThread);
    EXPECT_EQ(readyB, Object::IDToPointerThreadSafe(idB, true));

    // Dereferencing a completed entry integrates just that object.
    Object* a2 = LoadObjectByInstanceID(idA);
    ASSERT_NE(nullptr, a2);
    EXPECT_EQ(a2, Object::IDToPointer(idA));
    EXPECT_EQ(1u, m_Manager->GetQueuedObjectCount());
    m_Manager->IntegrateQueuedObjects();
    EXPECT_EQ(readyB, Object::IDToPointer(idB));

    // Already loaded: nothing read, progress still advances.
    LoadProgress again;
    again.total = 1;
    m_Manager->LoadObjectList(&idA, 1, &again);
    EXPECT_FLOAT_EQ(1.0f, again.done);
    EXPECT_EQ(0u, m_Manager->GetQueuedObjectCount());
}

TEST_F(PersistentManagerTest, DereferencingWhileReadingIsRefused)
{
    FileTestAsset* a = Make<FileTestAsset>();
    FileTestAsset* b = Make<FileTestAsset>();
    a->m_Ref = PPtr<Object>(b);
    const std::string path = Path("recursive.assets");
    WriteAndForget(path, {a, b});
    FileTestAsset::ReadHook() = [](FileTestAsset& asset) {
        if (asset.m_Ref.GetInstanceID() != 0)
        {
            EXPECT_EQ(nullptr, GetPersistentManagerServices().LoadObjectOnDemand(asset.m_Ref.GetInstanceID()));
        }
    };
    CapturedMessages messages;
    Object* loaded = LoadObjectByInstanceID(m_Manager->InstanceIDForLocalID(path.c_str(), 1));
    FileTestAsset::ReadHook() = nullptr;
    ASSERT_NE(nullptr, loaded);
    EXPECT_TRUE(messages.Contains("Recursive Serialization is not supported. You can't dereference a PPtr while "
                                  "loading. (Constructors of C# classes may not load objects either eg. "
                                  "EditorGUIUtility.TextContent should be moved to OnEnable. See stacktrace.)"));
    // The read in progress went on; its reference loads once it is over.
    EXPECT_NE(nullptr, LoadObjectByInstanceID(static_cast<FileTestAsset*>(loaded)->m_Ref.GetInstanceID()));
}

TEST_F(PersistentManagerTest, RedirectsAndTheBuiltinResourcesFile)
{
    SerializedFileWriterOptions options;
    options.engineVersion = "not checked";
    SerializedFileWriter writer(options);
    FileTestAsset* asset = Make<FileTestAsset>();
    asset->m_Value = 5;
    writer.AddObject(1, *asset);
    const std::string real = Path("builtin.bin");
    ASSERT_TRUE(writer.WriteToFile(real.c_str()));

    m_Manager->SetPathRedirect("Library/Orvix Default Resources", real.c_str());
    m_Manager->SetPathRedirect("library/orvix default resources", Path("other").c_str()); // kept the first
    const int id = m_Manager->InstanceIDForLocalID("LIBRARY/orvix default resources", 1);
    Object* loaded = LoadObjectByInstanceID(id);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(0x3F, loaded->GetHideFlags());

    // The same file under another name is version-checked.
    m_Manager->SetPathRedirect("renamed", real.c_str());
    CapturedMessages messages;
    EXPECT_EQ(nullptr, LoadObjectByInstanceID(m_Manager->InstanceIDForLocalID("renamed", 1)));
    EXPECT_TRUE(messages.Contains("Actual version: not checked."));
    m_Manager->SetPathRedirect("renamed", "");
    EXPECT_EQ(nullptr, m_Manager->GetFileByPath("renamed"));
}

TEST_F(PersistentManagerTest, AttachingAStreamTwiceKeepsTheFirst)
{
    const std::string path = Path("stream.bin");
    WriteNumberedAssets(path, 1);
    EXPECT_TRUE(m_Manager->AttachStreamFile("archive:/bundle/CAB-1", path.c_str(), 0, 0, -1));
    EXPECT_TRUE(m_Manager->IsFileKeptLoaded("archive:/bundle/CAB-1"));
    CapturedMessages messages;
    EXPECT_FALSE(m_Manager->AttachStreamFile("archive:/bundle/CAB-1", path.c_str(), 0, 0, -1));
    EXPECT_TRUE(messages.Contains("Tryng to load a stream which is already loaded."));
    CapturedConsole console;
    m_Manager->UnloadUnusedFiles();
    EXPECT_TRUE(m_Manager->IsFileLoaded("archive:/bundle/CAB-1"));
    m_Manager->UnloadFile("archive:/bundle/CAB-1", false);
    EXPECT_FALSE(m_Manager->IsFileKeptLoaded("archive:/bundle/CAB-1"));
}

TEST_F(PersistentManagerTest, ReloadRestoresAnObjectsStoredData)
{
    const std::string path = Path("reload.assets");
    WriteNumberedAssets(path, 1);
    FileTestAsset* asset = static_cast<FileTestAsset*>(LoadObjectByInstanceID(m_Manager->InstanceIDForLocalID(path.c_str(), 1)));
    ASSERT_NE(nullptr, asset);
    asset->m_Value = -1;
    EXPECT_TRUE(m_Manager->ReloadObjectFromDisk(*asset));
    EXPECT_EQ(101, asset->m_Value);
    FileTestAsset* runtime = Make<FileTestAsset>();
    CapturedMessages messages;
    EXPECT_FALSE(m_Manager->ReloadObjectFromDisk(*runtime));
    EXPECT_TRUE(messages.Contains("Trying to reload asset from disk that is not stored on disk"));
}

TEST_F(PersistentManagerTest, TheMainThreadIntegratesWhatTheLoadingThreadRead)
{
    const std::string path = Path("threaded.assets");
    WriteNumberedAssets(path, 3);
    dynamic_array<int> ids;
    bool loaded = false;
    std::thread loader([&] {
        m_Manager->Lock();
        loaded = m_Manager->LoadFileObjects(path.c_str(), nullptr, ids, -1, false, nullptr);
        m_Manager->Unlock();
    });
    loader.join();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(3u, ids.size());
    for (int id : ids)
    {
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
        ASSERT_TRUE(m_Manager->GetIntegrationMutex().TryLock());
        Object* object = m_Manager->IntegrateLoadedObject(id); // releases the lock
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(object, Object::IDToPointer(id));
        EXPECT_EQ(kAwakeIntegratedFromFile, static_cast<FileTestAsset*>(object)->lastMode);
    }
    // Not queued: null, and the lock is released as well.
    m_Manager->GetIntegrationMutex().Lock();
    EXPECT_EQ(nullptr, m_Manager->IntegrateLoadedObject(ids[0]));
    bool free = false;
    std::thread other([&] {
        free = m_Manager->GetIntegrationMutex().TryLock();
        if (free)
            m_Manager->GetIntegrationMutex().Unlock();
    });
    other.join();
    EXPECT_TRUE(free);
}
} // namespace persistent_manager_tests
