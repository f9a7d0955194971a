/*
 * Drives the terrain component through its public calls and checks what it reports, along with the
 * two parties it registers with: the terrain manager, which lists enabled terrains, and the
 * terrain data, which passes changes on to its users. The fixture makes the data and starts the
 * terrain module, and its helper creates terrains that share this data. Most tests compare getters
 * directly; others replace the physics module, run the settings through each kind of transfer, or
 * set up reflection probes. Anything a test creates goes on the fixture's object list, which the
 * tear-down empties before the module and the data go away.
 */
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbe.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbeManager.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainMaterialSet.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"
#include "Tests/Terrain/TerrainDataFixture.h"

namespace terrain_component_tests
{
using namespace SceneTransferTest;

class TerrainComponentTest : public TerrainDataFixture
{
protected:
    void SetUp() override
    {
        // Heights rise along x from 0 to 0.5 of a 40 m height scale.
        MakeData(Vector3f(64, 40, 64), [](int x, int) { return x / 64.0f; });
        StartTerrainModule(nullptr);
    }
    // The order matters: the terrains are registered with the manager and the data, so they are
    // destroyed while both still exist. The module follows, and the base fixture comes last.
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyObjectWithChecks(go);
        CleanupTerrainModule(nullptr);
        TerrainDataFixture::TearDown();
    }

    // Pass false for a terrain that has no data at all. Terrains made with data share the
    // fixture's one data object, so a change to it concerns all of them.
    Terrain* MakeTerrain(const Vector3f& position, bool withData = true)
    {
        // The null pointer ends the variable list of component names.
        GameObject* go = CreateGameObjectWithComponents("Ground", true, 0, "Transform", "Terrain", nullptr);
        // Listed before anything else can go wrong, so the tear-down destroys the object whatever
        // the test does next.
        objects.push_back(go);
        go->GetTransform().SetPosition(position);
        Terrain* terrain = static_cast<Terrain*>(go->QueryComponentExactClassID(ClassID_Terrain));
        if (terrain != nullptr && withData)
            terrain->SetTerrainData(PPtr<TerrainData>(data));
        return terrain;
    }

    // Holds the objects the tear-down destroys; a test that creates one without the helper has to
    // add it here itself.
    std::vector<GameObject*> objects;
};

TEST_F(TerrainComponentTest, ANewTerrainHasTheDefaultSettings)
{
    Terrain* t = MakeTerrain(Vector3f(0, 0, 0), false);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(ColorRGBA32(0x7F, 0x7F, 0x7F, 0xFF), t->GetLegacySpecular());
    EXPECT_EQ(50, t->m_TreeMaximumFullLODCount);
    EXPECT_EQ(0, t->m_HeightmapMaximumLOD);
    EXPECT_EQ(1, t->m_ReflectionProbeUsage);
    EXPECT_EQ(7, t->m_EditorRenderFlags);
    // 65535 is the index of a terrain without a lightmap. Slot 0 is the baked lightmap and slot 1
    // the realtime one.
    EXPECT_EQ(65535, t->GetLightmapIndex(0));
    EXPECT_EQ(65535, t->GetLightmapIndex(1));
    // Scale 1 and offset 0, which leaves the coordinates unchanged.
    EXPECT_EQ(Vector4f(1, 1, 0, 0), t->GetLightmapScaleOffset(0));
    EXPECT_TRUE(t->m_CollectDetailPatches);
}

