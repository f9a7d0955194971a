/*
 * Checks the collection on assets read from serialized files, and the reference walk that carries
 * objects over a level load. The file tests write textures to a temporary folder, drop the
 * in-memory copies and load them back by instance ID, so an unloaded asset can be told from a lost
 * one. The level tests build a small graph around one kept object and compare the IDs the walk
 * lists, or the load spares, with a set worked out by hand. Both fixtures extend the shared one,
 * whose SetUp must run first and whose TearDown deletes the tracked objects.
 */
#include <algorithm>
#include <set>
#include <unistd.h>

#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Runtime/Loading/LevelLoadServices.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/UnloadUnusedAssetsOperation.h"
#include "Runtime/Scene/Player/LevelHandOver.h"
#include "Runtime/Scene/Player/PlayerStartup.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Scene/UnusedAssets/UnusedAssetsTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace files_and_levels_tests
{
using namespace UnusedAssetsTest;

namespace
{
// A fresh persistent manager and a folder of data files per test.
class FileAssetsTest : public UnusedAssetsFixture
{
protected:
    void SetUp() override
    {
        UnusedAssetsFixture::SetUp();
        // Without the player's level hand-overs (the Scene module's) unless a test puts them in.
        m_PlayerLevelServices = GetLevelLoadServicesSlot().GetInstalled();
        UninstallService(GetLevelLoadServicesSlot());
        // A manager left by an earlier test would bring its own files and ID mappings, so each
        // test starts with a new one.
        if (GetPersistentManagerPtr() != nullptr)
            DestroyPersistentManager();
        CreatePersistentManager();
        m_Directory = MakeTestTempFolder("orvix_unusedassets_");
        ASSERT_FALSE(m_Directory.empty());
    }

    void TearDown() override
    {
        // Takes out whatever the test installed before the services saved in SetUp go back, so
        // later suites find the slot as it was.
        UninstallService(GetLevelLoadServicesSlot());
        if (m_PlayerLevelServices != nullptr)
            GetLevelLoadServicesSlot().Install(m_PlayerLevelServices);
        DestroyPreloadManager();
        DestroyPersistentManager();
        // Objects read from files must not meet another test's manager.
        dynamic_array<Object*> all(kMemTempAlloc);
        Object::FindAllDerivedObjectPointers(ClassID_Object, &all, false);
        for (Object* object : all)
        {
            // Objects with an ID of zero or below are left alone here; the tracked ones among them
            // go in the base TearDown.
            if (object->GetInstanceID() > 0)
                DeleteObject(object);
        }
        EXPECT_EQ("", RemoveTestFolder(m_Directory)) << "could not remove " << m_Directory;
        // Runs last. Tracked IDs whose objects are already gone resolve to null there and are
        // skipped.
        UnusedAssetsFixture::TearDown();
    }

    // A file of textures (path IDs 1, 2, ...) that only the file holds.
    std::string WriteTextures(const char* name, int count)
    {
        const std::string path = m_Directory + "/" + name;
        std::vector<Object*> objects;
        // Objects are written in array order: with a count of 2 the first gets path ID 1 and the
        // second path ID 2. They are not tracked, so this method has to delete them itself.
        for (int i = 0; i < count; ++i)
            objects.push_back(Object::CreateByClassID(ClassID_Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        PersistentManager& manager = GetPersistentManager();
        EXPECT_TRUE(manager.WriteFile(path.c_str(), objects.data(), objects.size(), SerializedFileWriterOptions()));
        for (Object* object : objects)
        {
            // Detached while the object can still give its ID. With the copies deleted, a later
            // load has to read from the file.
            manager.DetachObject(object->GetInstanceID(), false);
            DeleteObject(object);
        }
        return path;
    }

    static int StoredID(const std::string& path, int64_t pathID)
    {
        return GetPersistentManager().InstanceIDForLocalID(path.c_str(), pathID);
    }

    std::string m_Directory;
    LevelLoadServices* m_PlayerLevelServices = nullptr;
};

TEST_F(FileAssetsTest, AnUnloadedFileAssetIsReadAgainOnItsNextUse)
{
    const std::string path = WriteTextures("sharedassets1.assets", 2);
    const int usedID = StoredID(path, 1);
    const int unusedID = StoredID(path, 2);
    // Both textures are loaded, but only this one gets a user, so exactly one is left for the
    // collection to unload.
    Object* used = LoadObjectByInstanceID(usedID);
    ASSERT_NE(nullptr, used);
    ASSERT_NE(nullptr, LoadObjectByInstanceID(unusedID));
    ASSERT_TRUE(used->IsPersistent());
    TestComponent* user = AddComponent(*MakeGameObject("user"));
    user->references.Add(used);

    {
        CapturedConsole quiet;
        EXPECT_EQ(1, CollectUnusedAssets(1));
    }
    EXPECT_FALSE(IsAlive(unusedID));
    ASSERT_TRUE(IsAlive(usedID));
    EXPECT_TRUE(used->IsPersistent());

    // Not recorded as destroyed: the file is not pinned and the asset loads again.
    PersistentManager& manager = GetPersistentManager();
    EXPECT_TRUE(manager.CanLoadObject(unusedID));
    {
        CapturedConsole quiet;
        manager.UnloadUnusedFiles();
    }
    // With the file closed, the load below has to open it again, and getting the same ID back
    // shows that the mapping outlasts both the object and the open file.
    EXPECT_FALSE(manager.IsFileLoaded(path.c_str()));
    Object* again = LoadObjectByInstanceID(unusedID);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(unusedID, again->GetInstanceID());
    EXPECT_EQ(ClassID_Texture2D, again->GetClassID());
    EXPECT_TRUE(again->IsPersistent());
}

TEST_F(FileAssetsTest, TheLevelLoadersUnloadOperationRunsTheCollection)
{
    const std::string path = WriteTextures("sharedassets2.assets", 1);
    const int textureID = StoredID(path, 1);
    ASSERT_NE(nullptr, LoadObjectByInstanceID(textureID));
    // Saved now: the collection frees the asset.
    const int runtimeAssetID = MakeAsset()->GetInstanceID();
    // SetUp emptied this slot. The operation reaches the collection through the player's services,
    // so they must be in place before the queue is drained.
    GetLevelLoadServicesSlot().Install(&GetPlayerLevelLoadServices());
    CreatePreloadManager();

    CapturedConsole console;
    UnloadUnusedAssetsOperation* operation = UnloadUnusedAssetsOperation::Create(1);
    EXPECT_TRUE(GetPreloadManager().DrainAll());
    EXPECT_TRUE(operation->IsDone());
    // The test holds its own reference to the operation, so it reads IsDone before giving that up.
    operation->Release();

    EXPECT_FALSE(IsAlive(textureID));
    EXPECT_FALSE(IsAlive(runtimeAssetID));
    EXPECT_TRUE(console.Contains("Unloading 1 Unused Serialized files"));
    // The two are the texture from the file and the runtime asset; nothing refers to either.
    EXPECT_TRUE(console.Contains("\nUnloading 2 unused Assets to reduce memory usage."));
    EXPECT_NE(nullptr, LoadObjectByInstanceID(textureID));
}

// --- Objects kept across level loads ------------------------------------------------

class KeptObjectsTest : public UnusedAssetsFixture
{
protected:
    void SetUp() override
    {
        UnusedAssetsFixture::SetUp();
        root = MakeGameObject("root");
        kept = MakeGameObject("kept", root->GetTransformComponent());
        sibling = MakeGameObject("sibling", root->GetTransformComponent());
        other = MakeGameObject("other");
        otherComponent = AddComponent(*other);
        unrelated = MakeGameObject("unrelated");
        script = AddScript(kept);
        asset = MakeAsset();
        assetOfAsset = MakeAsset();
        asset->references.Add(assetOfAsset);
        script->references.Add(asset);
        // Names a component rather than its game object: the walk has to go from the component to
        // `other` and on to the rest of its components.
        script->references.Add(otherComponent);
        script->references.ids.push_back(424242); // nothing loaded under it
    }

    // Everything the kept game object uses: its whole hierarchy (through
    // its parent), the other game object its script names, and the assets.
    std::set<int> Reachable() const
    {
        // `unrelated` and the ID 424242 are left out on purpose, so a walk that lists either fails
        // the comparison.
        std::set<int> ids;
        for (GameObject* go : {root, kept, sibling, other})
        {
            ids.insert(go->GetInstanceID());
            for (size_t i = 0; i < go->GetComponentCount(); ++i)
                ids.insert(go->GetComponentAtIndex(i).GetInstanceID());
        }
        ids.insert(asset->GetInstanceID());
        ids.insert(assetOfAsset->GetInstanceID());
        return ids;
    }

    GameObject* root = nullptr;
    GameObject* kept = nullptr;
    GameObject* sibling = nullptr;
    GameObject* other = nullptr;
    TestComponent* otherComponent = nullptr;
    GameObject* unrelated = nullptr;
    TestScript* script = nullptr;
    TestAsset* asset = nullptr;
    TestAsset* assetOfAsset = nullptr;
};

TEST_F(KeptObjectsTest, TheWalkListsTheObjectFirstAndEverythingItReachesOnce)
{
    dynamic_array<int> out(kMemTempAlloc);
    out.push_back(7); // appended to, never cleared
    CollectObjectAndAllReferences(*kept, out);

    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(7, out[0]);
    EXPECT_EQ(kept->GetInstanceID(), out[1]);
    const std::set<int> listed(out.begin() + 1, out.end());
    // A set drops duplicates, so equal sizes prove that no ID was listed twice. The first element,
    // the 7 put in beforehand, is not counted.
    EXPECT_EQ(out.size() - 1, listed.size()) << "listed twice";
    EXPECT_EQ(Reachable(), listed);
}

TEST_F(KeptObjectsTest, ALevelLoadKeepsEverythingAKeptObjectUses)
{
    // Both the set and unrelatedID are taken before the load, which deletes `unrelated`.
    const std::set<int> reachable = Reachable();
    const int unrelatedID = unrelated->GetInstanceID();
    // Only `kept`, a child, is registered. Its parent, sibling, the other game object and the
    // assets survive only if the load follows its references.
    AddDontDestroyOnLoad(kept);
    {
        CapturedConsole quiet;
        PlayerLevelWasLoaded(1, "Next", nullptr);
    }
    GetLoadedLevelInfo().Reset(0);

    EXPECT_FALSE(IsAlive(unrelatedID));
    for (int id : reachable)
    {
        Object* object = Object::IDToPointer(id);
        ASSERT_NE(nullptr, object) << id;
        // Whatever protects the objects during the load must leave no hide flag behind, or they
        // could never be unloaded later.
        EXPECT_EQ(0, object->GetHideFlags()) << id;
    }
    // The kept object stays under its parent instead of being moved out to the top level.
    EXPECT_EQ(root->GetTransformComponent(), kept->GetTransformComponent()->GetParent());
}
}
} // namespace files_and_levels_tests
