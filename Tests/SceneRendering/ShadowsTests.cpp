// Shadow maps: their size and keywords, the per-camera cache, and a cube
// that darkens the ground in the frames the forward loop draws on Mesa.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Camera/LightAttenuation.h"
#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Memory/AllocationCounts.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/ShadowMapCache.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/SceneRendering/Culling/LODGroup.h"
#include "Runtime/SceneRendering/Culling/LODGroupManager.h"
#include "Tests/Common/StoredLayer.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/SceneRendering/RendererScene/IntermediateRenderer.h"
#include "Runtime/SceneRendering/Shadows/Shadows.h"
#include "Runtime/SceneRendering/Shadows/ShadowsInternal.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderModuleServices.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Runtime/Textures/RenderTextures/TempRenderTextureManager.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"
#include "Tests/Common/FramePixels.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace shadows_tests
{
using Orvix::Material;

// --- Size -----------------------------------------------------------------------------------------

struct SizeCase
{
    const char* what;
    int lightType;
    float rect;          // the light's screen rectangle side in pixels
    int resolutionShift;
    int cascades;
    float videoMemoryMB;
    int expectedWidth;
    int expectedHeight;
};

TEST(ShadowMapSize, FollowsTheScreenTheResolutionAndTheMemory)
{
    const SizeCase cases[] = {
        {"sun, 640x480, very high, 1 GB: P(3.8 x 640)", kLightTypeDirectional, 0.0f, 0, 1, 1024.0f, 4096, 4096},
        {"sun below 480 MB: capped at 2048", kLightTypeDirectional, 0.0f, 0, 1, 256.0f, 2048, 2048},
        {"sun at low resolution: an eighth", kLightTypeDirectional, 0.0f, 3, 1, 1024.0f, 512, 512},
        {"sun with two cascades: half as high", kLightTypeDirectional, 0.0f, 0, 2, 1024.0f, 4096, 2048},
        {"sun with three cascades: one square tile", kLightTypeDirectional, 0.0f, 0, 3, 1024.0f, 4096, 4096},
        {"spot: P(2 x rect)", kLightTypeSpot, 100.0f, 0, 1, 1024.0f, 256, 256},
        {"spot: a fractional rect rounds up", kLightTypeSpot, 32.25f, 0, 1, 1024.0f, 128, 128},
        {"spot: at least 16", kLightTypeSpot, 1.0f, 3, 1, 1024.0f, 16, 16},
        {"spot below 480 MB: at most 1024", kLightTypeSpot, 900.0f, 0, 1, 256.0f, 1024, 1024},
        {"point: P(rect), at most 512 below 480 MB", kLightTypePoint, 900.0f, 0, 1, 256.0f, 512, 512},
        {"point: 1024 from 480 MB", kLightTypePoint, 900.0f, 0, 1, 480.0f, 1024, 1024},
        {"point: a fractional rect rounds up", kLightTypePoint, 64.5f, 0, 1, 1024.0f, 128, 128},
    };
    for (const SizeCase& c : cases)
    {
        ShadowMapSizeRequest request;
        request.lightType = c.lightType;
        request.viewportWidth = 640.0f;
        request.viewportHeight = 480.0f;
        request.lightRectWidth = request.lightRectHeight = c.rect;
        request.resolutionShift = c.resolutionShift;
        request.cascadeCount = c.cascades;
        request.videoMemoryMB = c.videoMemoryMB;
        request.maxRenderTextureSize = 8192;
        request.maxCubeMapSize = 8192;
        int width = 0, height = 0;
        CalculateShadowMapSize(request, width, height);
        EXPECT_EQ(c.expectedWidth, width) << c.what;
        EXPECT_EQ(c.expectedHeight, height) << c.what;
    }
}

TEST(ShadowMapSize, TheDevicesLargestTargetCapsIt)
{
    ShadowMapSizeRequest request;
    request.viewportWidth = 640.0f;
    request.viewportHeight = 480.0f;
    request.videoMemoryMB = 1024.0f;
    request.maxRenderTextureSize = 1024;
    int width = 0, height = 0;
    CalculateShadowMapSize(request, width, height);
    EXPECT_EQ(1024, width);
    EXPECT_EQ(1024, height);
}

TEST(ShadowMapSize, TheMemoryBudgetHalvesUntilItFitsAndRefusesTinyMaps)
{
    // 1 MB of video memory: 30 percent is 307 KB; a 4-byte 512 map takes 1024 KB.
    int width = 512, height = 512;
    EXPECT_TRUE(FitShadowMapToMemoryBudget(width, height, 1, false, 1.0f, 0.0f));
    EXPECT_EQ(256, width); // 256 KB fits
    EXPECT_EQ(256, height);

    width = height = 512;
    EXPECT_TRUE(FitShadowMapToMemoryBudget(width, height, 1, false, 1024.0f, 0.0f));
    EXPECT_EQ(512, width);

    // Nothing left: halved down to the floor, and refused.
    width = height = 64;
    EXPECT_FALSE(FitShadowMapToMemoryBudget(width, height, 1, false, 1.0f, 1024.0f));
}

// --- Keywords and values -------------------------------------------------------------------------

TEST(ShadowKeywords, NoShadowsLeavesOnlyShadowsOff)
{
    KeywordMask keywords;
    for (int k = 5; k <= 12; ++k)
        keywords.Set(k, true);
    keywords.Set(0, true); // SPOT stays
    SetNoShadowsKeywords(keywords);
    EXPECT_TRUE(keywords.Has(GetOrCreateShaderKeyword("SHADOWS_OFF")));
    for (int k = 6; k <= 12; ++k)
        EXPECT_FALSE(keywords.Has(k)) << GetShaderKeywordName(k);
    EXPECT_TRUE(keywords.Has(0));
}

TEST(ShadowKeywords, EachLightTypeTakesItsOwnSampling)
{
    struct Case
    {
        int lightType;
        int shadowType;
        bool screenSpace;
        bool softAllowed;
        std::vector<const char*> on;
        std::vector<const char*> off;
    };
    const Case cases[] = {
        {kLightTypeDirectional, 1, false, true, {"SHADOWS_DEPTH"}, {"SHADOWS_OFF", "SHADOWS_CUBE", "SHADOWS_SOFT"}},
        {kLightTypeSpot, 2, false, true, {"SHADOWS_DEPTH", "SHADOWS_SOFT"}, {"SHADOWS_OFF", "SHADOWS_SCREEN"}},
        {kLightTypeSpot, 2, false, false, {"SHADOWS_DEPTH"}, {"SHADOWS_SOFT"}},
        {kLightTypePoint, 1, false, true, {"SHADOWS_CUBE"}, {"SHADOWS_DEPTH", "SHADOWS_NATIVE"}},
        {kLightTypeDirectional, 1, true, true, {"SHADOWS_SCREEN"}, {"SHADOWS_DEPTH", "SHADOWS_OFF"}},
    };
    for (const Case& c : cases)
    {
        KeywordMask keywords;
        SetNoShadowsKeywords(keywords);
        SetShadowsKeywords(keywords, c.lightType, c.shadowType, c.screenSpace, c.softAllowed);
        for (const char* name : c.on)
            EXPECT_TRUE(keywords.Has(GetOrCreateShaderKeyword(name))) << name << " for type " << c.lightType;
        for (const char* name : c.off)
            EXPECT_FALSE(keywords.Has(GetOrCreateShaderKeyword(name))) << name << " for type " << c.lightType;
    }
}

TEST(ShadowFade, StartsAFifthOfTheRadiusBeforeTheDistance)
{
    const Vector4f fade = CalculateShadowFadeParams(100.0f, 0.75f, 20.0f, 20.0f);
    EXPECT_FLOAT_EQ(0.25f, fade.x);
    EXPECT_FLOAT_EQ(5.0f, fade.y);
    EXPECT_FLOAT_EQ(1.0f / 4.0f, fade.z);
    EXPECT_FLOAT_EQ(-16.0f / 4.0f, fade.w);
    const Vector4f none = CalculateShadowFadeParams(100.0f, 1.0f, 20.0f, 0.0f);
    EXPECT_TRUE(std::isinf(none.y));
    EXPECT_FLOAT_EQ(1.0f, none.w);
}

// --- Cache ---------------------------------------------------------------------------------------

TEST(ShadowMapCacheTest, KeepsTheFirstEntryOfALightAndEmptiesOnClear)
{
    ShadowMapCache* cache = ShadowMapCache::Create();
    Matrix4x4f first[4], second[4];
    first[0].SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    second[0].SetScale(Vector3f(3.0f, 3.0f, 3.0f));
    ShadowCascadeValues values;
    values.cascadeCount = 2;
    values.splitDistances[1] = 7.0f;
    EXPECT_EQ(nullptr, ShadowMapCache::Find(*cache, nullptr));
    ShadowMapCache::Insert(*cache, values, nullptr, nullptr, first);
    values.cascadeCount = 4;
    ShadowMapCache::Insert(*cache, values, nullptr, nullptr, second);
    EXPECT_EQ(1, cache->GetCount());
    CachedShadowMap* entry = ShadowMapCache::Find(*cache, nullptr);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(2, entry->cascadeCount);
    EXPECT_FLOAT_EQ(7.0f, entry->splitDistances[1]);
    EXPECT_FLOAT_EQ(2.0f, entry->worldToShadow[0][0]);
    ShadowMapCache::Clear(*cache);
    EXPECT_EQ(0, cache->GetCount());
    EXPECT_EQ(nullptr, ShadowMapCache::Find(*cache, nullptr));
    ShadowMapCache::Destroy(cache);
    ShadowMapCache::Destroy(nullptr);
}

// --- Pixels --------------------------------------------------------------------------------------

// 128 x 128: a camera 10 units above the origin looking straight down
// (screen up is +z); a grey ground from -5 to 5 and a unit cube standing on
// it at the origin; a white sun shining along (1, -1, 0), so the cube's
// shadow falls on the ground between x = 0.5 and 1.5; flat ambient 0.2.
class ShadowPixelTest : public SunAndCubePixelTest
{
protected:
    void SetUp() override
    {
        SunAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Sun->SetShadows(1);
    }

    // Point lights' maps hold distances in float colour targets.
    static bool HasFloatColourTargets()
    {
        const GpuCapabilities& caps = GetGraphicsCaps();
        return caps.supportsRenderTextureFormat[kRTFormatRFloat] || caps.supportsRenderTextureFormat[kRTFormatRHalf];
    }
    // The sun dark and a white point light with shadows at the position.
    void MakeShadowedLamp(const Vector3f& position)
    {
        m_Sun->SetShadows(0);
        m_Sun->SetIntensity(0.0f);
        MakeLamp(position, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 20.0f).SetShadows(1);
    }


    static void ExpectGrey(int expected, const std::vector<int>& pixel, const char* where)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected, pixel[c], 3) << where << " channel " << c;
    }

};