TEST_F(TerrainComponentTest, LightmapIndicesStayWithinSixteenBits)
{
    Terrain* t = MakeTerrain(Vector3f(0, 0, 0));
    CapturedConsole console;
    // Too large for 16 bits: it is reported and stored as 65535 rather than cut down to some other
    // lightmap's index.
    t->SetLightmapIndex(70000, 0);
    EXPECT_EQ(1, console.Count("Lightmap index must be less than 65535"));
    EXPECT_EQ(65535, t->GetLightmapIndex(0));
    t->SetLightmapIndex(-1, 1);
    EXPECT_EQ(65535, t->GetLightmapIndex(1));
    // The count is still the one from the first call: -1 is a quiet way to ask for no lightmap.
    EXPECT_EQ(1, console.Count("Lightmap index must be less than"));
    // The shift is plain 16-bit addition without an exception for 65535: adding 1 wraps it round
    // to 0. Callers that want to leave unlit terrains alone have to check first.
    t->ShiftLightmapIndex(1);
    EXPECT_EQ(0, t->GetLightmapIndex(0));
    t->ShiftLightmapIndex(3);
    EXPECT_EQ(3, t->GetLightmapIndex(0));
    // The shifts moved slot 0 only.
    EXPECT_EQ(65535, t->GetLightmapIndex(1));
}

TEST_F(TerrainComponentTest, RealtimeScaleOffsetIncludesTheDynamicUVs)
{
    Terrain* t = MakeTerrain(Vector3f(0, 0, 0));
    t->SetDynamicUVST(Vector4f(0.5f, 0.5f, 0.25f, 0.25f));
    // The slot's own scale and offset are still neutral, so the dynamic UVs come through
    // unchanged.
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.25f, 0.25f), t->GetLightmapScaleOffset(1));
    t->SetLightmapScaleOffset(Vector4f(2, 4, 1, 1), 1);
    // The dynamic UVs are applied first, then the slot's own transform. Scale: 2 * 0.5 = 1 and 4 *
    // 0.5 = 2. Offset: 2 * 0.25 + 1 = 1.5 and 4 * 0.25 + 1 = 2.
    EXPECT_EQ(Vector4f(1, 2, 1.5f, 2), t->GetLightmapScaleOffset(1));
    EXPECT_EQ(Vector4f(1, 1, 0, 0), t->GetLightmapScaleOffset(0));
}

