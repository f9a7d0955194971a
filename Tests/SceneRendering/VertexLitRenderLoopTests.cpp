// The vertex-lit loop: which passes it draws, its orders, and what the
// grey ground and cube look like through it under the sun.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Memory/AllocationCounts.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/SceneRendering/RenderLoops/RenderQueues.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/SceneRendering/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace vertex_lit_render_loop_tests
{
// One subshader with a "Vertex" pass (0) and a "VertexLM" pass (1).
const char* const kVertexAndLightmapShader =
    "Shader \"Test/VertexLit\" { SubShader {\n"
    " Pass { Tags { \"LightMode\" = \"Vertex\" } Color (1,0,0,1) }\n"
    " Pass { Tags { \"LightMode\" = \"VertexLM\" } Color (0,1,0,1) }\n"
    "} }\n";
// Forward passes only: no vertex-lit subshader.
const char* const kForwardOnlyShader =
    "Shader \"Test/ForwardOnly\" { SubShader {\n"
    " Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1,1,1,1) }\n"
    "} }\n";

RenderQueueEntry EntryOf(const Glintor::RuntimeShader* shader, uint32_t lightmapIndex)
{
    RenderQueueEntry entry = RenderQueueEntry();
    entry.shader = shader;
    entry.queue = 2000;
    entry.subshaderIndex = kSubshaderFromShader;
    entry.lightmapIndices = lightmapIndex | 0xFFFF0000u;
    entry.nodeIndex = 0;
    return entry;
}

// The pass indices each entry draws, in the list's order.
std::vector<int> DrawnPasses(const std::vector<RenderQueueEntry>& entries, int lightmapCount)
{
    dynamic_array<RenderQueueEntry> queue;
    for (const RenderQueueEntry& entry : entries)
        queue.push_back(entry);
    VisibleRenderNode node = VisibleRenderNode();
    ForwardFrameLights frame = ForwardFrameLights();
    frame.nodes = &node;
    VertexLitPassList list;
    BuildVertexLitPasses(queue, true, frame, lightmapCount, list);
    std::vector<int> passes;
    for (const VertexLitPassEntry& pass : list.passes)
        passes.push_back(static_cast<int>(pass.queueIndex * 10 + (pass.key & 0xFFu)));
    return passes;
}

class VertexLitPassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Lit = Shader::CreateFromText(EngineString(kVertexAndLightmapShader));
        m_Forward = Shader::CreateFromText(EngineString(kForwardOnlyShader));
        ASSERT_NE(nullptr, m_Lit);
        ASSERT_NE(nullptr, m_Forward);
    }
    void TearDown() override
    {
        DestroyObjectWithChecks(m_Lit);
        DestroyObjectWithChecks(m_Forward);
    }
    Shader* m_Lit = nullptr;
    Shader* m_Forward = nullptr;
};

TEST_F(VertexLitPassTest, ALightmappedObjectDrawsVertexLMAndOthersVertex)
{
    const Glintor::RuntimeShader* lit = m_Lit->GetRuntimeShader();
    ASSERT_NE(nullptr, lit);
    // Entry 0 names lightmap 0 of one: "VertexLM" (pass 1); entry 1 has
    // 0xFFFE: "Vertex" (pass 0).
    EXPECT_EQ((std::vector<int>{1, 10}), DrawnPasses({EntryOf(lit, 0), EntryOf(lit, 0xFFFE)}, 1));
    // Without lightmaps in the settings, an index alone lightmaps nothing.
    EXPECT_EQ((std::vector<int>{0, 10}), DrawnPasses({EntryOf(lit, 0), EntryOf(lit, 0xFFFE)}, 0));
    // A shader without a vertex-lit subshader is not drawn.
    EXPECT_EQ((std::vector<int>{}), DrawnPasses({EntryOf(m_Forward->GetRuntimeShader(), 0xFFFF)}, 0));
}