TEST_F(ShadowPixelTest, TheCubeDarkensTheGroundToAmbientWhereItBlocksTheSun)
{
    const FramePixels frame = RenderFrame();
    ExpectGrey(Expected(false), Ground(frame, 1.0f, 0.0f), "in the shadow");
    ExpectGrey(Expected(false), Ground(frame, 1.3f, 0.3f), "in the shadow's far corner");
    ExpectGrey(Expected(true), Ground(frame, -1.5f, 0.0f), "on the sun's side");
    ExpectGrey(Expected(true), Ground(frame, 1.0f, 1.5f), "beside the shadow");
    ExpectGrey(Expected(true), Ground(frame, 2.5f, 0.0f), "past the shadow");
    // The map went back to the pool with the camera's render.
    ASSERT_NE(nullptr, GetTempRenderTextureManager());
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());
    EXPECT_EQ(1, GetTempRenderTextureManager()->GetFreeCount());
}

// Graphics.DrawMesh's cube in place of the scene's, queued for every
// camera and for this camera alone: each casts as the scene's cube does,
// and one asked not to cast leaves the ground lit.
TEST_F(ShadowPixelTest, DrawnMeshesCastAsSceneRenderersDo)
{
    m_Cube->SetEnabled(false);
    Matrix4x4f place;
    place.SetTranslate(Vector3f(0.0f, 0.5f, 0.0f));
    Mesh* cube = MakeCube();
    struct Case
    {
        Camera* camera;
        int castShadows;
        bool shadowed;
    };
    const Case cases[] = {{nullptr, 1, true}, {m_Camera, 1, true}, {nullptr, 0, false}};
    for (const Case& c : cases)
    {
        AddMeshIntermediateRenderer(place, cube, m_Material, 0, c.castShadows, true, 0, c.camera);
        const FramePixels frame = RenderFrame();
        ExpectGrey(Expected(!c.shadowed), Ground(frame, 1.0f, 0.0f), c.camera != nullptr ? "the camera's" : "the scene's");
        ExpectGrey(Expected(true), Ground(frame, -1.5f, 0.0f), "on the sun's side");
        ClearFrameIntermediateRenderers();
    }
}