TEST_F(TerrainComponentTest, SmoothnessAndDensityAreClamped)
{
    Terrain* t = MakeTerrain(Vector3f(0, 0, 0));
    // Pairs of the value set and the value expected back: above the range, below it, and inside
    // it.
    const float cases[][2] = {{1.5f, 1.0f}, {-2.0f, 0.0f}, {0.3f, 0.3f}};
    for (const auto& c : cases)
    {
        t->SetDefaultSmoothness(c[0]);
        EXPECT_FLOAT_EQ(c[1], t->GetDefaultSmoothness()) << c[0];
        t->SetDetailObjectDensity(c[0]);
        EXPECT_FLOAT_EQ(c[1], t->GetDetailObjectDensity()) << c[0];
    }
    // A density that is no number draws no details rather than staying unclamped.
    t->SetDetailObjectDensity(0.5f);
    // Comparisons with NaN are false, so a plain clamp could let it through. The 0.5 set just
    // before makes sure the 0 below is a new value and not a leftover.
    t->SetDetailObjectDensity(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(0.0f, t->GetDetailObjectDensity());
}

TEST_F(TerrainComponentTest, SampleHeightReadsTheGroundRelativeToThePosition)
{
    // The terrain covers x 100 to 164 and z -20 to 44, with its base at y 7.
    Terrain* t = MakeTerrain(Vector3f(100, 7, -20));
    // A quarter along x: a quarter of 0.5 x 40 m.
    EXPECT_NEAR(5.0f, t->SampleHeight(Vector3f(116, 999, 0)), 1e-3f);
    // (148, 12) is 48 / 64 = 0.75 along x and 32 / 64 = 0.5 along z. Neither the y passed in nor
    // the terrain's own y of 7 enters the result.
    EXPECT_NEAR(data->GetHeightmap().GetInterpolatedHeight(0.75f, 0.5f), t->SampleHeight(Vector3f(148, 0, 12)), 1e-4f);
    const AABB bounds = t->GetWorldBounds();
    // Half of the 64 unit width past the corner: 100 + 32, and -20 + 32 for z below.
    EXPECT_NEAR(132.0f, bounds.m_Center.x, 1e-3f);
    EXPECT_NEAR(12.0f, bounds.m_Center.z, 1e-3f);

    Terrain* empty = MakeTerrain(Vector3f(0, 0, 0), false);
    CapturedConsole console;
    EXPECT_EQ(0.0f, empty->SampleHeight(Vector3f(1, 1, 1)));
    EXPECT_TRUE(console.Contains("Terrain has no valid TerrainData!"));
    // Without data the bounds have no size, and asking for them is still allowed.
    EXPECT_EQ(Vector3f(0, 0, 0), empty->GetWorldBounds().m_Extent);
}

TEST_F(TerrainComponentTest, AnEnabledTerrainIsRegisteredAndHearsItsData)
{
    Terrain* t = MakeTerrain(Vector3f(0, 0, 0));
    ASSERT_TRUE(t->IsAddedToManager());
    ASSERT_NE(nullptr, GetTerrainManager());
    EXPECT_EQ(std::vector<Terrain*>{t}, GetTerrainManager()->GetActiveTerrains());
    // The data keeps its users as game objects, not as terrain components.
    EXPECT_TRUE(data->HasUser(&t->GetGameObject()));

    data->UpdateUsers(kTerrainDelayedHeightmapUpdate);
    data->UpdateUsers(kTerrainTreeInstances | kTerrainRemoveDirtyDetailsImmediately);
    // Flags from separate notices add up until they are flushed. The request to remove dirty
    // details does not remain among them.
    EXPECT_EQ(kTerrainDelayedHeightmapUpdate | kTerrainTreeInstances, t->GetPendingChanges());
    data->UpdateUsers(kTerrainFlushEverythingImmediately);
    EXPECT_EQ(0, t->GetPendingChanges());

    ASSERT_NE(nullptr, t->GetMaterialSet());
    EXPECT_EQ(1, t->GetMaterialSet()->GetPassMaterialCount());

    // Disabling undoes all three: the material set, the place in the manager's list, and the
    // registration with the data.
    t->SetEnabled(false);
    EXPECT_EQ(nullptr, t->GetMaterialSet());
    EXPECT_TRUE(GetTerrainManager()->GetActiveTerrains().empty());
    EXPECT_FALSE(data->HasUser(&t->GetGameObject()));
    // Data given while disabled registers nothing.
    t->SetTerrainData(PPtr<TerrainData>());
    // The reference is cleared first so that this is a real change of data and not a repeat of the
    // same one.
    t->SetTerrainData(PPtr<TerrainData>(data));
    EXPECT_FALSE(data->HasUser(&t->GetGameObject()));
    t->SetEnabled(true);
    EXPECT_TRUE(data->HasUser(&t->GetGameObject()));
}

// The active terrain is the one enabled first that is still enabled.
TEST_F(TerrainComponentTest, TheActiveTerrainIsTheEarliestStillEnabled)
{
    // The manager exists from the fixture's set-up on, even with no terrain in it.
    EXPECT_EQ(nullptr, GetTerrainManager()->GetActiveTerrain());
    Terrain* first = MakeTerrain(Vector3f(0, 0, 0));
    Terrain* second = MakeTerrain(Vector3f(64, 0, 0));
    EXPECT_EQ(first, GetTerrainManager()->GetActiveTerrain());
    first->SetEnabled(false);
    EXPECT_EQ(second, GetTerrainManager()->GetActiveTerrain());
    first->SetEnabled(true);
    // Enabling again puts the first terrain at the end of the list, so it does not take its place
    // back.
    EXPECT_EQ(second, GetTerrainManager()->GetActiveTerrain());
}

// Clearing lightmaps reaches the scene's terrains, not those of asset files,
// enabled or not.
TEST_F(TerrainComponentTest, ClearingLightmapsResetsEveryLoadedSceneTerrain)
{
    Terrain* scene[2] = {MakeTerrain(Vector3f(0, 0, 0)), MakeTerrain(Vector3f(64, 0, 0))};
    Terrain* asset = MakeTerrain(Vector3f(128, 0, 0));
    // A disabled terrain is missing from the manager's active list, so the reset has to find
    // terrains in another way.
    scene[1]->SetEnabled(false);
    // Stands in for a terrain that belongs to an asset file.
    asset->SetPersistent(true);
    for (Terrain* t : {scene[0], scene[1], asset})
        for (int which = 0; which < 2; ++which)
        {
            t->SetLightmapIndex(3, which);
            t->SetLightmapScaleOffset(Vector4f(0.5f, 0.5f, 0.25f, 0.25f), which);
        }
    GetTerrainManager()->ClearLightmaps();
    for (Terrain* t : scene)
        for (int which = 0; which < 2; ++which)
        {
            EXPECT_EQ(65535, t->GetLightmapIndex(which));
            EXPECT_EQ(Vector4f(1, 1, 0, 0), t->GetLightmapScaleOffset(which));
        }
    EXPECT_EQ(3, asset->GetLightmapIndex(0));
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.25f, 0.25f), asset->GetLightmapScaleOffset(0));
    // Set back before the tear-down destroys the object like the others.
    asset->SetPersistent(false);
}