// Each loop's second pass requires soft vegetation; a quality level of the
// test's own switches it.
class SoftVegetationPassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CameraTest::EnsureClassesReady();
        m_Quality = static_cast<QualitySettings*>(
            Object::CreateByClassID(ClassID_QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, m_Quality);
        m_Previous = GetManagerPtrFromContext(kQualitySettingsIndex);
        SetManagerInContext(kQualitySettingsIndex, m_Quality);
        const char* const texts[2] = {
            "Shader \"Test/SoftVertex\" { SubShader {\n"
            " Pass { Tags { \"LightMode\" = \"Vertex\" } Color (1,0,0,1) }\n"
            " Pass { Tags { \"LightMode\" = \"Vertex\" \"RequireOptions\" = \"SoftVegetation\" } Color (0,1,0,1) }\n"
            "} }\n",
            "Shader \"Test/SoftForward\" { SubShader {\n"
            " Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1,0,0,1) }\n"
            " Pass { Tags { \"LightMode\" = \"ForwardBase\" \"RequireOptions\" = \"softvegetation\" } Color (0,1,0,1) }\n"
            "} }\n"};
        for (int i = 0; i < 2; ++i)
        {
            m_Shaders[i] = Shader::CreateFromText(EngineString(texts[i]));
            ASSERT_NE(nullptr, m_Shaders[i]);
        }
    }
    void TearDown() override
    {
        for (Shader* shader : m_Shaders)
            DestroyObjectWithChecks(shader);
        SetManagerInContext(kQualitySettingsIndex, m_Previous);
        DestroySingleObject(m_Quality);
    }
    std::vector<int> ForwardPasses()
    {
        dynamic_array<RenderQueueEntry> queue;
        queue.push_back(EntryOf(m_Shaders[1]->GetRuntimeShader(), 0xFFFF));
        VisibleRenderNode node = VisibleRenderNode();
        ActiveLights lights;
        ForwardFrameLights frame = ForwardFrameLights();
        frame.nodes = &node;
        frame.lights = &lights;
        ForwardPassList list;
        BuildForwardPasses(queue, true, frame, list);
        std::vector<int> passes;
        for (const ForwardPassEntry& pass : list.passes)
            passes.push_back(static_cast<int>(pass.key & 0xFFu));
        return passes;
    }
    QualitySettings* m_Quality = nullptr;
    GameManager* m_Previous = nullptr;
    Shader* m_Shaders[2] = {};
};

TEST_F(SoftVegetationPassTest, APassRequiringSoftVegetationDrawsOnlyWhileTheQualityLevelHasIt)
{
    Orvix::Material* material = Orvix::Material::CreateFromShader(m_Shaders[0]->GetInstanceID(), 0);
    for (const bool soft : {false, true})
    {
        m_Quality->SetSoftVegetation(soft);
        EXPECT_EQ(soft ? 1u : 0u, GetQualityPassOptionMask());
        const std::vector<int> both = soft ? std::vector<int>{0, 1} : std::vector<int>{0};
        EXPECT_EQ(both, DrawnPasses({EntryOf(m_Shaders[0]->GetRuntimeShader(), 0xFFFF)}, 0)) << "vertex lit, soft " << soft;
        EXPECT_EQ(both, ForwardPasses()) << "forward, soft " << soft;
        EXPECT_TRUE(material->IsPassAllowedByQuality(0));
        EXPECT_EQ(soft, material->IsPassAllowedByQuality(1));
    }
    DestroyObjectWithChecks(material);
}