// A cube up and to the side of the view, where the camera does not see it,
// throws its shadow onto the ground it shows: as a caster it counts as seen.
TEST_F(ShadowPixelTest, ACasterTheCameraDoesNotSeeCountsAsVisible)
{
    MeshRenderer* aside = MakeRenderer("aside", MakeCube(), Vector3f(-7.0f, 3.0f, 0.0f));
    m_Sun->SetShadows(0);
    RenderFrame();
    EXPECT_FALSE(aside->IsVisibleInScene()) << "outside the camera's view";
    m_Sun->SetShadows(1);
    const FramePixels frame = RenderFrame();
    ExpectGrey(Expected(false), Ground(frame, -4.0f, 0.0f), "its shadow in view");
    EXPECT_TRUE(aside->IsVisibleInScene()) << "seen as the sun's caster";
}

// The cube at the origin is level 0 of a group and a second cube at x = -3
// its level 1: the camera shows level 0, so only its shadow falls; forcing
// level 1 swaps which shadow the ground shows.
TEST_F(ShadowPixelTest, OnlyTheLevelTheCameraShowsCastsAShadow)
{
    const bool ownsManager = GetLODGroupManagerPtr() == nullptr;
    if (ownsManager)
        CreateGlobalLODGroupManager();
    GetLODGroupManager().Clear();
    MeshRenderer* other = MakeRenderer("level 1", MakeCube(), Vector3f(-3.0f, 0.5f, 0.0f));
    Orvix::GameObject* holder = MakeObject("group", "LODGroup");
    LODGroup& group = *static_cast<LODGroup*>(holder->QueryComponentExactClassID(ClassID_LODGroup));
    std::vector<LOD> lods(2);
    // Thresholds small enough for level 0 at the camera's distance whatever the quality's bias.
    lods[0].screenRelativeHeight = 0.02f;
    lods[1].screenRelativeHeight = 0.005f;
    lods[0].renderers.resize(1);
    lods[1].renderers.resize(1);
    lods[0].renderers[0].renderer = PPtr<Renderer>(m_Cube->GetInstanceID());
    lods[1].renderers[0].renderer = PPtr<Renderer>(other->GetInstanceID());
    group.SetLODs(lods);

    FramePixels frame = RenderFrame();
    ExpectGrey(Expected(false), Ground(frame, 1.0f, 0.0f), "level 0's shadow");
    ExpectGrey(Expected(true), Ground(frame, -2.0f, 0.0f), "where level 1 would cast");
    group.ForceLOD(1);
    frame = RenderFrame();
    ExpectGrey(Expected(true), Ground(frame, 1.0f, 0.0f), "level 0 hidden");
    ExpectGrey(Expected(false), Ground(frame, -2.0f, 0.0f), "level 1's shadow");
    holder->SetActive(false);
    if (ownsManager)
        DestroyGlobalLODGroupManager();
}

