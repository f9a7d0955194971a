/*
 * Checks how NavMeshSettings turns its data reference into surfaces of the global navigation
 * manager, hands them back on clean-up, and is written and read, including from an older layout.
 * Surfaces are recorded by level name, so the tests compare the manager's count with the settings
 * object's own record. OnCreatedOrLoaded acts only while a single settings object exists; tests
 * that depend on it skip when others are alive. The fixture empties the shared manager before and
 * after each test.
 */
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/Navigation/NavMeshTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace nav_mesh_settings_tests
{
using namespace SceneTransferTest;
using NavMeshTest::MakeGridTile;

// Settings as an older scene stored them: version 1 with a reference to the old mesh asset.
struct OldSettings
{
    PPtr<NavMeshData> data;
    PPtr<NavMeshObsolete> mesh;
    static const char* GetTypeString() { return "NavMeshSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Both the type tree and the bytes of the old scene are generated from this method, so the
        // names and their order define the layout that the reader has to cope with.
        transfer.Transfer(data, "m_NavMeshData");
        transfer.Transfer(mesh, "m_NavMesh");
    }
};

class NavMeshSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesRegistered();
        ownManager = GetNavMeshManager() == nullptr;
        if (ownManager)
            CreateNavMeshManager();
        manager = GetNavMeshManager();
        ASSERT_NE(nullptr, manager);
        manager->Cleanup();
        // Settings objects may already exist in the process, so instance counts are compared with
        // this base. TearDown expects to be back at it, which reveals a leaked object.
        baseCount = NavMeshSettings::InstanceCount();
    }
    void TearDown() override
    {
        // Settings first: their clean-up gives the surfaces back.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            DestroySingleObject(*it);
        EXPECT_EQ(baseCount, NavMeshSettings::InstanceCount());
        // TearDown also runs when the assertion in SetUp failed, and then the pointer is null.
        if (manager != nullptr)
            manager->Cleanup();
        if (ownManager)
            DestroyNavMeshManager();
    }
    NavMeshData* MakeData(int tileX, float tileSize = 8.0f)
    {
        NavMeshData* data = ObjectCast<NavMeshData>(
            Object::CreateByClassID(ClassID_NavMeshData, 0, kMemBaseObject, kCreateObjectDefault));
        made.insert(made.begin(), data); // destroyed after the settings
        // The tile size is part of the bake settings, so passing another one gives an asset that
        // cannot be loaded beside the default ones.
        data->SetNavMeshParams(NavMeshTest::DefaultParams(tileSize));
        const NavMeshTest::TileBlob blob = MakeGridTile(tileX, 0, tileSize, 2);
        NavMeshTileData tile;
        tile.m_MeshData.assign(blob.data(), blob.data() + blob.size());
        data->GetNavMeshTiles().push_back(tile);
        return data;
    }
    NavMeshSettings* MakeSettings(NavMeshData* data)
    {
        NavMeshSettings* settings = ObjectCast<NavMeshSettings>(
            Object::CreateByClassID(ClassID_NavMeshSettings, 0, kMemBaseObject, kCreateObjectDefault));
        made.push_back(settings);
        settings->SetNavMeshData(PPtr<NavMeshData>(data));
        return settings;
    }
    NavMeshManager* manager = nullptr;
    bool ownManager = false;
    int baseCount = 0;
    std::vector<Object*> made;
};

TEST_F(NavMeshSettingsTest, SceneDataBecomesASurfaceAndLeavesWithTheScene)
{
    NavMeshSettings* scene = MakeSettings(MakeData(0));
    ASSERT_EQ(baseCount + 1, NavMeshSettings::InstanceCount());
    EXPECT_TRUE(scene->HasNavMeshData());
    if (NavMeshSettings::InstanceCount() != 1)
        GTEST_SKIP() << "other settings objects exist in this process";
    scene->OnCreatedOrLoaded(kAwakeLoadedFromFile);
    EXPECT_EQ(1, manager->GetSurfaceCount());
    EXPECT_EQ(1u, scene->GetLoadedSurfaces().size());
    scene->OnCreatedOrLoaded(kAwakeLoadedFromFile); // the same level name: not loaded twice
    EXPECT_EQ(1, manager->GetSurfaceCount());
    // The clean-up removes the surfaces and also clears the object's own data reference.
    scene->MainThreadCleanup();
    EXPECT_EQ(0, manager->GetSurfaceCount());
    EXPECT_EQ(nullptr, manager->GetNavMesh());
    EXPECT_FALSE(scene->HasNavMeshData());
}