// A terrain its data forgot registers again; the others are left in place.
TEST_F(TerrainComponentTest, TerrainsTheirDataForgotRegisterAgain)
{
    Terrain* forgotten = MakeTerrain(Vector3f(0, 0, 0));
    Terrain* kept = MakeTerrain(Vector3f(64, 0, 0));
    // Breaks the link from the data's side only, so the terrain itself still counts as enabled.
    data->RemoveUser(&forgotten->GetGameObject());
    GetTerrainManager()->ReregisterTerrains();
    EXPECT_TRUE(data->HasUser(&forgotten->GetGameObject()));
    EXPECT_TRUE(data->HasUser(&kept->GetGameObject()));
    // Only the forgotten one left and joined: it is now the last.
    EXPECT_EQ((std::vector<Terrain*>{kept, forgotten}), GetTerrainManager()->GetActiveTerrains());
}

// Marks a terrain as changed at the moment the heightmap asks for its physics field.
class MarkingPhysics : public IPhysics
{
public:
    explicit MarkingPhysics(Terrain& terrain) : m_Terrain(terrain) {}
    void* CreateHeightField(const HeightFieldSamples&) override
    {
        ++created;
        // Leaves a mark on the terrain in the middle of the load; whether it is still pending
        // afterwards shows on which side of this call the flush ran.
        m_Terrain.HandleTerrainChanged(kTerrainDelayedHeightmapUpdate);
        return nullptr; // nothing to release afterwards
    }
    void ReleaseHeightField(void*) override {}
    int created = 0;

private:
    // Not owned: the terrain has to outlive this object, as it does when the fixture destroys it.
    Terrain& m_Terrain;
};

// After a load the users are flushed (flags 8) before the physics field is
// made: a flush after it would drop what the users heard while it was made.
TEST_F(TerrainComponentTest, ALoadFlushesTheUsersBeforeThePhysicsFieldIsMade)
{
    Terrain* t = MakeTerrain(Vector3f(0, 0, 0));
    MarkingPhysics physics(*t);
    // The slot holds one module at a time, so the running one is taken out for the load and put
    // back afterwards, before the checks.
    IPhysics* running = GetPhysicsModuleSlot().GetInstalled();
    if (running != nullptr)
        GetPhysicsModuleSlot().Uninstall(running);
    ASSERT_TRUE(GetPhysicsModuleSlot().Install(&physics));
    // Called directly, as if the data had just been read from a file.
    data->OnCreatedOrLoaded(kAwakeLoadedFromFile);
    GetPhysicsModuleSlot().Uninstall(&physics);
    if (running != nullptr)
        GetPhysicsModuleSlot().Install(running);
    EXPECT_EQ(1, physics.created);
    // With the flush after the field was made, this would be 0.
    EXPECT_EQ(kTerrainDelayedHeightmapUpdate, t->GetPendingChanges());
}