// The camera's per-layer cull distances hold for casters too: the cube
// 9 to 10 m below the camera, on layer 8, casts while the layer's distance
// is 0 (no limit) or reaches it, along the view or from the camera, and
// nothing once the distance stops short of it.
TEST_F(ShadowPixelTest, ALayersCullDistanceCutsItsCastersOff)
{
    m_Cube->GetGameObject().SetLayer(8);
    const struct
    {
        bool spherical;
        float distance;
        bool shadowed;
    } cases[] = {{false, 0.0f, true}, {false, 20.0f, true}, {false, 5.0f, false},
                 {true, 0.0f, true},  {true, 20.0f, true},  {true, 5.0f, false}};
    for (const auto& c : cases)
    {
        float distances[kCameraLayerCount] = {};
        distances[8] = c.distance;
        m_Camera->SetLayerCullDistances(distances);
        m_Camera->SetLayerCullSpherical(c.spherical);
        const FramePixels frame = RenderFrame();
        const std::string what =
            std::string(c.spherical ? "spherical " : "planar ") + std::to_string(c.distance) + ": behind the cube";
        ExpectGrey(Expected(!c.shadowed), Ground(frame, 1.0f, 0.0f), what.c_str());
        ExpectGrey(Expected(true), Ground(frame, -1.5f, 0.0f), "on the sun's side");
    }
}

// A layer of 32 or more, as a damaged file can store it, is in no camera's
// or light's mask: the cube casts on layer 8 and not on 40, which wraps to 8.
TEST_F(ShadowPixelTest, ACasterOnALayerPastTheMasksCastsNothing)
{
    const struct
    {
        uint32_t layer;
        bool shadowed;
    } cases[] = {{8, true}, {40, false}, {32, false}, {0x80000000u, false}};
    for (const auto& c : cases)
    {
        LoadStoredLayer(m_Cube->GetGameObject(), c.layer);
        const FramePixels frame = RenderFrame();
        const std::string what = "layer " + std::to_string(c.layer) + ": behind the cube";
        ExpectGrey(Expected(!c.shadowed), Ground(frame, 1.0f, 0.0f), what.c_str());
    }
}

// A forward camera's lightmapped renderers cast no realtime shadow of a
// light baked into the lightmaps (actually lightmapped, lightmapping 1):
// the lightmaps hold it. Without a lightmap, or for a light not baked
// that way, the cube casts.
TEST_F(ShadowPixelTest, LightmappedCastersLeaveABakedLightsShadowToTheLightmaps)
{
    const struct
    {
        const char* what;
        int lightmapIndex;
        bool actuallyLightmapped;
        int lightmapping;
        bool shadowed;
    } cases[] = {{"lightmapped cube, baked light", 0, true, 1, false},
                 {"no lightmap, baked light", -1, true, 1, true},
                 {"lightmapped cube, light not actually lightmapped", 0, false, 1, true},
                 {"lightmapped cube, light mixed", 0, true, 2, true},
                 {"lightmapped cube, realtime light", 0, true, 4, true}};
    for (const auto& c : cases)
    {
        m_Cube->SetLightmapIndex(c.lightmapIndex, kLightmapStatic);
        m_Sun->SetActuallyLightmapped(c.actuallyLightmapped);
        m_Sun->SetLightmapping(c.lightmapping);
        const FramePixels frame = RenderFrame();
        ExpectGrey(Expected(!c.shadowed), Ground(frame, 1.0f, 0.0f), c.what);
    }
}

TEST_F(ShadowPixelTest, TheShadowEdgeLiesWhereTheCubesTopEdgeProjects)
{
    // The shadow ends at x = 1.5; scan the row z = 0 for the first lit texel.
    const FramePixels frame = RenderFrame();
    const float pixelsPerUnit = (kSize / 2) / (10.0f * std::tan(30.0f * 3.14159265f / 180.0f));
    const int start = kSize / 2 + static_cast<int>(0.8f * pixelsPerUnit);
    int edge = -1;
    for (int x = start; x < kSize; ++x)
    {
        if (frame.RGBA(x, kSize / 2)[0] > (Expected(false) + Expected(true)) / 2)
        {
            edge = x;
            break;
        }
    }
    const float expectedEdge = kSize / 2 + 1.5f * pixelsPerUnit;
    EXPECT_NEAR(expectedEdge, static_cast<float>(edge), 2.0f);
}

