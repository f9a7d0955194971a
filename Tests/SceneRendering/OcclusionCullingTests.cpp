// Occlusion culling through the module: a level's cells and portals decide
// what a camera draws, portal components open and close their gates.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Core/Managers/Interfaces/IUmbra.h"
#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"
#include "Runtime/SceneRendering/Shadows/Shadows.h"
#include "Runtime/SceneRendering/Culling/OcclusionArea.h"
#include "Runtime/SceneRendering/Settings/SceneSettings.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"
#include "Tests/SceneRendering/StoredSceneSettings.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace occlusion_culling_tests
{
using namespace SceneTransferTest;

const Vector3f kBehindDoor(0, 1.5f, 15), kBehindWall(4, 1.5f, 15), kDynamicBehindWall(-4, 1.5f, 15);

// Room A (z 0-10) opens through a door at z = 10 into room B (z 10-20). Two
// cubes in B are the level's static objects, one straight behind the door
// and one behind the wall; a third cube in B is not in the data.
class OcclusionCullingTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Material = MakeGreyMaterial();
        Mesh* cube = MakeCube();
        m_Static[0] = MakeRenderer("behind door", cube, kBehindDoor);
        m_Static[1] = MakeRenderer("behind wall", cube, kBehindWall);
        MakeRenderer("dynamic", cube, kDynamicBehindWall);
        Orvix::GameObject* door = MakeObject("door", "OcclusionPortal");
        m_Portal = static_cast<OcclusionPortal*>(door->QueryComponentExactClassID(ClassID_OcclusionPortal));
        m_Settings = static_cast<SceneSettings*>(
            Object::CreateByClassID(ClassID_SceneSettings, 0, kMemBaseObject, kCreateObjectDefault));
        m_Previous = GetManagerPtrFromContext(kSceneSettingsIndex);
        SetManagerInContext(kSceneSettingsIndex, m_Settings);
    }
    void TearDown() override
    {
        if (m_Settings != nullptr)
        {
            SetManagerInContext(kSceneSettingsIndex, m_Previous);
            DestroySingleObject(m_Settings);
        }
        GroundAndCubePixelTest::TearDown();
    }
    static OcclusionKit::Box Around(const Vector3f& c, float e)
    {
        return OcclusionKit::Box{{c.x - e, c.y - e, c.z - e}, {c.x + e, c.y + e, c.z + e}};
    }
    // The level's settings as stored with the data.
    dynamic_array<uint8_t> StoredLevel(std::vector<uint8_t> block)
    {
        StoredSceneSettings stored;
        stored.data = block;
        for (MeshRenderer* renderer : m_Static)
            stored.renderers.push_back(PPtr<SceneSettingsRendererTag>(renderer->GetInstanceID()));
        stored.portals.push_back(PPtr<SceneSettingsPortalTag>(m_Portal->GetInstanceID()));
        return WriteSequential(stored, 0);
    }
    // The level's data as loaded from its settings: read, then integrated.
    void LoadLevel(std::vector<uint8_t> block)
    {
        ASSERT_TRUE(ReadObjectFromVector(*m_Settings, StoredLevel(block), 0));
        m_Settings->OnCreatedOrLoaded(kAwakeIntegratedFromFile);
    }
    static std::vector<uint8_t> Rooms()
    {
        OcclusionKit::Description d;
        d.cells.push_back(OcclusionKit::Box{{-5, 0, 0}, {5, 4, 10}});
        d.cells.push_back(OcclusionKit::Box{{-5, 0, 10}, {5, 4, 20}});
        d.portals.push_back(OcclusionKit::PortalDesc{OcclusionKit::Box{{-1, 0, 9.9f}, {1, 3, 10.1f}}, 0, 1, 2});
        d.objects.push_back(OcclusionKit::ObjectDesc{Around(kBehindDoor, 0.5f), 0});
        d.objects.push_back(OcclusionKit::ObjectDesc{Around(kBehindWall, 0.5f), 1});
        return OcclusionKit::Write(d);
    }
    // Whether each of the three cubes shows in a frame from `eye` along +z.
    std::vector<bool> Drawn(const Vector3f& eye = Vector3f(0, 1.5f, 2))
    {
        if (m_Camera == nullptr)
        {
            StartFrameDump();
            m_Camera = &MakeCamera(eye, Quaternionf(0, 0, 0, 1));
        }
        m_Camera->GetGameObject().GetTransform().SetPosition(eye);
        const FramePixels frame = RenderFrame();
        const std::vector<int> background = {0, 0, 255, 255};
        std::vector<bool> drawn;
        // Each cube's centre column for the 60-degree camera, on the eye's row.
        for (const Vector3f& c : {kBehindDoor, kBehindWall, kDynamicBehindWall})
        {
            const float ndc = (c.x - eye.x) / (c.z - eye.z) / std::tan(30.0f * 3.14159265f / 180.0f);
            drawn.push_back(frame.RGBA(static_cast<int>(kSize / 2 * (1.0f + ndc)), kSize / 2) != background);
        }
        return drawn;
    }

    MeshRenderer* m_Static[2] = {};
    OcclusionPortal* m_Portal = nullptr;
    SceneSettings* m_Settings = nullptr;
    GameManager* m_Previous = nullptr;
};