TEST_F(TerrainComponentTest, TreesAddedThroughTheTerrainStandOnTheGround)
{
    data->GetTreeDatabase().m_TreePrototypes.resize(1);
    Terrain* t = MakeTerrain(Vector3f(0, 0, 0));
    TreeInstance tree;
    // The height of 0.9 is replaced by the ground's: halfway along x the terrain is at 0.5 of its
    // height of 0.5, so 0.25.
    tree.position = Vector3f(0.5f, 0.9f, 0.5f);
    t->AddTreeInstance(tree);
    ASSERT_EQ(1u, data->GetTreeDatabase().m_TreeInstances.size());
    EXPECT_NEAR(0.25f, data->GetTreeDatabase().m_TreeInstances[0].position.y, 1e-3f);
    t->RemoveTrees(Vector2f(0.5f, 0.5f), 0.01f, -1);
    EXPECT_TRUE(data->GetTreeDatabase().m_TreeInstances.empty());
}

TEST_F(TerrainComponentTest, TheQuadMeshIsMadeOnce)
{
    Terrain* t = MakeTerrain(Vector3f(0, 0, 0));
    Mesh* quad = t->GetOrCreateQuadMesh();
    ASSERT_NE(nullptr, quad);
    EXPECT_EQ(quad, t->GetOrCreateQuadMesh());
    EXPECT_EQ(4, quad->GetVertexCount());
    std::vector<uint32_t> triangles;
    quad->GetTriangles(triangles);
    // The triangles share the edge between vertices 1 and 2 and run along it in opposite
    // directions, so both face the same way.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3}), triangles);
    EXPECT_EQ(kTerrainGeneratedHideFlags, quad->GetHideFlags());
}

TEST_F(TerrainComponentTest, SettingsRoundTripUnderEveryTransferKind)
{
    size_t count = 0;
    const RoundTripCase* cases = AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        Terrain* a = MakeTerrain(Vector3f(0, 0, 0));
        // b starts without data, so the data it has after the copy must have come from a.
        Terrain* b = MakeTerrain(Vector3f(0, 0, 0), false);
        a->m_TreeDistance = 321.0f;
        a->m_HeightmapMaximumLOD = 2;
        a->m_DrawTreesAndFoliage = false;
        a->SetMaterialType(2);
        a->SetLegacySpecular(ColorRGBA32(1, 2, 3, 4));
        a->SetUseDefaultSmoothness(true);
        a->SetDefaultSmoothness(0.25f);
        a->SetLightmapIndex(9, 0);
        a->SetLightmapScaleOffset(Vector4f(0.5f, 0.25f, 0.125f, 1), 1);
        a->m_BakeLightProbesForTrees = false;
        // Together with the scale and offset above, this makes the expected (1, 0.5, 0.125, 1):
        // 0.5 * 2 and 0.25 * 2, offsets unchanged. The check fails if either of the two is not
        // carried over.
        a->SetDynamicUVST(Vector4f(2, 2, 0, 0));
        // Started only after the settings are made, so any text caught comes from the transfer
        // itself.
        CapturedConsole console;
        // The stored form carries the component's game object: b keeps its own,
        // which the tear-down destroys with it.
        GameObject* owner = b->GetGameObjectPtr();
        CopyThrough(*a, *b, cases[i]);
        b->SetGameObjectInternal(owner);
        EXPECT_EQ("", console.Text()) << cases[i].label;
        EXPECT_EQ(data, b->GetTerrainData()) << cases[i].label;
        EXPECT_FLOAT_EQ(321.0f, b->m_TreeDistance) << cases[i].label;
        EXPECT_EQ(2, b->m_HeightmapMaximumLOD) << cases[i].label;
        EXPECT_FALSE(b->m_DrawTreesAndFoliage) << cases[i].label;
        EXPECT_EQ(2, b->GetMaterialType()) << cases[i].label;
        EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), b->GetLegacySpecular()) << cases[i].label;
        EXPECT_TRUE(b->GetUseDefaultSmoothness()) << cases[i].label;
        EXPECT_FLOAT_EQ(0.25f, b->GetDefaultSmoothness()) << cases[i].label;
        EXPECT_EQ(9, b->GetLightmapIndex(0)) << cases[i].label;
        EXPECT_EQ(Vector4f(1, 0.5f, 0.125f, 1), b->GetLightmapScaleOffset(1)) << cases[i].label;
        EXPECT_FALSE(b->m_BakeLightProbesForTrees) << cases[i].label;
    }
}