TEST_F(ShadowPixelTest, NoShadowsWithoutTheLightsTypeTheQualityOrACaster)
{
    const char* const cases[] = {"light type 0", "quality shadows 0", "cube casts none"};
    for (int i = 0; i < 3; ++i)
    {
        m_Sun->SetShadows(i == 0 ? 0 : 1);
        SetQualityShadows(i == 1 ? 0 : 1);
        m_Cube->SetCastShadows(i == 2 ? 0 : 1);
        const FramePixels frame = RenderFrame();
        ExpectGrey(Expected(true), Ground(frame, 1.0f, 0.0f), cases[i]);
        EXPECT_TRUE(Glintor::GetGlobalShaderState().m_Keywords.Has(GetOrCreateShaderKeyword("SHADOWS_OFF"))) << cases[i];
    }
}
}

namespace shadows_tests
{
TEST(ShadowFadeTest, TheStableFitSphereSitsAheadOfTheCameraByItsFieldOfView)
{
    const struct
    {
        bool orthographic;
        float fov;
        float offset;
    } cases[] = {{true, 60.0f, 0.4f}, {false, 60.0f, 0.4f * (2.0f / 3.0f)}, {false, 180.0f, 0.0f},
                 {false, 200.0f, 0.0f}, {false, -20.0f, 0.4f}, {false, 0.0f, 0.4f}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.offset, GetShadowSphereOffset(c.orthographic, c.fov), 1e-6f) << c.orthographic << " " << c.fov;
}

TEST(ShadowFadeTest, CloseFitFadesByViewDepthAndStableFitByTheSphere)
{
    ShadowCullData cull;
    cull.cameraPosition = Vector3f(1.0f, 2.0f, 3.0f);
    cull.shadowDistance = 50.0f;
    cull.farClip = 100.0f;
    float distance = 0.0f, radius = 0.0f;
    Vector4f centre = SetupShadowFadeCenter(cull, distance, radius);
    EXPECT_EQ(Vector4f(1.0f, 2.0f, 3.0f, 0.0f), centre);
    EXPECT_EQ(50.0f, distance);
    EXPECT_EQ(50.0f, radius);
    // The fade runs over the last fifth of the radius before the distance.
    const Vector4f fade = CameraShadowFadeParams(cull);
    EXPECT_FLOAT_EQ(0.0f, fade.x);
    EXPECT_NEAR(0.0f, 40.0f * fade.z + fade.w, 1e-5f);
    EXPECT_NEAR(1.0f, 50.0f * fade.z + fade.w, 1e-5f);

    cull.stableFit = true;
    cull.shadowFadeCenter = Vector3f(1.0f, 2.0f, 20.0f);
    cull.shadowFadeRadius = 36.0f;
    centre = SetupShadowFadeCenter(cull, distance, radius);
    EXPECT_EQ(Vector4f(1.0f, 2.0f, 20.0f, 1.0f), centre);
    EXPECT_EQ(50.0f, distance);
    EXPECT_EQ(36.0f, radius);
}
}

namespace shadows_tests
{
// A caster far up the sun's ray (a parked object, say) stretched the map's
// depth range until the near shadow vanished: casters before the receivers
// are flattened onto the map's near plane instead.
TEST_F(ShadowPixelTest, AFarCasterUpTheSunsRayKeepsTheNearShadow)
{
    MakeRenderer("parked", MakeCube(), Vector3f(-99999.0f, 99999.0f, 30.0f));
    const FramePixels frame = RenderFrame();
    ExpectGrey(Expected(false), Ground(frame, 1.0f, 0.0f), "in the shadow");
    ExpectGrey(Expected(true), Ground(frame, -1.5f, 0.0f), "on the sun's side");
    ExpectGrey(Expected(true), Ground(frame, 2.5f, 0.0f), "past the shadow");
}
}

namespace shadows_tests
{
// A spot light at (-3, 3, 0) shining along (1, -1, 0) with the sun dark: its
// additive pass leaves the ground behind the cube (x 0.75 to 2.25) at the
// ambient, and lights the ground before and past the shadow.
TEST_F(ShadowPixelTest, ASpotLightsShadowFallsBehindTheCube)
{
    m_Sun->SetShadows(0);
    m_Sun->SetIntensity(0.0f);
    MakeSpot(Vector3f(-3.0f, 3.0f, 0.0f),
             AxisRotation(Vector3f(0.0f, 1.0f, 0.0f), 90.0f) * AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 45.0f), 20.0f,
             120.0f)
        .SetShadows(1);