TEST_F(OcclusionCullingTest, WithoutDataEveryCubeInTheFrustumIsDrawn)
{
    EXPECT_EQ((std::vector<bool>{true, true, true}), Drawn());
    EXPECT_EQ(0, GetRendererScene().GetStaticObjectCount());
}

TEST_F(OcclusionCullingTest, OnlyWhatShowsThroughTheDoorIsDrawnAndAClosedDoorHidesTheRoom)
{
    LoadLevel(Rooms());
    ASSERT_TRUE(m_Settings->HasOcclusionData());
    EXPECT_EQ((std::vector<bool>{true, false, false}), Drawn()) << "behind the door, the wall, the wall";
    EXPECT_EQ(2, GetRendererScene().GetStaticObjectCount());
    EXPECT_EQ(0, m_Static[0]->GetSceneHandle()) << "static objects take the first nodes in the data's order";
    EXPECT_EQ(1, m_Static[1]->GetSceneHandle());
    EXPECT_EQ(0, m_Portal->GetPortalIndex()) << "the portal component became gate 0";

    m_Portal->SetOpen(false);
    EXPECT_EQ((std::vector<bool>{false, false, false}), Drawn()) << "the door closed";
    m_Portal->SetOpen(true);
    EXPECT_EQ((std::vector<bool>{true, false, false}), Drawn()) << "open again";

    m_Camera->SetUseOcclusionCulling(false);
    EXPECT_EQ((std::vector<bool>{true, true, true}), Drawn()) << "a camera not using occlusion";
}

TEST_F(OcclusionCullingTest, AClosedPortalComponentClosesItsGateWhenTheDataLoads)
{
    m_Portal->SetOpen(false);
    LoadLevel(Rooms());
    EXPECT_EQ((std::vector<bool>{false, false, false}), Drawn());
    m_Portal->GetGameObject().SetActive(false);
    EXPECT_EQ((std::vector<bool>{true, false, false}), Drawn()) << "an inactive portal never blocks";
}

TEST_F(OcclusionCullingTest, ACameraInNoCellCullsByItsFrustum)
{
    LoadLevel(Rooms());
    // Behind room A, outside every cell: the frustum alone decides.
    EXPECT_EQ((std::vector<bool>{true, true, true}), Drawn(Vector3f(0, 1.5f, -3)));
}

TEST_F(OcclusionCullingTest, APortalIndexPastTheDataIsReportedAndChangesNothing)
{
    LoadLevel(Rooms());
    Drawn();
    CapturedConsole console;
    GetRendererScene().SetPortalOpen(1, false);
    EXPECT_EQ(1, console.Count("Invalid portal index"));
    EXPECT_EQ((std::vector<bool>{true, false, false}), Drawn());
}

// No bytes, or a size of 0, never reach the kit: null and nothing reported
// (the kit would report a block it cannot read as damaged).
TEST_F(OcclusionCullingTest, AnEmptyBlockLoadsNoDataAndSaysNothing)
{
    IUmbra& module = GetUmbraModuleSlot().Get();
    ASSERT_NE(nullptr, GetUmbraModuleSlot().GetInstalled()) << "the occlusion module is installed";
    const std::vector<uint8_t> block = Rooms();
    CapturedConsole console;
    EXPECT_EQ(nullptr, module.LoadOcclusionData(block.data(), 0));
    EXPECT_EQ(nullptr, module.LoadOcclusionData(nullptr, block.size()));
    EXPECT_EQ(std::string(), console.Text());
    // The same bytes with their size load.
    OcclusionKit::Data* data = module.LoadOcclusionData(block.data(), block.size());
    EXPECT_NE(nullptr, data);
    module.ReleaseOcclusionData(data);
}

