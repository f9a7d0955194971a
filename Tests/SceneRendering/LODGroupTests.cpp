// Level-of-detail groups: the records they keep in the manager, how their
// renderers are linked, the per-camera selection and fade values, and which
// level a camera actually draws.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"
#include "Runtime/SceneRendering/Culling/LODGroup.h"
#include "Runtime/SceneRendering/Culling/LODGroupManager.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace lod_group_tests
{
// Builds LOD groups on real game objects and checks the record a group keeps in the global
// manager, the masks and fades computed from it for a camera, and the pixels that are drawn.
// SetLODs, SetSize and ForceLOD change the record; CalculateLODMasks then writes one mask and one
// fade per record, and CalculateLODFade turns those into a value for one renderer. Record 0 is
// reserved, so the first group made holds record 1. The fixtures start from an emptied manager,
// because record numbers and the global bias would otherwise carry over between tests.
LOD Level(float height, int fadeMode = kLODFadeNone, float width = 0.0f)
{
    LOD lod;
    lod.screenRelativeHeight = height;
    lod.fadeMode = fadeMode;
    lod.fadeTransitionWidth = width;
    return lod;
}

// Links by instance ID. The same renderer may be added to several levels.
void AddRenderer(LOD& lod, const Renderer& renderer)
{
    LODRenderer entry;
    entry.renderer = PPtr<Renderer>(renderer.GetInstanceID());
    lod.renderers.push_back(entry);
}

// The global manager, made when the process has none, emptied and set to
// bias 1 and maximum level 0; destroyed at the end when it made it.
class ScopedLODManager
{
public:
    // m_Owns remembers whether the manager was made here, so the destructor leaves one that
    // already existed in place. Clearing brings the next group back to record 1; bias and maximum
    // level are reset because they affect every selection.
    ScopedLODManager()
    {
        if (GetLODGroupManagerPtr() == nullptr)
        {
            CreateGlobalLODGroupManager();
            m_Owns = true;
        }
        GetLODGroupManager().Clear();
        GetLODGroupManager().SetLODBias(1.0f);
        GetLODGroupManager().SetMaximumLODLevel(0);
    }
    ~ScopedLODManager()
    {
        if (m_Owns)
            DestroyGlobalLODGroupManager();
    }
    // A copy would destroy the same global manager twice.
    ScopedLODManager(const ScopedLODManager&) = delete;
    ScopedLODManager& operator=(const ScopedLODManager&) = delete;

private:
    bool m_Owns = false;
};

// The renderer scene and the global manager, owned by the fixture when the
// process has none; game objects destroyed with it.
class LODGroupTest : public ::testing::Test
{
protected:
    // The renderer scene and the manager must exist before the first game object, since a new
    // group registers with the manager as it is made.
    void SetUp() override
    {
        CameraTest::EnsureClassesReady();
        CreateRendererScene();
        m_Manager.reset(new ScopedLODManager());
    }
    void TearDown() override
    {
        // The objects go first, while the manager and the renderer scene their components
        // registered with are still there.
        for (Orvix::GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
        m_Manager.reset();
        DestroyRendererScene();
    }
    // Hands the object to m_Objects for TearDown to destroy. A test that destroys an object itself
    // must create it directly, as two tests below do, or it would be destroyed twice.
    Orvix::GameObject* Make(const char* name, const char* component)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents(name, true, 0, "Transform", component, nullptr);
        m_Objects.push_back(go);
        return go;
    }
    LODGroup& MakeGroup(const char* name = "group")
    {
        return *static_cast<LODGroup*>(Make(name, "LODGroup")->QueryComponentExactClassID(ClassID_LODGroup));
    }
    Renderer& MakeRenderer(const char* name)
    {
        return *static_cast<Renderer*>(Make(name, "MeshRenderer")->QueryComponentByType(ClassID_Renderer));
    }
    const SceneNode& NodeOf(const Renderer& renderer)
    {
        // Pending changes reach the scene nodes in this update; a node read without it could still
        // show an old group index or mask.
        RunPreRenderUpdates();
        return GetRendererScene().GetNode(renderer.GetSceneHandle());
    }
    // The selection for a perspective camera of 60 degrees at (0, 0, -distance).
    static void Select(float distance, std::vector<uint8_t>& masks, std::vector<float>& fades)
    {
        LODParameters p;
        p.cameraPosition = Vector3f(0.0f, 0.0f, -distance);
        p.fieldOfView = 60.0f;
        const LODGroupManager& manager = GetLODGroupManager();
        // Filled with values no test expects, so an entry the manager did not write shows up. The
        // arrays need one entry per record, the reserved one included.
        masks.assign(manager.GetRecordCount(), 0xAA);
        fades.assign(manager.GetRecordCount(), -7.0f);
        manager.CalculateLODMasks(p, masks.data(), fades.data());
    }
    static uint8_t MaskAt(float distance, int record = 1)
    {
        std::vector<uint8_t> masks;
        std::vector<float> fades;
        Select(distance, masks, fades);
        return masks[record];
    }

private:
    std::vector<Orvix::GameObject*> m_Objects;
    std::unique_ptr<ScopedLODManager> m_Manager;
};

TEST_F(LODGroupTest, ANewGroupHasThreeLevelsAndOwnsRecordOne)
{
    LODGroup& group = MakeGroup();
    ASSERT_EQ(3, group.GetLODCount());
    EXPECT_FLOAT_EQ(0.6f, group.GetLOD(0).screenRelativeHeight);
    EXPECT_FLOAT_EQ(0.3f, group.GetLOD(1).screenRelativeHeight);
    EXPECT_FLOAT_EQ(0.1f, group.GetLOD(2).screenRelativeHeight);
    EXPECT_FLOAT_EQ(1.0f, group.GetSize());
    EXPECT_EQ(1, group.GetLODGroupIndex());
    // Each distance is the size divided by the level's height: 1 / 0.6 = 1.667 and 1 / 0.1 = 10.
    // The record's maximum is the last distance squared, 10 * 10 = 100.
    const LODGroupData& record = GetLODGroupManager().GetRecord(1);
    EXPECT_EQ(&group, record.lodGroup);
    EXPECT_NEAR(1.0f / 0.6f, record.lodDistances[0], 1e-5f);
    EXPECT_NEAR(10.0f, record.lodDistances[2], 1e-5f);
    EXPECT_NEAR(100.0f, record.maxDistanceSqr, 1e-3f);
}

// Levels 0.6, 0.3, 0.1, size 1, field of view 60: distances 1.667, 3.333, 10
// in units of the view height.
TEST_F(LODGroupTest, TheCameraDistanceChoosesTheLevel)
{
    MakeGroup();
    // The mask has bit n set for level n. The compared value is s = distance * 2 * tan(30 degrees)
    // / bias, a factor of about 1.1547 at bias 1. Distance 1 gives 1.155, below 1.667, so level 0;
    // 2 gives 2.31, level 1; 5 gives 5.77, level 2; 9 gives 10.39, past the last level. With bias
    // 2 the switch lies between 2.88 (1.663) and 2.89 (1.669).
    struct Case
    {
        float distance, bias;
        int maximumLevel;
        uint8_t mask;
    } const cases[] = {
        {1.0f, 1.0f, 0, 1}, {2.0f, 1.0f, 0, 2}, {5.0f, 1.0f, 0, 4}, {9.0f, 1.0f, 0, 0},
        {2.88f, 2.0f, 0, 1}, {2.89f, 2.0f, 0, 2},  // bias 2 doubles the distances
        {1.0f, 1.0f, 1, 2},                          // the most detailed level skipped
        {1.0f, 1.0f, 3, 0},                          // no level at or past the maximum
        {0.01f, 0.0f, 0, 0},                         // bias 0: an infinite scale
    };
    for (const Case& c : cases)
    {
        GetLODGroupManager().SetLODBias(c.bias);
        GetLODGroupManager().SetMaximumLODLevel(c.maximumLevel);
        EXPECT_EQ(c.mask, MaskAt(c.distance)) << c.distance << " bias " << c.bias << " max " << c.maximumLevel;
    }
}

TEST_F(LODGroupTest, TheReservedRecordAlwaysSelectsNothing)
{
    MakeGroup();
    std::vector<uint8_t> masks;
    std::vector<float> fades;
    Select(1.0f, masks, fades);
    // Select put other values into entry 0, so zeros here mean the manager writes the reserved
    // entry and does not skip it.
    EXPECT_EQ(0, masks[0]);
    EXPECT_EQ(0.0f, fades[0]);
}

TEST_F(LODGroupTest, ForcingALevelHoldsAtAnyDistanceUntilCleared)
{
    LODGroup& group = MakeGroup();
    // The mask is 1 << 2 = 4. By distance alone the camera at 1 would get level 0, and at 100
    // nothing.
    group.ForceLOD(2);
    EXPECT_EQ(4, MaskAt(1.0f));
    EXPECT_EQ(4, MaskAt(100.0f));
    group.ForceLOD(-1);
    EXPECT_EQ(1, MaskAt(1.0f));
    {
        CapturedConsole console;
        // Three levels make 0 to 2 the valid range; 3 is refused with a message and leaves the
        // force mask as it was, here 0.
        group.ForceLOD(3);
        EXPECT_TRUE(console.Contains("SetLODs: Attempting to force a LOD outside the number available LODs"));
    }
    EXPECT_EQ(0u, GetLODGroupManager().GetRecord(1).forceLODMask);
    // A scale change keeps a forced level; a new size re-registers and ends it.
    group.ForceLOD(1);
    // World size 2 over height 0.1 gives 20 for the last level, while the force mask stays at 1 <<
    // 1 = 2.
    group.GetGameObject().GetTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(2u, GetLODGroupManager().GetRecord(1).forceLODMask);
    EXPECT_NEAR(20.0f, GetLODGroupManager().GetRecord(1).lodDistances[2], 1e-4f) << "world size doubled";
    // The size is already 1: setting even an unchanged value registers the group again.
    group.SetSize(1.0f);
    EXPECT_EQ(0u, GetLODGroupManager().GetRecord(1).forceLODMask);
}

// A disabled group owns no record: forcing it must not write the reserved one.
TEST_F(LODGroupTest, ForcingADisabledGroupLeavesTheReservedRecordAlone)
{
    LODGroup& group = MakeGroup();
    group.SetEnabled(false);
    // A disabled group reports index 0, the reserved record, while one whose game object is
    // inactive reports -1, as a later test shows. Using index 0 unchecked would force a level on
    // the reserved record.
    EXPECT_EQ(0, group.GetLODGroupIndex());
    EXPECT_EQ(1, GetLODGroupManager().GetRecordCount());
    group.ForceLOD(1);
    EXPECT_EQ(0u, GetLODGroupManager().GetRecord(0).forceLODMask);
    group.SetEnabled(true);
    EXPECT_EQ(1, group.GetLODGroupIndex());
}

TEST_F(LODGroupTest, ARendererOfLevelsZeroAndTwoCarriesMaskFive)
{
    Renderer& renderer = MakeRenderer("r");
    LODGroup& group = MakeGroup();
    std::vector<LOD> lods = {Level(0.6f), Level(0.3f), Level(0.1f)};
    // The bits of both levels are combined into one mask: 1 | 4 = 5.
    AddRenderer(lods[0], renderer);
    AddRenderer(lods[2], renderer);
    group.SetLODs(lods);
    EXPECT_EQ(&group, renderer.GetLODGroup());
    EXPECT_EQ(5u, NodeOf(renderer).lodMask);
    EXPECT_EQ(1, NodeOf(renderer).lodGroupIndex);
    int index = 0;
    uint32_t mask = 0;
    group.GetLODGroupIndexAndMask(renderer, index, mask);
    EXPECT_EQ(1, index);
    EXPECT_EQ(5u, mask);
}

TEST_F(LODGroupTest, ASecondGroupDoesNotTakeALinkedRenderer)
{
    Renderer& renderer = MakeRenderer("shared");
    LODGroup& first = MakeGroup("first");
    LODGroup& second = MakeGroup("second");
    std::vector<LOD> lods = {Level(0.5f)};
    AddRenderer(lods[0], renderer);
    first.SetLODs(lods);
    CapturedConsole console;
    // The first link wins: the second group only reports the clash, naming itself before the
    // owner, and the scene node keeps the first group's index.
    second.SetLODs(lods);
    EXPECT_TRUE(console.Contains("Renderer 'shared' is registered with more than one LODGroup ('second' and 'first')."))
        << console.Text();
    EXPECT_EQ(&first, renderer.GetLODGroup());
    EXPECT_EQ(first.GetLODGroupIndex(), NodeOf(renderer).lodGroupIndex);
}

TEST_F(LODGroupTest, RemovingARecordMovesTheLastGroupAndItsRenderers)
{
    LODGroup& a = MakeGroup("a");
    MakeGroup("b");
    LODGroup& c = MakeGroup("c");
    Renderer& renderer = MakeRenderer("r");
    std::vector<LOD> lods = {Level(0.5f)};
    AddRenderer(lods[0], renderer);
    c.SetLODs(lods);
    // The groups a, b and c hold records 1, 2 and 3. Removing record 1 moves the last record into
    // the gap, so c becomes 1, b stays at 2, and the count, reserved record included, drops from 4
    // to 3. The renderer's node stores the index itself; left at 3 it would point past the end.
    ASSERT_EQ(3, c.GetLODGroupIndex());
    a.GetGameObject().SetActive(false);
    EXPECT_EQ(-1, a.GetLODGroupIndex());
    EXPECT_EQ(1, c.GetLODGroupIndex());
    EXPECT_EQ(1, NodeOf(renderer).lodGroupIndex);
    EXPECT_EQ(&c, GetLODGroupManager().GetRecord(1).lodGroup);
    EXPECT_EQ(3, GetLODGroupManager().GetRecordCount());
}

TEST_F(LODGroupTest, ADestroyedRendererLeavesTheGroupsLinks)
{
    LODGroup& group = MakeGroup();
    Orvix::GameObject* go = CreateGameObjectWithComponents("r", true, 0, "Transform", "MeshRenderer", nullptr);
    Renderer& renderer = *static_cast<Renderer*>(go->QueryComponentByType(ClassID_Renderer));
    std::vector<LOD> lods = {Level(0.5f)};
    AddRenderer(lods[0], renderer);
    group.SetLODs(lods);
    ASSERT_EQ(1u, group.GetCachedRenderers().size());
    DestroyGameObjectHierarchy(*go);
    EXPECT_TRUE(group.GetCachedRenderers().empty());
    group.SetEnabled(false); // walks the links: must not touch the freed renderer
    group.SetEnabled(true);
}

TEST_F(LODGroupTest, BoundsComeFromTheRenderersOrDefaultToAUnitAtTheOrigin)
{
    LODGroup& group = MakeGroup();
    // Values other than the defaults, so RecalculateBounds has to overwrite both; the group has no
    // renderers to measure.
    group.SetLocalReferencePoint(Vector3f(3.0f, 3.0f, 3.0f));
    group.SetSize(7.0f);
    group.RecalculateBounds();
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), group.GetLocalReferencePoint());
    EXPECT_FLOAT_EQ(1.0f, group.GetSize());
}