    const FramePixels frame = RenderFrame();
    // The spot's Lambert term at a ground point x along the row z = 0, times its falloff over the range.
    auto expectedAt = [](float x) {
        const float dx = x + 3.0f;
        const float lambert = 3.0f / std::sqrt(dx * dx + 9.0f) * LightAttenuation((dx * dx + 9.0f) / 400.0f);
        return static_cast<int>(std::lround(255.0f * 0.5f * (lambert + 0.2f)));
    };
    ExpectGrey(Expected(false), Ground(frame, 1.5f, 0.0f), "in the spot's shadow");
    ExpectGrey(expectedAt(-1.5f), Ground(frame, -1.5f, 0.0f), "before the cube");
    ExpectGrey(expectedAt(3.5f), Ground(frame, 3.5f, 0.0f), "past the shadow");
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());
}
}

namespace shadows_tests
{
// The passes of one camera render draw each light's map once: the second
// asks the cache. Clearing it gives the map back to the pool.
TEST_F(ShadowPixelTest, TwoPassesOfOneRenderDrawTheMapOnceAndClearingBalancesThePool)
{
    RunPreRenderUpdates();
    CameraSceneCullOutput* cull = CullCameraScene(*m_Camera, kCullFlagNeedsLighting, nullptr);
    ASSERT_NE(nullptr, cull);
    ASSERT_TRUE(cull->lights.hasMainLight);
    ShadowCullData shadowCull;
    SetupShadowCullData(*m_Camera, shadowCull);
    ShadowMapCache* cache = ShadowMapCache::Create();
    RenderLightShadowMaps(m_Camera->GetRenderLoop(), cull->lights, shadowCull, *cache);
    const CachedShadowMap* first = ShadowMapCache::Find(*cache, m_Sun);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, first->shadowMap);
    Object* map = first->shadowMap;
    RenderLightShadowMaps(m_Camera->GetRenderLoop(), cull->lights, shadowCull, *cache);
    EXPECT_EQ(1, cache->GetCount());
    EXPECT_EQ(map, ShadowMapCache::Find(*cache, m_Sun)->shadowMap);
    EXPECT_EQ(1, GetTempRenderTextureManager()->GetInUseCount());
    ShadowMapCache::Clear(*cache);
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());
    EXPECT_EQ(1, GetTempRenderTextureManager()->GetFreeCount());
    ShadowMapCache::Destroy(cache);
    ReleaseCameraSceneCull(cull);
}
}

namespace shadows_tests
{
// The camera's cull starts each shadowed light's caster cull on the job
// system and keeps a record of it, which drawing the map then waits on: the
// sun's casters are the cube and the ground but not a cube far beside the
// view, a shadowed spot light's only what meets its volume, and a light
// without shadows gets no record. The maps drawn from the records still
// shadow the ground; the records go with the cull.
TEST_F(ShadowPixelTest, TheCullStartsEachShadowedLightsCasterJobs)
{
    const bool ownScheduler = GetJobScheduler() == nullptr;
    if (ownScheduler)
    {
        ASSERT_TRUE(CreateJobScheduler(2));
    }
    MeshRenderer* aside = MakeRenderer("cube aside", MakeCube(), Vector3f(200.0f, 0.5f, 0.0f));
    Light& spot = MakeSpot(Vector3f(-3.0f, 3.0f, 0.0f),
                           AxisRotation(Vector3f(0.0f, 1.0f, 0.0f), 90.0f) * AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 45.0f),
                           20.0f, 120.0f);
    spot.SetIntensity(0.1f);
    spot.SetShadows(1);
    Light& lamp = MakeLamp(Vector3f(3.0f, 3.0f, 3.0f), ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f), 20.0f);

    RunPreRenderUpdates();
    CameraSceneCullOutput* cull = CullCameraScene(*m_Camera, kCullFlagNeedsLighting, nullptr);
    ASSERT_NE(nullptr, cull);
    RendererScene& scene = *GetRendererScenePtr();
    auto castersOf = [&](const Light& light) {
        std::vector<BaseRenderer*> casters;
        for (const ActiveLight& active : cull->lights.lights)
        {
            if (active.light != &light)
                continue;
            ShadowedLight* record = static_cast<ShadowedLight*>(active.shadowedLight);
            EXPECT_EQ(light.GetShadows() != 0, record != nullptr) << "a record for a shadowed light only";
            if (record == nullptr)
                return casters;
            const int count = WaitForShadowCasters(*record);
            for (int i = 0; i < count; ++i)
                casters.push_back(scene.GetNode(record->casters[i]).renderer->GetSceneRenderer());
        }
        return casters;
    };
    auto has = [](const std::vector<BaseRenderer*>& casters, BaseRenderer* renderer) {
        return std::find(casters.begin(), casters.end(), renderer) != casters.end();
    };
    ASSERT_EQ(3u, cull->lights.lights.size());
    const std::vector<BaseRenderer*> sun = castersOf(*m_Sun);
    EXPECT_TRUE(has(sun, m_Cube));
    EXPECT_TRUE(has(sun, m_Ground));
    EXPECT_FALSE(has(sun, aside)) << "outside the planes that bound what can shadow the view";
    const std::vector<BaseRenderer*> spotCasters = castersOf(spot);
    EXPECT_TRUE(has(spotCasters, m_Cube));
    EXPECT_FALSE(has(spotCasters, aside)) << "outside the spot light's volume";
    EXPECT_TRUE(castersOf(lamp).empty());
    ReleaseCameraSceneCull(cull);

    const FramePixels frame = RenderFrame();
    ExpectGrey(Expected(false), Ground(frame, 1.0f, 0.0f), "in the sun's and the spot's shadow");
    if (ownScheduler)
        DestroyJobScheduler();
}