// Unusable blocks are refused on load with a warning: no data, frustum culling.
TEST_F(OcclusionCullingTest, DamagedOrForeignDataLeavesFrustumCulling)
{
    std::vector<uint8_t> truncated = Rooms();
    truncated.resize(truncated.size() - 5);
    std::vector<uint8_t> foreign = Rooms();
    foreign[1] = 'X';
    const struct
    {
        const char* what;
        std::vector<uint8_t> block;
        const char* message;
    } kCases[] = {
        {"truncated", truncated, "The level's occlusion data (m_PVSData) is damaged: its counts"},
        {"another magic", foreign, "Loading deprecated Occlusion Culling is not supported."},
    };
    for (const auto& c : kCases)
    {
        CapturedConsole console;
        LoadLevel(c.block);
        EXPECT_EQ(1, console.Count(c.message)) << c.what << console.Text();
        EXPECT_FALSE(m_Settings->HasOcclusionData()) << c.what;
        EXPECT_EQ((std::vector<bool>{true, true, true}), Drawn()) << c.what;
    }
}

TEST_F(OcclusionCullingTest, LoadedDataIsStoredAgainAndLeavingTheLevelEmptiesTheStaticRange)
{
    LoadLevel(Rooms());
    Drawn();
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*m_Settings, bytes, 0));
    const std::vector<uint8_t> block = Rooms();
    ASSERT_GE(bytes.size(), 4 + block.size());
    EXPECT_TRUE(std::equal(block.begin(), block.end(), bytes.begin() + 4)) << "the block as loaded";

    SetManagerInContext(kSceneSettingsIndex, m_Previous);
    DestroySingleObject(m_Settings);
    m_Settings = nullptr;
    EXPECT_EQ(nullptr, GetRendererScene().GetOcclusionData()) << "let go before the data went";
    EXPECT_EQ((std::vector<bool>{true, true, true}), Drawn());
    EXPECT_EQ(0, GetRendererScene().GetStaticObjectCount());
}