TEST_F(TerrainComponentTest, AnAdditiveLoadPutsTheLevelsTerrainLightmapsAfterTheScenes)
{
    Terrain* lit = MakeTerrain(Vector3f(0, 0, 0));
    Terrain* unlit = MakeTerrain(Vector3f(0, 0, 0));
    lit->SetLightmapIndex(0, 0);
    lit->SetLightmapIndex(1, 1);
    LoadedObjectQueue queue;
    queue.Add(*lit);
    queue.Add(*unlit);
    // An object that is no terrain, which the shift has to pass over.
    queue.Add(*data);
    // A scene holding 3 lightmaps before the level's join them.
    ShiftLoadedTerrainLightmaps(queue, 3);
    EXPECT_EQ(3, lit->GetLightmapIndex(0));
    EXPECT_EQ(1, lit->GetLightmapIndex(1)) << "the realtime lightmap is not moved";
    // An unlit terrain must stay at 65535; adding 3 in 16 bits would give it index 2.
    EXPECT_EQ(65535, unlit->GetLightmapIndex(0));
    ShiftLoadedTerrainLightmaps(queue, 0);
    EXPECT_EQ(3, lit->GetLightmapIndex(0));
}

// A renderer anchored to a terrain picks its reflection probes by the
// terrain's bounds, not by the anchor's position.
TEST_F(TerrainComponentTest, AReflectionProbeAnchorOnATerrainStandsForTheWholeTerrain)
{
    Terrain* t = MakeTerrain(Vector3f(100, 7, -20));
    ASSERT_NE(nullptr, t);
    CreateReflectionProbeManager();
    GameObject* go = CreateGameObjectWithComponents("Probe", true, 0, "Transform", "ReflectionProbe", nullptr);
    objects.push_back(go);
    // Inside the terrain's extent of x 100 to 164 and z -20 to 44, but 50 units from the anchor's
    // position on both axes. With a box of 4 units, neither the anchor's point nor the renderer at
    // the origin touches the probe.
    go->GetTransform().SetPosition(Vector3f(150, 10, 30));
    ReflectionProbe* probe = static_cast<ReflectionProbe*>(go->QueryComponentExactClassID(ClassID_ReflectionProbe));
    ASSERT_NE(nullptr, probe);
    probe->SetBoxSize(Vector3f(4, 4, 4));
    ReflectionProbeManager& probes = GetReflectionProbes();
    // Brings the probe just created and resized into the arrays that the lookups below search.
    probes.RebuildProbeArrays();

    const AABB renderer(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    Transform* anchor = &t->GetGameObject().GetTransform();
    // Hides the fixture's terrain data of the same name for the rest of this test.
    ReflectionProbeBlendData data;
    probes.CalculateBlendData(renderer, anchor, 1, data);
    EXPECT_EQ(Vector3f(150, 10, 30), data.probes[0].box.GetCenter());
    EXPECT_FLOAT_EQ(1.0f, data.weight);

    std::vector<std::pair<ReflectionProbe*, float>> closest;
    probes.GetClosestProbes(renderer, anchor, 1, closest);
    ASSERT_EQ(1u, closest.size());
    EXPECT_EQ(probe, closest[0].first);
    // Created by this test and not by the fixture, so it is also taken down here.
    DestroyReflectionProbeManager();
}
}