TEST(VertexLitPassFilter, OnlyAlwaysAndTheLightmapsVertexModeDraw)
{
    struct Case
    {
        int mode;
        bool lightmapped, expected;
    } const cases[] = {
        {Glintor::kLightModeAlways, false, true},        {Glintor::kLightModeAlways, true, true},
        {Glintor::kLightModeVertex, false, true},        {Glintor::kLightModeVertex, true, false},
        {Glintor::kLightModeVertexLM, false, false},     {Glintor::kLightModeVertexLM, true, true},
        {Glintor::kLightModeForwardBase, false, false},  {Glintor::kLightModeForwardAdd, false, false},
        {Glintor::kLightModeShadowCaster, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, IsVertexLitPassEnabled(~0u, 0, c.mode, c.lightmapped)) << c.mode << " " << c.lightmapped;
}

TEST(VertexLitPassOrder, SmallerStaticBatchFirstWhereTheForwardLoopTakesTheLarger)
{
    RenderQueueEntry a = RenderQueueEntry(), b = RenderQueueEntry();
    a.queue = b.queue = 2000;
    a.staticBatchIndex = 1;
    b.staticBatchIndex = 2;
    const RenderQueueEntry queue[2] = {a, b};
    const VertexLitPassEntry first{0, kVertexLitPassFirst}, second{1, kVertexLitPassFirst};
    EXPECT_TRUE(VertexLitOpaquePassLess(queue, first, second));
    EXPECT_FALSE(VertexLitOpaquePassLess(queue, second, first));
    const ForwardPassEntry forwardFirst{0, kForwardPassFirst}, forwardSecond{1, kForwardPassFirst};
    EXPECT_TRUE(ForwardOpaquePassLess(queue, forwardSecond, forwardFirst));
}

// The shared ground and cube under a white sun along (1, -1, 0) and flat
// ambient 0.2, seen from 10 above by a vertex-lit camera.
class VertexLitPixelTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        const float half = 3.14159265f / 8.0f; // 45 degrees about x, then 90 about y
        const Quaternionf aboutY(0.0f, std::sin(3.14159265f / 4.0f), 0.0f, std::cos(3.14159265f / 4.0f));
        const Quaternionf aboutX(std::sin(half), 0.0f, 0.0f, std::cos(half));
        Light& sun = MakeWhiteSun(aboutY * aboutX);
        sun.SetShadows(1);
        m_Camera = &MakeCamera(Vector3f(0.0f, 10.0f, 0.0f), Quaternionf(0.70710678f, 0.0f, 0.0f, 0.70710678f));
        m_Camera->SetRenderingPath(kRenderPathVertexLit);
        m_Material = MakeGreyMaterial();
        MakeRenderer("ground", MakeGround(), Vector3f(0.0f, 0.0f, 0.0f));
        m_Cube = MakeRenderer("cube", MakeCube(), Vector3f(0.0f, 0.5f, 0.0f));
        StartFrameDump();
    }
};

TEST_F(VertexLitPixelTest, SurfacesFacingUpGetTheSunPerVertexAndNoShadow)
{
    ASSERT_EQ(kRenderPathVertexLit, m_Camera->CalculateRenderingPath());
    const FramePixels frame = RenderFrame();
    // Grey 0.5 x (twice the ambient + the sun's cos 45), the "Vertex" pass's lighting.
    const int lit = static_cast<int>(std::lround(255.0f * 0.5f * (2.0f * 0.2f + 0.70710678f)));
    const struct
    {
        float x, z;
        const char* where;
    } points[] = {{0.0f, 0.0f, "the cube's top"}, {1.0f, 0.0f, "where the forward loop draws its shadow"},
                  {-3.0f, 3.0f, "the open ground"}};
    for (const auto& point : points)
    {
        const std::vector<int> pixel = Ground(frame, point.x, point.z);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(lit, pixel[c], 3) << point.where << " channel " << c;
    }
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), frame.RGBA(1, 1)) << "the background";
}

// A lightmapped cube draws "Standard"'s lightmap pass: its albedo times twice
// the lightmap, without the sun; the ground beside keeps its "Vertex" light.
// The camera keeps the loop's pass lists and their sort's arrays: once
// they have grown, drawing the scene again takes nothing from the heap for them.
TEST_F(VertexLitPixelTest, AWarmFrameAllocatesNoPassListArrays)
{
    RenderFrame();
    RunPreRenderUpdates();
    m_Camera->StandaloneRender(kRenderFlagSetRenderTarget);
    RunPreRenderUpdates();
    SetAllocationCounting(true);
    m_Camera->StandaloneRender(kRenderFlagSetRenderTarget);
    const uint32_t arrays = GetAllocationCount(kMemDynamicArray);
    SetAllocationCounting(false);
    GetGLESDevice().PresentFrame();
    EXPECT_EQ(0u, arrays);
}