// The renderer's own box carried into the group's space: a unit cube turned
// with its group measures 1, not the box around its turned world box.
TEST_F(LODGroupTest, BoundsOfATurnedRendererAreItsOwnBoxInTheGroupsSpace)
{
    Mesh* cube = Mesh::Create();
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(Vector3f(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
    ASSERT_TRUE(cube->SetVertices(corners.data(), static_cast<int>(corners.size())));
    const uint32_t triangles[6] = {0, 1, 2, 5, 6, 7};
    ASSERT_TRUE(cube->SetIndicesFromInts(0, triangles, 6, kMeshTopologyTriangles));
    Orvix::GameObject* go = CreateGameObjectWithComponents("turned", true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    static_cast<MeshFilter*>(go->QueryComponentExactClassID(ClassID_MeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
    Renderer& renderer = *static_cast<Renderer*>(go->QueryComponentByType(ClassID_Renderer));
    // This is 45 degrees about y. The box around the turned cube in world space would be about
    // 1.414 wide, so a size of 1 shows that the group's space was used.
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 3.14159265f / 4.0f);
    go->GetTransform().SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    go->GetTransform().SetRotation(turn);

    LODGroup& group = MakeGroup();
    group.GetGameObject().GetTransform().SetRotation(turn);
    // A renderer without a mesh has no bounds to add, wherever it stands.
    Renderer& bare = MakeRenderer("bare");
    bare.GetGameObject().GetTransform().SetPosition(Vector3f(9.0f, 0.0f, 0.0f));
    std::vector<LOD> lods = {Level(0.5f), Level(0.2f)};
    AddRenderer(lods[0], renderer);
    AddRenderer(lods[1], bare);
    group.SetLODs(lods);
    group.RecalculateBounds();
    EXPECT_NEAR(1.0f, group.GetSize(), 1e-4f);
    const Vector3f centre = group.GetGameObject().GetTransform().InverseTransformPoint(Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_NEAR(centre.x, group.GetLocalReferencePoint().x, 1e-4f);
    EXPECT_NEAR(centre.z, group.GetLocalReferencePoint().z, 1e-4f);
    DestroyGameObjectHierarchy(*go);
    DestroySingleObject(cube);
}

TEST_F(LODGroupTest, LoadedDataKeepsEightLevels)
{
    LODGroup& group = MakeGroup();
    std::vector<LOD> lods;
    for (int i = 0; i < 10; ++i)
        lods.push_back(Level(0.9f - 0.08f * i));
    // Ten levels with heights falling from 0.9 to 0.18. The consistency check cuts them to eight,
    // as many as a uint8_t mask has bits.
    group.SetLODs(lods);
    group.CheckConsistency();
    EXPECT_EQ(8, group.GetLODCount());
}

// Mode 2 with a band of 2 (in s units) before level 0's distance of 10;
// percentage mode on level 1 between 3 and 6.
TEST(LODFade, CrossFadeAndPercentageValuesPerRenderer)
{
    // Two selected levels mean a cross-fade: a renderer of the nearer level gets the fade, one of
    // the farther level 1 minus it, and one in both levels 0. One selected level means percentage,
    // returned negative and held between -0.999 and 0. An exact 0.5 comes back as 0.499.
    // EXPECT_FLOAT_EQ takes -0.0 and 0.0 as equal.
    struct Case
    {
        uint8_t selected;
        float fade;
        uint32_t rendererMask;
        float expected;
    } const cases[] = {
        {0x3, 0.5f, 0x1, 0.499f},   // s = 9: level 0 only
        {0x3, 0.5f, 0x2, 0.499f},   // level 1 only: 1 - 0.5
        {0x3, 0.75f, 0x1, 0.75f},   // s = 8.5: t / band = 1.5 / 2
        {0x3, 0.75f, 0x2, 0.25f},
        {0x3, 0.5f, 0x3, 0.0f},     // in both selected levels
        {0x2, 0.5f, 0x2, -0.499f},  // percentage, single level
        {0x2, 0.3f, 0x6, -0.3f},    // two levels, one selected
        {0x2, 1.5f, 0x2, -0.999f},
        {0x2, -0.5f, 0x2, -0.0f},
        {0x2, 0.5f, 0x0, 0.0f},     // not in a group
    };
    for (const Case& c : cases)
    {
        const uint8_t masks[2] = {0, c.selected};
        const float fades[2] = {0.0f, c.fade};
        EXPECT_FLOAT_EQ(c.expected, CalculateLODFade(1, c.rendererMask, masks, fades))
            << int(c.selected) << " " << c.fade << " " << c.rendererMask;
    }
}

TEST_F(LODGroupTest, TheManagerFindsTheCrossFadeBandAndThePercentage)
{
    LODGroup& group = MakeGroup();
    // Level 0 at distance 10 (size 1, height 0.1); the band of 2 starts at
    // 8 = 1 / (h + w (1 - h)), so w = (1/8 - 0.1) / 0.9.
    group.SetLODs({Level(0.1f, kLODFadeCrossFade, (0.125f - 0.1f) / 0.9f)});
    EXPECT_NEAR(2.0f, GetLODGroupManager().GetRecord(1).lodFades[0], 1e-4f);
    const float scale = 2.0f * std::tan(30.0f * 3.1415927f / 180.0f);
    std::vector<uint8_t> masks;
    std::vector<float> fades;
    Select(9.0f / scale, masks, fades);
    // The value s = 9 lies in the band from 8 to 10, so bits 0 and 1 are both set, though the
    // group has just one level. The fade is (10 - 9) / 2 = 0.5.
    EXPECT_EQ(0x3, masks[1]);
    EXPECT_NEAR(0.5f, fades[1], 1e-4f);

    group.SetLODs({Level(1.0f / 3.0f), Level(1.0f / 6.0f, kLODFadePercentage)}); // distances 3 and 6
    // Halfway between 3 and 6, so the fade is 0.5 and only level 1 is selected.
    Select(4.5f / scale, masks, fades);
    EXPECT_EQ(0x2, masks[1]);
    EXPECT_NEAR(0.5f, fades[1], 1e-4f);

    // Level 0 with threshold 1 has no band to fade over: no division by 0.
    group.SetLODs({Level(1.0f, kLODFadePercentage)});
    Select(0.5f / scale, masks, fades);
    EXPECT_EQ(0x1, masks[1]);
    EXPECT_EQ(0.0f, fades[1]);
    // A band of 0.00001 or less is none.
    group.SetLODs({Level(0.5f, kLODFadeCrossFade, 0.00001f)});
    EXPECT_EQ(0.0f, GetLODGroupManager().GetRecord(1).lodFades[0]);
}

TEST_F(LODGroupTest, AnOrthographicCameraIgnoresTheDistance)
{
    MakeGroup();
    LODParameters p;
    p.isOrthographic = true;
    p.orthoSize = 1.0f; // scale 2: level 1 (distance 3.33)
    // Both positions must give s = 2, which lies between 1.667 and 3.333.
    for (float z : {-1.0f, -100.0f})
    {
        p.cameraPosition = Vector3f(0.0f, 0.0f, z);
        uint8_t masks[2];
        float fades[2];
        GetLODGroupManager().CalculateLODMasks(p, masks, fades);
        EXPECT_EQ(2, masks[1]) << z;
    }
}

// Three coloured cubes at one place, one per level: the camera's distance
// decides which colour the centre pixel shows.
class LODPixelTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        m_Manager.reset(new ScopedLODManager());
        StartFrameDump();
    }
    void TearDown() override
    {
        // The manager goes last, so whatever the base fixture destroys can still reach it.
        GroundAndCubePixelTest::TearDown();
        m_Manager.reset();
    }
    PPtr<Orvix::Material> Coloured(const ColorRGBAf& colour)
    {
        Orvix::Material* material = Orvix::Material::CreateFromShader(standardShader, 0);
        KeepAsset(material->GetInstanceID());
        material->SetColor(FastPropertyName::Intern("_Color"), colour);
        return PPtr<Orvix::Material>(material->GetInstanceID());
    }
    std::unique_ptr<ScopedLODManager> m_Manager;
};

TEST_F(LODPixelTest, TheCameraDrawsOnlyTheLevelItsDistanceChooses)
{
    MakeWhiteSun(Quaternionf::identity()); // along +z, onto the faces the camera sees
    Mesh* cube = MakeCube();
    // Red, green and yellow: no level uses blue, the background's colour, and any two levels
    // differ in a channel that is checked.
    const ColorRGBAf colours[3] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(1, 1, 0, 1)};
    std::vector<LOD> lods = {Level(0.6f), Level(0.3f), Level(0.1f)};
    for (int i = 0; i < 3; ++i)
    {
        // MakeRenderer takes no material argument and uses m_Material, so this has to be set
        // before each call.
        m_Material = Coloured(colours[i]);
        AddRenderer(lods[i], *MakeRenderer("level", cube, Vector3f(0.0f, 0.0f, 0.0f)));
    }
    Orvix::GameObject* holder = MakeObject("group", "LODGroup");
    LODGroup& group = *static_cast<LODGroup*>(holder->QueryComponentExactClassID(ClassID_LODGroup));
    group.SetLODs(lods);
    m_Camera = &MakeCamera(Vector3f(0.0f, 0.0f, -1.0f), Quaternionf::identity());
    struct Case
    {
        float distance;
        int level; // -1: the background
    } const cases[] = {{1.2f, 0}, {2.0f, 1}, {5.0f, 2}, {9.0f, -1}};
    for (const Case& c : cases)
    {
        m_Camera->GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -c.distance));
        const std::vector<int> centre = RenderFrame().RGBA(kSize / 2, kSize / 2);
        if (c.level < 0)
        {
            EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), centre) << c.distance;
            continue;
        }
        // The lit front face shows the level's colour: its channels bright, the others dark.
        for (int k = 0; k < 3; ++k)
        {
            if (colours[c.level].GetPtr()[k] > 0.0f)
                EXPECT_GT(centre[k], 150) << c.distance << " channel " << k;
            else
                EXPECT_LT(centre[k], 60) << c.distance << " channel " << k;
        }
    }
}
} // namespace lod_group_tests