// A level's settings are read on the loading thread while the level before
// still renders: only their integration on the main thread hands the new
// data to the renderer scene.
TEST_F(OcclusionCullingTest, ReadingTheNextLevelsSettingsLeavesTheSceneAloneUntilTheyAreIntegrated)
{
    LoadLevel(Rooms());
    Drawn();
    const OcclusionKit::Data* inUse = GetRendererScene().GetOcclusionData();
    ASSERT_NE(nullptr, inUse);
    ASSERT_EQ(2, GetRendererScene().GetStaticObjectCount());

    SceneSettings* next = static_cast<SceneSettings*>(
        Object::CreateByClassID(ClassID_SceneSettings, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(ReadObjectFromVector(*next, StoredLevel(Rooms()), 0));
    ASSERT_TRUE(next->HasOcclusionData());
    EXPECT_EQ(inUse, GetRendererScene().GetOcclusionData()) << "the read touched the scene";
    EXPECT_EQ(2, GetRendererScene().GetStaticObjectCount());

    next->OnCreatedOrLoaded(kAwakeIntegratedFromFile);
    EXPECT_EQ(nullptr, GetRendererScene().GetOcclusionData()) << "rebuilt before the next camera";
    DestroySingleObject(next);
}

// The camera's cull with lights, as a frame runs it, through the data or not.
class OcclusionLightCullingTest : public OcclusionCullingTest
{
protected:
    void SetUp() override
    {
        OcclusionCullingTest::SetUp();
        if (HasFatalFailure())
            return;
        // Shadows reach 40 units: the casters' planes keep all of room B.
        m_Quality.reset(new ShadowQualityScope());
        Drawn(); // the camera in room A
    }
    void TearDown() override
    {
        m_Quality.reset();
        OcclusionCullingTest::TearDown();
    }
    CameraSceneCullOutput* Cull(bool occlusion)
    {
        RunPreRenderUpdates();
        return CullCameraScene(*m_Camera, kCullFlagNeedsLighting | (occlusion ? kCullFlagOcclusionCull : 0), nullptr);
    }
    Light& MakePointLight(const Vector3f& position, float range)
    {
        Orvix::GameObject* go = MakeObject("lamp", "Light");
        Light& lamp = *static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
        lamp.SetType(kLightTypePoint);
        lamp.SetIntensity(1.0f);
        lamp.SetRange(range);
        go->GetTransform().SetPosition(position);
        lamp.OnTransformChanged();
        return lamp;
    }
    // Whether the cull keeps each light, in order.
    std::vector<bool> LightsKept(const std::vector<Light*>& lights, bool occlusion = true)
    {
        CameraSceneCullOutput* cull = Cull(occlusion);
        std::vector<bool> kept;
        for (Light* light : lights)
            kept.push_back(std::any_of(cull->lights.lights.begin(), cull->lights.lights.end(),
                                       [&](const ActiveLight& a) { return a.light == light; }));
        ReleaseCameraSceneCull(cull);
        return kept;
    }
    // Whether the static cube behind the door casts into the camera's view
    // for a sun whose light travels along `travel`.
    bool DoorCubeCasts(const Vector3f& travel, bool occlusion = true)
    {
        CameraSceneCullOutput* cull = Cull(occlusion);
        ShadowCullData shadow;
        SetupShadowCullData(*m_Camera, shadow);
        std::vector<AABB> receivers;
        SetupShadowCullOcclusion(cull->scene, shadow, receivers);
        RendererScene& scene = GetRendererScene();
        std::vector<AABB> boxes;
        for (int i = 0; i < scene.GetNodeCount(); ++i)
            boxes.push_back(scene.GetBounds(i));
        std::vector<int> kept(boxes.size());
        const int count = CullDirectionalShadowCasters(shadow, Normalize(travel), boxes.data(),
                                                       static_cast<int>(boxes.size()), kept.data());
        ReleaseCameraSceneCull(cull);
        return std::find(kept.begin(), kept.begin() + count, m_Static[0]->GetSceneHandle()) != kept.begin() + count;
    }

    std::unique_ptr<ShadowQualityScope> m_Quality;
};

// Lamps in room B (range 1.5, all inside it) and in room A: with the door
// closed B's lamp is culled; open, or without occlusion, it stays.
TEST_F(OcclusionLightCullingTest, ALightWhoseSphereLiesInAHiddenCellIsCulled)
{
    LoadLevel(Rooms());
    Light& inB = MakePointLight(Vector3f(0, 1.5f, 15), 1.5f);
    Light& inA = MakePointLight(Vector3f(0, 1.5f, 6), 1.5f);
    // A lamp in B whose sphere reaches through the wall into room A.
    Light& reaching = MakePointLight(Vector3f(0, 1.5f, 11), 2.0f);
    const std::vector<Light*> lamps = {&inB, &inA, &reaching};
    EXPECT_EQ((std::vector<bool>{true, true, true}), LightsKept(lamps)) << "the door open";
    m_Portal->SetOpen(false);
    EXPECT_EQ((std::vector<bool>{false, true, true}), LightsKept(lamps)) << "the door closed";
    EXPECT_EQ((std::vector<bool>{true, true, true}), LightsKept(lamps, false)) << "a cull without occlusion";
    m_Camera->GetGameObject().GetTransform().SetPosition(Vector3f(0, 1.5f, -3));
    EXPECT_EQ((std::vector<bool>{true, true, true}), LightsKept(lamps)) << "a camera in no cell";
}

TEST_F(OcclusionLightCullingTest, WithoutDataLightsAreCulledByTheFrustumAlone)
{
    Light& inB = MakePointLight(Vector3f(0, 1.5f, 15), 1.5f);
    Light& behind = MakePointLight(Vector3f(0, 1.5f, -10), 1.5f);
    EXPECT_EQ((std::vector<bool>{true, false}), LightsKept({&inB, &behind}));
}

// The door closed, room B hidden: B's cube throws its shadow into room A
// only for a sun shining from B towards A; shining away from A its shadow
// falls where nothing is seen, and the cube is no caster.
TEST_F(OcclusionLightCullingTest, ACasterInAHiddenRoomCastsOnlyWhenItsShadowCanReachTheVisibleOne)
{
    LoadLevel(Rooms());
    const Vector3f towardsA(0, -0.2f, -1), awayFromA(0, -0.2f, 1);
    EXPECT_TRUE(DoorCubeCasts(awayFromA)) << "the door open: room B shows";
    m_Portal->SetOpen(false);
    EXPECT_TRUE(DoorCubeCasts(towardsA)) << "its shadow falls into room A";
    EXPECT_FALSE(DoorCubeCasts(awayFromA)) << "its shadow stays in hidden room B";
    EXPECT_TRUE(DoorCubeCasts(awayFromA, false)) << "a cull without occlusion keeps the caster planes alone";
    m_Camera->GetGameObject().GetTransform().SetPosition(Vector3f(0, 1.5f, -3));
    EXPECT_TRUE(DoorCubeCasts(awayFromA)) << "a camera in no cell";
}

TEST_F(OcclusionLightCullingTest, WithoutDataTheCasterPlanesAloneDecide)
{
    EXPECT_TRUE(DoorCubeCasts(Vector3f(0, -0.2f, 1)));
}
} // namespace occlusion_culling_tests