// the ground behind the cube (x 0.75 to 2.25 on the row z = 0) at the
// ambient, while the ground before the cube and past the shadow is lit.
TEST_F(ShadowPixelTest, APointLightsShadowFallsBehindTheCube)
{
    if (!HasFloatColourTargets())
        GTEST_SKIP() << "no float colour targets on this device";
    MakeShadowedLamp(Vector3f(-3.0f, 3.0f, 0.0f));
    const FramePixels frame = RenderFrame();
    auto expectedAt = [](float x, float z) {
        const float dx = x + 3.0f;
        const float squared = dx * dx + 9.0f + z * z;
        const float lambert = 3.0f / std::sqrt(squared) * LightAttenuation(squared / 400.0f);
        return static_cast<int>(std::lround(255.0f * 0.5f * (lambert + 0.2f)));
    };
    ExpectGrey(Expected(false), Ground(frame, 1.5f, 0.0f), "in the lamp's shadow");
    ExpectGrey(Expected(false), Ground(frame, 1.5f, 0.3f), "in the lamp's shadow, off the row");
    ExpectGrey(expectedAt(-1.5f, 0.0f), Ground(frame, -1.5f, 0.0f), "before the cube");
    ExpectGrey(expectedAt(3.5f, 0.0f), Ground(frame, 3.5f, 0.0f), "past the shadow");
    ExpectGrey(expectedAt(1.5f, 2.0f), Ground(frame, 1.5f, 2.0f), "beside the shadow");
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());
}
}

namespace shadows_tests
{
// Straight below a point light at (-1, 5, 0) the map's -y face holds the
// cube: its shadow reaches x = 0.875 beside the cube, and x = 1.5 is lit.
TEST_F(ShadowPixelTest, APointLightsDownwardFaceShadowsTooAndLightsBeyond)
{
    if (!HasFloatColourTargets())
        GTEST_SKIP() << "no float colour targets on this device";
    MakeShadowedLamp(Vector3f(-1.0f, 5.0f, 0.0f));
    const FramePixels frame = RenderFrame();
    ExpectGrey(Expected(false), Ground(frame, 0.7f, 0.0f), "in the lamp's shadow");
    const float dx = 2.5f;
    const float squared = dx * dx + 25.0f;
    const float lambert = 5.0f / std::sqrt(squared) * LightAttenuation(squared / 400.0f);
    const int lit = static_cast<int>(std::lround(255.0f * 0.5f * (lambert + 0.2f)));
    ExpectGrey(lit, Ground(frame, 1.5f, 0.0f), "past the shadow");
}
}