TEST_F(NavMeshSettingsTest, AdditiveLevelsAddOneSurfaceEachAndGoWithTheScene)
{
    NavMeshSettings* scene = MakeSettings(MakeData(0));
    // Loads under an explicit name, which works however many settings objects exist.
    // OnCreatedOrLoaded could not serve here, since several of them live side by side in this
    // test.
    scene->LoadNavMeshData("A", scene->GetNavMeshData());
    NavMeshSettings* levelC = MakeSettings(MakeData(1));
    // While two exist, the additive level's own arrival does nothing.
    levelC->OnCreatedOrLoaded(kAwakeLoadedFromFile);
    EXPECT_EQ(1, manager->GetSurfaceCount());
    // Copied before the merge, because AddLevelData clears the reference in the object it takes
    // the data from.
    PPtr<NavMeshData> cData = levelC->GetNavMeshData();
    scene->AddLevelData("C", *levelC);
    EXPECT_EQ(2, manager->GetSurfaceCount());
    EXPECT_FALSE(levelC->HasNavMeshData());
    // C again: nothing new.
    NavMeshSettings* again = MakeSettings(cData);
    scene->AddLevelData("C", *again);
    EXPECT_EQ(2, manager->GetSurfaceCount());
    // A level baked with another tile size is refused and not recorded.
    NavMeshSettings* odd = MakeSettings(MakeData(3, 4.0f));
    {
        CapturedConsole console;
        scene->AddLevelData("D", *odd);
        EXPECT_TRUE(console.Contains("NavMeshes must be baked using identical bake settings."));
    }
    EXPECT_EQ(2u, scene->GetLoadedSurfaces().size());
    EXPECT_EQ(0u, scene->GetLoadedSurfaces().count("D"));
    // Unloading the scene removes A's and C's surfaces.
    scene->MainThreadCleanup();
    EXPECT_EQ(0, manager->GetSurfaceCount());
}

TEST_F(NavMeshSettingsTest, SceneWithoutDataUnloadsEverything)
{
    NavMeshData* data = MakeData(0);
    // Loaded directly into the manager, so no settings object has this surface on record. The
    // arrival of a scene without data must remove it all the same.
    ASSERT_NE(0, manager->LoadData(*data));
    NavMeshSettings* empty = MakeSettings(nullptr);
    EXPECT_FALSE(empty->HasNavMeshData());
    if (NavMeshSettings::InstanceCount() != 1)
        GTEST_SKIP() << "other settings objects exist in this process";
    empty->OnCreatedOrLoaded(kAwakeLoadedFromFile);
    EXPECT_EQ(0, manager->GetSurfaceCount());
}

TEST_F(NavMeshSettingsTest, LoadedDataIsListedOnlyWhenAsked)
{
    NavMeshData* data = MakeData(0);
    NavMeshSettings* scene = MakeSettings(data);
    scene->LoadNavMeshData("A", scene->GetNavMeshData());
    dynamic_array<uint8_t> plain, listed;
    ASSERT_TRUE(WriteObjectToVector(*scene, plain, 0));
    // The flag 0x2000000 makes the write append the references of the loaded surfaces; without it
    // they are left out.
    ASSERT_TRUE(WriteObjectToVector(*scene, listed, 0x2000000));
    EXPECT_EQ(plain.size() + 12, listed.size()); // one more reference: int file ID, 64-bit path ID
    // The extra reference begins where the plain output ends, so its first integer is read at
    // offset plain.size().
    EXPECT_EQ(data->GetInstanceID(), IntAt(listed, plain.size()));
    // Reading takes the listed references and keeps only the scene's own.
    NavMeshSettings* copy = MakeSettings(nullptr);
    // The same flag is passed as for writing, so the reader expects the appended reference.
    // Reading does not load anything, hence the empty record.
    ASSERT_TRUE(ReadObjectFromVector(*copy, listed, 0x2000000));
    EXPECT_EQ(data->GetInstanceID(), copy->GetNavMeshData().GetInstanceID());
    EXPECT_TRUE(copy->GetLoadedSurfaces().empty());
}

TEST_F(NavMeshSettingsTest, RoundTripsUnderEveryTransferKind)
{
    NavMeshData* data = MakeData(0);
    size_t count = 0;
    const RoundTripCase* cases = AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Each case gets a fresh pair, so a value left by one transfer kind cannot make the next
        // one pass.
        NavMeshSettings* source = MakeSettings(data);
        NavMeshSettings* destination = MakeSettings(nullptr);
        CopyThrough(*source, *destination, cases[i]);
        EXPECT_EQ(data->GetInstanceID(), destination->GetNavMeshData().GetInstanceID()) << cases[i].label;
    }
}

TEST_F(NavMeshSettingsTest, OldSceneWithAnObsoleteMeshAsksForARebake)
{
    NavMeshObsolete* obsolete = ObjectCast<NavMeshObsolete>(
        Object::CreateByClassID(ClassID_NavMeshObsolete, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, obsolete);
    // Put at the front, so it is destroyed after the settings objects.
    made.insert(made.begin(), obsolete);
    // The second pass writes the same layout with a null mesh reference. The message must depend
    // on an old mesh being referenced, not on the field being present.
    for (bool withMesh : {true, false})
    {
        OldSettings old;
        if (withMesh)
            old.mesh = PPtr<NavMeshObsolete>(obsolete);
        TypeTree tree;
        GenerateValueTree(old, tree);
        const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
        NavMeshSettings* settings = MakeSettings(nullptr);
        // Created after the old data has been written, so only messages from the read are counted.
        CapturedConsole console;
        ReadObjectGuided(*settings, tree, bytes, 0);
        EXPECT_EQ(withMesh ? 1 : 0, console.Count("NavMesh asset format has changed. Please rebake the NavMesh data."));
        // The old mesh is not converted: the settings end up without data in both passes.
        EXPECT_FALSE(settings->HasNavMeshData());
    }
}
}