TEST_F(VertexLitPixelTest, ALightmappedSurfaceShowsItsAlbedoTimesTwiceTheLightmap)
{
    LightmapSettings* settings = static_cast<LightmapSettings*>(
        Object::CreateByClassID(ClassID_LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, settings);
    GameManager* previous = GetManagerPtrFromContext(kLightmapSettingsIndex);
    SetManagerInContext(kLightmapSettingsIndex, settings);
    Texture2D* lightmap = Texture2D::Create(2, 2, Orvix::kTexFormatRGBA32, false, true);
    ASSERT_NE(nullptr, lightmap);
    KeepAsset(lightmap->GetInstanceID());
    const ColorRGBA32 texel(128, 64, 32, 255);
    const ColorRGBA32 texels[4] = {texel, texel, texel, texel};
    ASSERT_TRUE(lightmap->SetPixels32(0, texels, 4));
    lightmap->UpdateImageData();
    settings->SetLightmaps({{lightmap->GetInstanceID(), 0}});
    m_Cube->SetLightmapIndex(0, kLightmapStatic);
    m_Cube->SetLightmapST(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), kLightmapStatic);

    const FramePixels frame = RenderFrame();
    const std::vector<int> top = Ground(frame, 0.0f, 0.0f);
    const int expected[3] = {128, 64, 32}; // 0.5 x 2 x the texel
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(expected[c], top[c], 3) << "the cube's top, channel " << c;
    const int lit = static_cast<int>(std::lround(255.0f * 0.5f * (2.0f * 0.2f + 0.70710678f)));
    EXPECT_NEAR(lit, Ground(frame, -3.0f, 3.0f)[0], 3) << "the open ground";

    SetManagerInContext(kLightmapSettingsIndex, previous);
    DestroySingleObject(settings);
}

// No sun and no ground: one big upward triangle whose corner A = (10.39, 0, 0)
// lies 1 under a lamp of range 3 beside the view of a vertex-lit camera 10
// above the origin. The view's centre takes A's light at A's weight.
class VertexLitLampPixelTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Camera = &MakeCamera(Vector3f(0.0f, 10.0f, 0.0f), Quaternionf(0.70710678f, 0.0f, 0.0f, 0.70710678f));
        m_Camera->SetRenderingPath(kRenderPathVertexLit);
        m_Material = MakeGreyMaterial();
        const std::vector<Vector3f> p = {Vector3f(10.39f, 0, 0), Vector3f(-10, 0, 10), Vector3f(-10, 0, -10)};
        const std::vector<Vector3f> n(3, Vector3f(0, 1, 0));
        MakeRenderer("triangle", NewMesh(p, n, {0, 1, 2, 0, 2, 1}), Vector3f(0.0f, 0.0f, 0.0f));
        Orvix::GameObject* go = MakeObject("lamp", "Light");
        m_Lamp = static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
        m_Lamp->SetType(kLightTypePoint);
        m_Lamp->SetRange(3.0f);
        go->GetTransform().SetPosition(Vector3f(10.39f, 1.0f, 0.0f));
        m_Lamp->OnTransformChanged();
        StartFrameDump();
    }
    int CentreRed() { return RenderFrame().RGBA(kSize / 2, kSize / 2)[0]; }
    Light* m_Lamp = nullptr;
};

// Seen at 60 degrees the lamp's sphere lies half a radius past the view's
// side, in the band where lights fade out; at 120 degrees it is in view.
// Per vertex, the fading lamp gives half the light it gives in view.
TEST_F(VertexLitLampPixelTest, ALampJustOutsideTheViewLightsVerticesByItsFade)
{
    m_Lamp->SetEnabled(false);
    const int unlit = CentreRed();
    m_Lamp->SetEnabled(true);
    const int fading = CentreRed() - unlit;
    m_Camera->SetFov(120.0f);
    const int inView = CentreRed() - unlit;
    EXPECT_GT(inView, 10) << "the lamp reaches the view's centre through A";
    EXPECT_NEAR(0.5f * inView, fading, 2.5f);
}
}