namespace shadows_tests
{
// Shadows need the build's shadows, the quality level's shadows, and for a
// sun a shadow distance; soft shadows need the build's soft shadows too.
TEST_F(ShadowPixelTest, TheBuildAndTheQualityLevelSwitchShadowsOff)
{
    BuildSettings* build =
        static_cast<BuildSettings*>(Object::CreateByClassID(ClassID_BuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, build);
    GameManager* previous = GetManagerPtrFromContext(kBuildSettingsIndex);
    SetManagerInContext(kBuildSettingsIndex, build);
    struct Case
    {
        const char* what;
        bool hasShadows, hasSoftShadows;
        int qualityShadows;
        float distance;
        bool deviceDisablesSoft;
        bool sun, spot, soft;
    };
    const Case cases[] = {
        {"everything on, soft quality", true, true, 2, 40.0f, false, true, true, true},
        {"hard quality: no soft shadows", true, true, 1, 40.0f, false, true, true, false},
        {"no soft shadows in the build", true, false, 2, 40.0f, false, true, true, false},
        {"the device disables soft shadows", true, true, 2, 40.0f, true, true, true, false},
        {"no shadows in the build", false, true, 2, 40.0f, false, false, false, false},
        {"quality shadows 0", true, true, 0, 40.0f, false, false, false, false},
        {"shadow distance 0: only local lights", true, true, 2, 0.0f, false, false, true, false},
    };
    bool& deviceDisablesSoft = GetGraphicsCaps().disableSoftShadows;
    const bool deviceWasDisablingSoft = deviceDisablesSoft;
    for (const Case& c : cases)
    {
        build->hasShadows = c.hasShadows;
        build->hasSoftShadows = c.hasSoftShadows;
        deviceDisablesSoft = c.deviceDisablesSoft;
        SetQualityShadows(c.qualityShadows);
        m_Quality->SetShadowDistance(c.distance);
        EXPECT_EQ(c.sun, ShadowsEnabledForLight(kLightTypeDirectional)) << c.what;
        EXPECT_EQ(c.spot, ShadowsEnabledForLight(kLightTypeSpot)) << c.what;
        EXPECT_EQ(c.soft, SoftShadowsEnabled()) << c.what;
    }
    deviceDisablesSoft = deviceWasDisablingSoft;
    SetManagerInContext(kBuildSettingsIndex, previous);
    DestroySingleObject(build);
}
}

namespace shadows_tests
{
// Once a camera has drawn its shadowed lights' maps, the records, caster
// lists and sort keys it keeps have grown to the scene: a further frame
// with the sun's map, a spot light's and a point light's takes nothing
// from the heap, and the shadows still fall.
TEST_F(ShadowPixelTest, AWarmShadowedFrameAllocatesNothing)
{
    struct Case
    {
        const char* what;
        bool spot, lamp, depthTexture;
        float x; // where on the row z = 0 the ground lies in a shadow
    };
    const Case cases[] = {{"the sun", false, false, false, 1.0f},
                          {"the sun and the camera's depth texture", false, false, true, 1.0f},
                          {"the sun and a spot light", true, false, false, 1.0f},
                          {"a point light", false, true, false, 1.5f}};
    for (const Case& c : cases)
    {
        if (c.lamp && !HasFloatColourTargets())
            continue;
        Light* added = nullptr;
        if (c.spot)
        {
            added = &MakeSpot(Vector3f(-3.0f, 3.0f, 0.0f),
                              AxisRotation(Vector3f(0.0f, 1.0f, 0.0f), 90.0f) *
                                  AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 45.0f),
                              20.0f, 120.0f);
            added->SetIntensity(0.1f);
            added->SetShadows(1);
        }
        if (c.lamp)
        {
            MakeShadowedLamp(Vector3f(-3.0f, 3.0f, 0.0f));
        }
        m_Camera->SetDepthTextureMode(c.depthTexture ? kDepthTextureModeDepth : 0);
        for (int warm = 0; warm < 3; ++warm)
            RenderFrame();
        RunPreRenderUpdates();
        SetAllocationCounting(true);
        m_Camera->StandaloneRender(kRenderFlagSetRenderTarget);
        SetAllocationCounting(false);
        uint32_t counts[kMemLabelCount];
        for (int label = 0; label < kMemLabelCount; ++label)
            counts[label] = GetAllocationCount(label);
        GetGLESDevice().PresentFrame();
        const FramePixels frame = ReadDumpedFrame(m_Frame++);
        for (int label = 0; label < kMemLabelCount; ++label)
            EXPECT_EQ(0u, counts[label]) << c.what << ": " << GetMemoryLabelName(label);
        ExpectGrey(Expected(false), Ground(frame, c.x, 0.0f), c.what);
        if (added != nullptr)
            added->GetGameObject().SetActive(false);
    }
    m_Camera->SetDepthTextureMode(0);
}
}

namespace shadows_tests
{
class NodeStandIn : public SceneNodeClient
{
public:
    AABB GetSceneWorldBounds() override { return AABB(); }
    void SetSceneHandle(int) override {}
    void OnSceneBecameVisible() override {}
    void OnSceneBecameInvisible() override {}
    void OnSceneWillRender() override {}
};

// A caster's visible node: the static list's visible nodes first, then the
// dynamic list's (scene indices from the static count on); none for a node
// the camera does not see, one of another renderer, or one the walk passed.
TEST(VisibleNodeWalk, FindsTheCamerasNodeOfEachCasterInSceneOrder)
{
    const int staticCount = 6;
    NodeStandIn renderers[6];
    SceneCullingResults visible;
    for (int index : {1, 4})
        visible.visible[0].push_back(index);
    for (int index : {0, 2, 5})
        visible.visible[1].push_back(index);
    // The scene node of each visible node: 1, 4, then 6, 8 and 11.
    for (int n = 0; n < 5; ++n)
        visible.nodes.push_back(VisibleRenderNode{&renderers[n], AABB(), 0, 1.0f});
    const struct
    {
        int sceneIndex;
        int renderer; // into `renderers`
        int expected;
    } walk[] = {
        {0, 5, -1}, {1, 0, 0},  {6, 2, 2},  {4, 5, -1}, {7, 5, -1}, {8, 3, 3},
        {11, 4, 4}, {1, 0, -1}, {12, 5, -1}, {-1, 0, -1},
    };
    ShadowsInternal::VisibleNodeWalk finder(&visible, staticCount);
    for (const auto& step : walk)
        EXPECT_EQ(step.expected, finder.Find(step.sceneIndex, &renderers[step.renderer])) << step.sceneIndex;
    ShadowsInternal::VisibleNodeWalk none(nullptr, staticCount);
    EXPECT_EQ(-1, none.Find(1, &renderers[0]));
}
}
