// Reflection probes: their settings' checks, which probes a renderer is
// drawn with and how they blend, the realtime render schedule, and what a
// realtime probe captures.
#include <gtest/gtest.h>

#include <cstring>

#include <vector>

#include "Runtime/Camera/CameraEventHooks.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/SceneRendering/Sky/SkyboxRendering.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbe.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbeManager.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace reflection_probe_tests
{
// Adds a reflection probe manager to the scene fixture, with helpers that build probes, coloured
// surroundings and read back cube faces. Each test gets a new manager, so pool sizes and request
// counts start from nothing.
class ReflectionProbeTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        CreateReflectionProbeManager();
    }
    // The base class cleans up first, while the manager still exists, because a probe that goes
    // away takes its queued requests and pooled textures back through the manager.
    void TearDown() override
    {
        GroundAndCubePixelTest::TearDown();
        DestroyReflectionProbeManager();
    }
    // The size is the full edge length, not the half extent: size 2 at x = 1 covers x from 0 to 2.
    // The arrays are rebuilt last so that lookups see the finished probe.
    ReflectionProbe& MakeProbe(const Vector3f& position, const Vector3f& size, int importance = 1)
    {
        Orvix::GameObject* go = MakeObject("probe", "ReflectionProbe");
        go->GetTransform().SetPosition(position);
        ReflectionProbe& probe = *static_cast<ReflectionProbe*>(go->QueryComponentExactClassID(ClassID_ReflectionProbe));
        probe.SetBoxSize(size);
        probe.SetImportance(importance);
        GetReflectionProbes().RebuildProbeArrays();
        return probe;
    }
    // Rebuilds the probe arrays before each lookup, so tests may change a probe's importance or
    // box projection and call this without any other step.
    static ReflectionProbeBlendData Blend(const AABB& bounds, int usage, Transform* anchor = nullptr)
    {
        ReflectionProbeBlendData data;
        GetReflectionProbes().RebuildProbeArrays();
        GetReflectionProbes().CalculateBlendData(bounds, anchor, usage, data);
        return data;
    }
    // Realtime, refreshed only when asked, low range, 16 texels, cleared to black.
    static void MakeRealtime(ReflectionProbe& probe)
    {
        probe.SetResolution(16);
        probe.SetHDR(false);
        probe.SetClearFlags(2);
        probe.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        probe.SetRefreshMode(kReflectionProbeRefreshViaScripting);
        // Set last because switching to realtime queues the probe's first render, so the settings
        // above are already in place. Callers therefore start with one request pending and usually
        // run one Update to clear it before they count anything.
        probe.SetMode(kReflectionProbeRealtime);
    }
    // The blit shader is handed over directly, while the three cube shaders are registered under
    // their "Hidden/" names. Tests that inspect captured pixels call this before the first Update.
    void LoadCubeShaders()
    {
        const char* const kFiles[][2] = {{"DefaultResources/Internal-CubeCopy.shader", "Hidden/CubeCopy"},
                                         {"DefaultResources/Internal-CubeBlur.shader", "Hidden/CubeBlur"},
                                         {"DefaultResources/Internal-CubeBlend.shader", "Hidden/CubeBlend"}};
        Shader* copy = Shader::CreateFromText(EngineString(GameShaderText("DefaultResources/Internal-BlitCopy.shader").c_str()));
        ASSERT_NE(nullptr, copy);
        KeepAsset(copy->GetInstanceID());
        UseAsBlitCopyShader(*copy);
        for (const auto& file : kFiles)
        {
            Shader* shader = Shader::CreateFromText(EngineString(GameShaderText(file[0]).c_str()));
            ASSERT_NE(nullptr, shader) << file[0];
            KeepAsset(shader->GetInstanceID());
            UseScriptMapper().AddShader(shader->GetInstanceID(), file[1]);
        }
    }
    // Six thin walls at distance 3 round the origin, each of its own colour:
    // +X red, -X green, +Y blue, -Y yellow, +Z cyan, -Z magenta.
    void MakeColouredWalls(int layer = 0)
    {
        // The order matches the cube face order used by FaceCentre, so the wall at index i should
        // appear on face i.
        const char* const kColours[6] = {"(1,0,0,1)", "(0,1,0,1)", "(0,0,1,1)", "(1,1,0,1)", "(0,1,1,1)", "(1,0,1,1)"};
        const Vector3f kDirections[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                         Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
        Mesh* cube = MakeCube();
        for (int face = 0; face < 6; ++face)
        {
            // The colour is written into the shader text, so each wall needs its own shader and
            // material; with no lighting the captured texel is the wall's exact colour. "Cull Off"
            // keeps the wall visible from either side.
            const std::string text = std::string("Shader \"Test/Wall") + std::to_string(face) +
                                     "\" { SubShader { Pass { Cull Off Color " + kColours[face] + " } } }\n";
            Shader* shader = Shader::CreateFromText(EngineString(text.c_str()));
            ASSERT_NE(nullptr, shader);
            KeepAsset(shader->GetInstanceID());
            Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 0);
            KeepAsset(material->GetInstanceID());
            // The fixture's current material has to change before MakeRenderer is called, so that
            // the new wall gets its own colour.
            m_Material = PPtr<Orvix::Material>(material->GetInstanceID());
            MeshRenderer* wall = MakeRenderer("wall", cube, kDirections[face] * 3.0f);
            const Vector3f d = kDirections[face];
            // Thin along the wall's own axis and wide along the other two: for +X the scale is
            // (0.2, 5, 5), a slab from x = 2.9 to 3.1 that reaches 2.5 to each side.
            wall->GetGameObject().GetTransform().SetLocalScale(
                Vector3f(d.x != 0 ? 0.2f : 5.0f, d.y != 0 ? 0.2f : 5.0f, d.z != 0 ? 0.2f : 5.0f));
            // With a layer of their own, the walls can be shown to a probe and hidden from the
            // camera by culling masks.
            wall->GetGameObject().SetLayer(layer);
        }
    }
    // The centre texel of one face of a cube render texture.
    static std::vector<int> FaceCentre(RenderTexture& texture, int face, int mip = 0)
    {
        // The capture reads whatever target is active, so the wanted face and mip are made active
        // first and released afterwards.
        RenderTexture::SetActive(&texture, mip, face, 0);
        // For a 16 texel face this is 8 at mip 0; at mip 4 the width is 1 and the result is 0, the
        // single texel.
        const int half = (texture.GetWidth() >> mip) / 2;
        uint8_t rgba[4] = {0, 0, 0, 0};
        GetGfxDevice().CaptureScreenshot(half, half, 1, 1, rgba);
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        return std::vector<int>{rgba[0], rgba[1], rgba[2], rgba[3]};
    }
};

TEST_F(ReflectionProbeTest, SettingsAreClampedToUsableValues)
{
    ReflectionProbe& p = MakeProbe(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    const int largestCube = GetGraphicsCaps().maxCubeMapSize;
    ASSERT_GE(largestCube, 2048);
    struct Case
    {
        int resolution;
        float nearClip, farClip, intensity;
        int expectedResolution;
        float expectedNear, expectedFar, expectedIntensity;
    } const cases[] = {
        {1, 0.0f, 0.0f, -1.0f, 2, 0.01f, 0.01001f, 0.0f},
        {1000000, -3.0f, 50.0f, 2.0f, largestCube, 0.01f, 50.0f, 2.0f},
        {128, 5.0f, 4.0f, 1.0f, 128, 5.0f, 5.00001f, 1.0f},
    };
    // Resolution stays between 2 and the device's largest cube, the near plane is at least 0.01,
    // the far plane lies at least 0.00001 beyond the near one, and intensity is not negative. The
    // far limit uses the corrected near plane: in the first case near 0 becomes 0.01, so far 0
    // becomes 0.01001.
    for (const Case& c : cases)
    {
        p.SetResolution(c.resolution);
        p.SetNearClip(c.nearClip);
        p.SetFarClip(c.farClip);
        p.SetIntensity(c.intensity);
        p.CheckConsistency();
        EXPECT_EQ(c.expectedResolution, p.GetResolution());
        EXPECT_FLOAT_EQ(c.expectedNear, p.GetNearClip());
        // The gap between the planes is only 0.00001, so the tolerance is a tenth of that; a far
        // plane left equal to the near one would still fail.
        EXPECT_NEAR(c.expectedFar, p.GetFarClip(), 1e-6f);
        EXPECT_FLOAT_EQ(c.expectedIntensity, p.GetIntensity());
    }
}

TEST_F(ReflectionProbeTest, TheBoxIsTheOffsetPositionWithHalfTheSizeUnrotated)
{
    ReflectionProbe& p = MakeProbe(Vector3f(1, 2, 3), Vector3f(-4, 6, 8));
    // The scale must have no effect: the box takes the position and the offset from the probe but
    // not the object's scale.
    p.GetGameObject().GetTransform().SetLocalScale(Vector3f(5, 5, 5));
    p.SetBoxOffset(Vector3f(1, 0, 0));
    const AABB box = p.GetGlobalAABB();
    // Position (1, 2, 3) plus offset (1, 0, 0) gives the centre, and half of (-4, 6, 8) without
    // the sign gives the extent (2, 3, 4).
    EXPECT_EQ(Vector3f(2, 2, 3), box.GetCenter());
    EXPECT_EQ(Vector3f(2, 3, 4), box.GetExtent());
}

TEST_F(ReflectionProbeTest, WithoutProbesEveryRendererTakesTheDefaultReflection)
{
    const ReflectionProbeBlendData data = Blend(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 1);
    EXPECT_FLOAT_EQ(1.0f, data.weight);
    EXPECT_EQ(data.probes[0].textureID, data.probes[1].textureID);
    // An infinite box marks the default reflection; the later blend tests use the same sign to
    // recognise it.
    EXPECT_TRUE(std::isinf(data.probes[0].box.GetExtent().x));
    // The stored default has weight 0; the 1 above is set by the lookup for a renderer that uses
    // probes.
    ReflectionProbeBlendData stored;
    GetReflectionProbes().GetDefaultBlendData(stored);
    EXPECT_FLOAT_EQ(0.0f, stored.weight);
}

// The forward loop looks the blend up once for each kind of renderer while
// there are no probe cubes: where a renderer stands, how large it is and
// what anchors it must then change nothing, and the two kinds keep their
// own weights.
TEST_F(ReflectionProbeTest, WithoutProbeCubesTheBlendDependsOnlyOnWhetherTheRendererBlends)
{
    // Precondition for the whole test: with no probe cubes around, the manager reports that blends
    // can't differ between renderers.
    ASSERT_FALSE(RendererReflectionBlendsMayDiffer());
    Mesh* cube = MakeCube();
    MeshRenderer* renderers[] = {MakeRenderer("near", cube, Vector3f(0, 0, 0)), MakeRenderer("far", cube, Vector3f(40, -3, 9))};
    renderers[1]->GetGameObject().GetTransform().SetLocalScale(Vector3f(7, 7, 7));
    // The second renderer differs in position, size and anchor at once, so equal records rule out
    // an influence from any of the three.
    renderers[1]->SetProbeAnchor(PPtr<Transform>(&renderers[0]->GetGameObject().GetTransform()));
    const AABB bounds[] = {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(40, -3, 9), Vector3f(7, 7, 7))};
    for (int usage : {0, 1, 2, 3})
    {
        ReflectionProbeBlendData first, second;
        renderers[0]->SetReflectionProbeUsage(usage);
        renderers[1]->SetReflectionProbeUsage(usage);
        ASSERT_TRUE(GetRendererReflectionProbes(*renderers[0], bounds[0], first));
        ASSERT_TRUE(GetRendererReflectionProbes(*renderers[1], bounds[1], second));
        EXPECT_EQ(0, memcmp(&first, &second, sizeof(first))) << "usage " << usage;
        // Usage 0 is the kind that does not blend and gets weight 0; usages 1, 2 and 3 all get 1.
        EXPECT_FLOAT_EQ(usage > 0 ? 1.0f : 0.0f, first.weight) << "usage " << usage;
    }
}

// A renderer of volume 8 at the origin; probes of equal importance unless said.
TEST_F(ReflectionProbeTest, TheBestProbesAndTheirWeightsFollowOverlapAndImportance)
{
    const AABB renderer(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    ReflectionProbe& half = MakeProbe(Vector3f(1, 0, 0), Vector3f(2, 10, 10)); // covers x 0..2: volume 4
    // Kept to recognise this probe's texture again at the end, when its place among the candidates
    // has changed.
    const uint32_t halfTexture = Blend(renderer, 3).probes[0].textureID;

    ReflectionProbeBlendData one = Blend(renderer, 1);
    EXPECT_FLOAT_EQ(1.0f, one.weight) << "one probe, usage 1";
    EXPECT_EQ(Vector3f(1, 0, 0), one.probes[0].box.GetCenter());
    EXPECT_TRUE(std::isinf(one.probes[1].box.GetExtent().x)) << "entry 1 is the default";
    // The box covers x from 0 to 1 of a renderer that reaches from -1 to 1, so 4 of its 8 units of
    // volume are inside. Under usage 2 the rest goes to the default reflection; under usage 1 a
    // lone probe keeps full weight.
    EXPECT_FLOAT_EQ(0.5f, Blend(renderer, 2).weight) << "usage 2: the covered fraction";

    // A larger box holding the first: the inner one's coverage decides.
    MakeProbe(Vector3f(0, 0, 0), Vector3f(20, 20, 20));
    ReflectionProbeBlendData two = Blend(renderer, 1);
    EXPECT_EQ(Vector3f(0, 0, 0), two.probes[0].box.GetCenter()) << "the larger overlap first";
    EXPECT_EQ(Vector3f(1, 0, 0), two.probes[1].box.GetCenter());
    // The inner box covers 4/8 of the renderer, which leaves 1 - 0.5 = 0.5 for the larger box in
    // the first entry.
    EXPECT_FLOAT_EQ(0.5f, two.weight);

    // More importance wins the first entry, weighted by its own coverage.
    half.SetImportance(5);
    // Importance 5 against 1 now decides the order before overlap does, although the larger box
    // still covers the renderer completely. Blend rebuilds the arrays, which is how the new
    // importance gets here.
    ReflectionProbeBlendData important = Blend(renderer, 1);
    EXPECT_EQ(Vector3f(1, 0, 0), important.probes[0].box.GetCenter());
    EXPECT_FLOAT_EQ(0.5f, important.weight);
    EXPECT_EQ(halfTexture, important.probes[0].textureID);
}

TEST_F(ReflectionProbeTest, BoxProjectionGrowsTheBoxToHoldTheRendererAndAnAnchorProbeStandsAlone)
{
    const AABB renderer(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    ReflectionProbe& small = MakeProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    small.SetBoxProjection(true);
    ReflectionProbeBlendData data = Blend(renderer, 1);
    // The probe's own half extent is 0.5, but a box-projected lookup needs the surface inside the
    // box, so it is widened to the renderer's 2.
    EXPECT_EQ(Vector3f(2, 2, 2), data.probes[0].box.GetExtent());
    EXPECT_FLOAT_EQ(1.0f, data.probes[0].boxProjection);

    ReflectionProbe& far = MakeProbe(Vector3f(100, 0, 0), Vector3f(1, 1, 1));
    // The anchor is the far probe's own position. That probe does not touch the renderer, and
    // usage 2 would otherwise weigh by coverage, yet it is taken alone at full weight.
    data = Blend(renderer, 2, &far.GetGameObject().GetTransform());
    EXPECT_EQ(Vector3f(100, 0, 0), data.probes[0].box.GetCenter());
    EXPECT_FLOAT_EQ(1.0f, data.weight);

    std::vector<std::pair<ReflectionProbe*, float>> closest;
    // Without the anchor, the far probe at x = 100 has no overlap and drops out, so only the small
    // one remains.
    GetReflectionProbes().GetClosestProbes(renderer, nullptr, 1, closest);
    ASSERT_EQ(1u, closest.size());
    EXPECT_EQ(&small, closest[0].first);
    EXPECT_FLOAT_EQ(1.0f, closest[0].second);
}

// Equal inputs must give equal records down to the last byte, including bytes that no field uses,
// since memcmp looks at those too.
TEST_F(ReflectionProbeTest, BlendRecordsOfEqualInputsCompareEqualBytewise)
{
    MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    const AABB renderer(Vector3f(0.5f, 0, 0), Vector3f(1, 1, 1));
    const ReflectionProbeBlendData a = Blend(renderer, 1), b = Blend(renderer, 1);
    EXPECT_EQ(0, memcmp(&a, &b, sizeof(a)));
}

TEST_F(ReflectionProbeTest, AnUnknownModeShowsNothingAndIsReported)
{
    ReflectionProbe& p = MakeProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    p.SetMode(7);
    // Must exist before GetTexture runs, because the message is produced by that call and not by
    // SetMode.
    CapturedConsole console;
    EXPECT_EQ(nullptr, p.GetTexture());
    EXPECT_NE(std::string::npos, console.Text().find("Unknown probe mode: 7"));
}

// One face a frame for six frames, mip 1 in the seventh, the rest in the eighth.
TEST_F(ReflectionProbeTest, IndividualFacesFinishOnTheEighthUpdate)
{
    LoadCubeShaders();
    ReflectionProbe& p = MakeProbe(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    MakeRealtime(p);
    ReflectionProbeManager& manager = GetReflectionProbes();
    // Clears the first render, so that the counts below belong to the time-sliced one alone.
    manager.Update(); // the render SetMode asked for
    EXPECT_TRUE(p.m_HasRealtimeTexture);
    EXPECT_FALSE(p.m_RenderScheduled);

    p.SetTimeSlicingMode(kReflectionProbeIndividualFaces);
    const int id = p.RenderProbe(0);
    EXPECT_EQ(id, p.RenderProbe(0)) << "a pending render is not queued again";
    // Six faces plus the two mip steps make eight requests, and the repeated call has added none.
    EXPECT_EQ(8u, manager.GetPendingRequestCount());
    const int finishedBefore = p.m_FinishedFrame;
    // The first render has already recorded a finished frame. Moving it below the new id makes
    // IsFinishedRendering answer for this render and not for that one.
    p.m_FinishedFrame = id - 1;
    for (int frame = 1; frame <= 8; ++frame)
    {
        // Checked before the update of the same pass, so the eighth check proves that seven
        // updates are not enough.
        EXPECT_FALSE(p.IsFinishedRendering(id)) << "frame " << frame;
        manager.Update();
    }
    EXPECT_TRUE(p.IsFinishedRendering(id));
    EXPECT_FALSE(p.m_RenderScheduled);
    EXPECT_EQ(0u, manager.GetPendingRequestCount());
    EXPECT_LE(finishedBefore, p.m_FinishedFrame);
    // The first render and the sliced one shared a single pool entry, which is free again once the
    // last step is done.
    ASSERT_EQ(1u, manager.GetRenderDataPool().size());
    EXPECT_TRUE(manager.GetRenderDataPool()[0]->free) << "the render data went back to the pool";
}

TEST_F(ReflectionProbeTest, ADisabledProbeQueuesNothingAndStaysFree)
{
    ReflectionProbe& p = MakeProbe(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    MakeRealtime(p);
    // Runs the render queued by the mode change, so the queue is empty before the probe is
    // disabled.
    GetReflectionProbes().Update();
    p.SetEnabled(false);
    p.RenderProbe(0);
    EXPECT_EQ(0u, GetReflectionProbes().GetPendingRequestCount());
    // A probe whose flag stays set is treated as already pending and is not queued again, so the
    // flag must not be raised for a request that was refused.
    EXPECT_FALSE(p.m_RenderScheduled) << "a later render must not be blocked";
    p.SetEnabled(true);
    p.RenderProbe(0);
    // In the probe's starting time-slicing mode, one requested render is split into three steps.
    EXPECT_EQ(3u, GetReflectionProbes().GetPendingRequestCount());
    p.SetEnabled(false);
    EXPECT_EQ(0u, GetReflectionProbes().GetPendingRequestCount()) << "removal drops its requests";
}

// Two probes queued in one frame take turns one step a frame; a probe taken
// away between its steps runs none of the rest and leaves its textures to the
// next probe of the same kind.
TEST_F(ReflectionProbeTest, QueuedProbesTakeTurnsAndARemovedProbeHandsBackItsTextures)
{
    // Three cube shaders and the blit shader are needed since both probes really render.
    LoadCubeShaders();
    ReflectionProbeManager& manager = GetReflectionProbes();
    ReflectionProbe& first = MakeProbe(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    ReflectionProbe& second = MakeProbe(Vector3f(1, 0, 0), Vector3f(10, 10, 10));
    MakeRealtime(first);
    MakeRealtime(second);
    // Both first renders finish in this one update, and the second can reuse the textures that the
    // first has returned.
    manager.Update(); // their first renders
    ASSERT_EQ(1u, manager.GetRenderDataPool().size()) << "one kind of probe, one pooled pair";

    const int a = first.RenderProbe(0), b = second.RenderProbe(0);
    // Three steps for each of the two probes.
    EXPECT_EQ(6u, manager.GetPendingRequestCount());
    // Both probes have finished a render already, so the recorded frame is moved below the new ids
    // before the checks.
    first.m_FinishedFrame = second.m_FinishedFrame = a - 1;
    manager.Update();
    manager.Update();
    EXPECT_FALSE(first.IsFinishedRendering(a));
    manager.Update();
    EXPECT_TRUE(first.IsFinishedRendering(a)) << "three steps for the first";
    // The fourth update is the second probe's first step; it takes the textures that the first
    // probe gave back after its third.
    manager.Update();
    EXPECT_NE(nullptr, second.m_RenderData) << "the second holds the pool's textures";
    // Disabled with steps still to run: the textures must go back to the pool now, because no
    // later step is left to return them.
    second.SetEnabled(false);
    EXPECT_EQ(nullptr, second.m_RenderData);
    EXPECT_EQ(0u, manager.GetPendingRequestCount()) << "its remaining steps are dropped";
    EXPECT_FALSE(second.IsFinishedRendering(b));
    EXPECT_TRUE(manager.GetRenderDataPool()[0]->free);
    first.RenderProbe(0);
    manager.Update();
    EXPECT_EQ(1u, manager.GetRenderDataPool().size()) << "reused, not grown";
    // The same pool entry as before is in use, so the interrupted render did not leave it blocked.
    EXPECT_EQ(manager.GetRenderDataPool()[0], first.m_RenderData);
}

// The player's shutdown destroys every object, the pool's textures among
// them, before the manager goes: the manager then destroys only the pool
// textures still alive.
TEST_F(ReflectionProbeTest, TheManagerOutlivingItsPoolTexturesDestroysOnlyTheLiveOnes)
{
    LoadCubeShaders();
    ReflectionProbeManager& manager = GetReflectionProbes();
    MakeRealtime(MakeProbe(Vector3f(0, 0, 0), Vector3f(10, 10, 10)));
    manager.Update();
    ASSERT_EQ(1u, manager.GetRenderDataPool().size());
    // A reference into the manager's pool: it is valid only until the manager is destroyed below.
    ProbeRenderData& data = *manager.GetRenderDataPool()[0];
    RenderTexture* destroyed = data.textureA;
    RenderTexture* live = data.textureB;
    ASSERT_NE(nullptr, destroyed);
    ASSERT_NE(nullptr, live);
    // The pointer can't be used after the texture is destroyed, so its instance ID is kept to ask
    // whether the object still exists.
    const int kept = live->GetInstanceID();
    // Destroyed behind the manager's back, with the pool still holding its entry for it, as
    // happens at shutdown.
    DestroySingleObject(destroyed);
    DestroyReflectionProbeManager();
    EXPECT_EQ(nullptr, Object::IDToPointer(kept)) << "the live texture is destroyed";
    // TearDown destroys a manager, so a new one has to take the place of the one destroyed here.
    CreateReflectionProbeManager();
}

// With the quality level's realtime probes off, requests wait in their
// queues; turned on, a card probe's waiting render runs at once.
TEST_F(ReflectionProbeTest, RequestsWaitWhileRealtimeProbesAreOffAndACardsRenderRunsAtOnce)
{
    QualitySettings* quality = static_cast<QualitySettings*>(
        Object::CreateByClassID(ClassID_QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
    // The previous manager is kept so that the context can be restored at the end of the test.
    GameManager* previous = GetManagerPtrFromContext(kQualitySettingsIndex);
    SetManagerInContext(kQualitySettingsIndex, quality);
    QualitySetting level;
    level.name = "NoProbes";
    level.realtimeReflectionProbes = false;
    level.shadowDistance = 40.0f;
    // A list of one level with realtime probes off, so index 0 is the only level that can be
    // applied.
    quality->SetLevels(std::vector<QualitySetting>{level});
    quality->SetCurrentIndex(0, false);

    ReflectionProbe& p = MakeProbe(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    MakeRealtime(p);
    GetReflectionProbes().Update();
    // The request from the mode change is neither run nor dropped, and the probe stays marked as
    // scheduled.
    EXPECT_EQ(1u, GetReflectionProbes().GetPendingRequestCount());
    EXPECT_TRUE(p.m_RenderScheduled);

    level.realtimeReflectionProbes = true;
    // The list holds copies, so changing the local level has no effect until it is passed in and
    // applied again.
    quality->SetLevels(std::vector<QualitySetting>{level});
    quality->SetCurrentIndex(0, false);
    // Type 1 is the card probe. It is switched while the request is still waiting, and that
    // waiting request then renders the flat view in a single update.
    p.SetType(1);
    GetReflectionProbes().Update();
    EXPECT_EQ(0u, GetReflectionProbes().GetPendingRequestCount());
    EXPECT_FALSE(p.m_RenderScheduled);
    EXPECT_TRUE(p.m_HasRealtimeTexture) << "the card rendered its view";

    // Put back before the object is destroyed, so the context does not keep a pointer to a
    // destroyed object.
    SetManagerInContext(kQualitySettingsIndex, previous);
    DestroySingleObject(quality);
}

TEST_F(ReflectionProbeTest, WhileAProbeRendersTheSkySeesNoSunLight)
{
    // Without a sun the light colour could be zero anyway, and the check inside the scope would
    // prove nothing.
    MakeWhiteSun(Quaternionf::identity());
    int index = -1;
    ASSERT_TRUE(LookupBuiltinVector("_LightColor0", index));
    const BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    SetupSkyboxLighting();
    EXPECT_GT(params.GetVector(index).x, 0.0f);
    {
        // The scope object marks probe rendering for its lifetime and ends at the closing brace.
        // The lighting has to be set up again inside it, because the parameter changes only when
        // that function runs.
        RenderingReflectionProbeScope rendering;
        EXPECT_TRUE(IsRenderingReflectionProbe());
        SetupSkyboxLighting();
        EXPECT_EQ(0.0f, params.GetVector(index).x);
    }
    EXPECT_FALSE(IsRenderingReflectionProbe());
}

// Six walls of distinct colours around a realtime probe: each face of its
// cubemap shows the wall it looks at.
TEST_F(ReflectionProbeTest, AProbeInsideColouredWallsShowsEachWallOnItsFace)
{
    LoadCubeShaders();
    MakeColouredWalls();
    ReflectionProbe& p = MakeProbe(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    MakeRealtime(p);
    // The walls have just been created, so their pending updates run before the probe captures
    // them.
    RunPreRenderUpdates();
    GetReflectionProbes().Update();
    ASSERT_TRUE(p.m_HasRealtimeTexture);
    ASSERT_NE(nullptr, p.m_RealtimeTexture);
    EXPECT_EQ(p.m_RealtimeTexture, p.GetTexture());
    const std::vector<int> expected[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    for (int face = 0; face < 6; ++face)
    {
        // Compared with a tolerance of 3, since the texel has passed through the copy and
        // filtering steps on its way to the final cube.
        const std::vector<int> texel = FaceCentre(*p.m_RealtimeTexture, face);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected[face][c], texel[c], 3) << "face " << face << " channel " << c;
    }
    // The smallest level is blurred across the neighbouring walls.
    const std::vector<int> blurred = FaceCentre(*p.m_RealtimeTexture, 0, 4);
    // Mip 4 of a 16 texel cube is one texel per face. Red must have lost some strength, and green
    // and blue must have gained some from the walls next to +X.
    EXPECT_LT(blurred[0], 250) << "not the +X wall alone";
    EXPECT_GT(blurred[1] + blurred[2], 40) << "its neighbours bleed in";
}
// A probe taken away while another probe renders (here from a camera hook,
// as a script's render callback could) runs none of the render it had
// queued for the same update.
ReflectionProbe* s_ProbeToDisable = nullptr;
// The pointer is cleared before the probe is disabled, so the hook acts once however many cameras
// render, and a null pointer afterwards tells the test that it ran.
void DisableProbeOnce(Camera&)
{
    if (ReflectionProbe* probe = s_ProbeToDisable)
    {
        s_ProbeToDisable = nullptr;
        probe->SetEnabled(false);
    }
}

TEST_F(ReflectionProbeTest, AProbeRemovedWhileAnotherRendersRunsNoneOfItsQueuedRender)
{
    LoadCubeShaders();
    ReflectionProbe& first = MakeProbe(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    ReflectionProbe& second = MakeProbe(Vector3f(1, 0, 0), Vector3f(10, 10, 10));
    MakeRealtime(first);
    MakeRealtime(second);
    // One request per probe from the mode change, both due in the same update; this is what lets
    // the first render affect the second.
    ASSERT_EQ(2u, GetReflectionProbes().GetPendingRequestCount());
    s_ProbeToDisable = &second;
    // The hook fires inside the first probe's render, before its camera draws, while the second
    // probe's request is already part of the running update.
    ASSERT_TRUE(AddCameraEventCallback(kCameraEventBeforeCameraRender, &DisableProbeOnce));
    RunPreRenderUpdates();
    GetReflectionProbes().Update();
    // Removed before the checks, so that a failed ASSERT, which leaves the test early, can't leave
    // the hook active for later tests.
    RemoveCameraEventCallback(kCameraEventBeforeCameraRender, &DisableProbeOnce);
    ASSERT_EQ(nullptr, s_ProbeToDisable) << "the first probe's render ran the hook";
    EXPECT_TRUE(first.m_HasRealtimeTexture);
    EXPECT_FALSE(second.m_HasRealtimeTexture);
    EXPECT_EQ(nullptr, second.m_RealtimeTexture);
    // The finished frame still has its starting value, so no step of the second render recorded a
    // result.
    EXPECT_EQ(-9999, second.m_FinishedFrame);
}

// A realtime card probe among the coloured walls looks back along its
// forward axis through an orthographic camera: its flat texture shows the
// wall behind it, whichever way it is turned, and nothing of the others.
TEST_F(ReflectionProbeTest, ACardProbeShowsTheWallBehindItInItsFlatTexture)
{
    LoadCubeShaders();
    MakeColouredWalls();
    // The card shows what lies behind it: turning it by 90 degrees about y points its forward axis
    // at +x, so the green wall at -x is expected.
    const struct
    {
        const char* what;
        float yaw;
        std::vector<int> wall;
    } cases[] = {
        {"facing +z: the -z wall", 0.0f, {255, 0, 255}},
        {"facing +x: the -x wall", 90.0f, {0, 255, 0}},
        {"facing -z: the +z wall", 180.0f, {0, 255, 255}},
    };
    for (const auto& c : cases)
    {
        ReflectionProbe& p = MakeProbe(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
        p.GetGameObject().GetTransform().SetRotation(AxisRotation(Vector3f(0, 1, 0), c.yaw));
        // Set before MakeRealtime, so that the render queued there is already a card render and
        // the texture is made flat.
        p.SetType(1);
        MakeRealtime(p);
        RunPreRenderUpdates();
        GetReflectionProbes().Update();
        ASSERT_TRUE(p.m_HasRealtimeTexture) << c.what;
        ASSERT_NE(nullptr, p.m_RealtimeTexture) << c.what;
        EXPECT_EQ(p.m_RealtimeTexture, p.GetTexture()) << c.what;
        EXPECT_EQ(kTexDim2D, p.m_RealtimeTexture->GetDimension()) << c.what;
        // The second sample, at texel 1, lies near a corner: a single colour there as well as in
        // the centre shows that the wall fills the view.
        for (int corner = 0; corner < 2; ++corner)
        {
            // A flat texture has no face to choose, so face -1 is passed, unlike the cube reads in
            // FaceCentre.
            RenderTexture::SetActive(p.m_RealtimeTexture, 0, -1, 0);
            const int at = corner == 0 ? p.m_RealtimeTexture->GetWidth() / 2 : 1;
            uint8_t rgba[4] = {0, 0, 0, 0};
            GetGfxDevice().CaptureScreenshot(at, at, 1, 1, rgba);
            RenderTexture::SetActive(nullptr, 0, -1, 0);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(c.wall[ch], rgba[ch], 3) << c.what << (corner == 0 ? ", centre" : ", corner") << " channel " << ch;
        }
        EXPECT_FALSE(p.m_RenderScheduled) << c.what;
        EXPECT_TRUE(GetReflectionProbes().GetRenderDataPool().back()->free) << c.what << ": the pooled textures went back";
        // Takes this probe out before the next case adds its own at the same place.
        p.GetGameObject().SetActive(false);
    }
}

// A renderer inside a realtime probe that captured red walls samples the
// probe's cube through the built-in "orvix_SpecCube0"; without a probe usage
// it gets the black default.
TEST_F(ReflectionProbeTest, ARendererInsideAProbeSamplesItsCube)
{
    LoadCubeShaders();
    // Splits the scene in two: the probe sees only this layer and the camera sees everything
    // except it.
    const int kWallLayer = 8;
    Shader* red = Shader::CreateFromText(EngineString("Shader \"Test/Red\" { SubShader { Pass { Cull Off Color (1,0,0,1) } } }\n"));
    ASSERT_NE(nullptr, red);
    KeepAsset(red->GetInstanceID());
    Orvix::Material* redMaterial = Orvix::Material::CreateFromShader(red->GetInstanceID(), 0);
    KeepAsset(redMaterial->GetInstanceID());
    m_Material = PPtr<Orvix::Material>(redMaterial->GetInstanceID());
    Mesh* cube = MakeCube();
    MeshRenderer* walls = MakeRenderer("walls", cube, Vector3f(0, 0, 0));
    // One cube around everything serves as all six walls; its inner sides are visible because the
    // shader turns culling off.
    walls->GetGameObject().GetTransform().SetLocalScale(Vector3f(8, 8, 8));
    walls->GetGameObject().SetLayer(kWallLayer);

    // Reads the +X face at mip 0 and multiplies it by orvix_SpecCube0_BoxMin.w, so full red on
    // screen needs both a red cube and a w of 1.
    const char* const kSampler =
        "Shader \"Test/SpecCube\" { SubShader { Pass { Cull Off\n"
        " Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
        "#ifdef VERTEX\n"
        "in highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform highp samplerCube orvix_SpecCube0;\nuniform highp vec4 orvix_SpecCube0_BoxMin;\n"
        "out highp vec4 fragColor;\n"
        "void main() { fragColor = vec4(textureLod(orvix_SpecCube0, vec3(1.0, 0.0, 0.0), 0.0).rgb * orvix_SpecCube0_BoxMin.w, 1.0); }\n"
        "#endif\n"
        "\" } } } } }\n";
    Shader* sampler = Shader::CreateFromText(EngineString(kSampler));
    ASSERT_NE(nullptr, sampler);
    KeepAsset(sampler->GetInstanceID());
    Orvix::Material* samplerMaterial = Orvix::Material::CreateFromShader(sampler->GetInstanceID(), 0);
    KeepAsset(samplerMaterial->GetInstanceID());
    m_Material = PPtr<Orvix::Material>(samplerMaterial->GetInstanceID());
    MeshRenderer* shiny = MakeRenderer("shiny", cube, Vector3f(0, 0, 0));
    shiny->SetReflectionProbeUsage(1);

    ReflectionProbe& p = MakeProbe(Vector3f(0, 0, 0), Vector3f(6, 6, 6));
    MakeRealtime(p);
    // Keeps the shiny cube, which sits at the probe's own position, out of the capture. The render
    // is still only queued, so the mask set here applies to it.
    p.SetCullingMask(1 << kWallLayer);
    RunPreRenderUpdates();
    GetReflectionProbes().Update();
    ASSERT_TRUE(p.m_HasRealtimeTexture);

    StartFrameDump();
    // 0.785398 is a quarter of pi, half of the turn, so the quaternion is 90 degrees about x and
    // the camera looks straight down at the cube.
    m_Camera = &MakeCamera(Vector3f(0, 3, 0), Quaternionf(std::sin(0.785398f), 0.0f, 0.0f, std::cos(0.785398f)));
    m_Camera->SetCullingMask(~(1u << kWallLayer));
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), RenderFrame().RGBA(kSize / 2, kSize / 2)) << "the probe's red";
    // The probe and its cube are unchanged, so the change from red to black comes from the
    // renderer's usage alone.
    shiny->SetReflectionProbeUsage(0);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), RenderFrame().RGBA(kSize / 2, kSize / 2)) << "the black default";
}
} // namespace reflection_probe_tests

namespace reflection_probe_tests
{
// A metallic "Standard" cube between two realtime probes of solid red and
// solid blue reflects their blend, weighted by how much of it each box holds;
// the same cube not metallic keeps its plain ambient light.
TEST_F(ReflectionProbeTest, AMetallicStandardSurfaceReflectsTheBlendOfItsTwoProbes)
{
    LoadCubeShaders();
    Orvix::Material* metal = Orvix::Material::CreateFromShader(standardShader, 0);
    KeepAsset(metal->GetInstanceID());
    metal->SetFloat(FastPropertyName::Intern("_Metallic"), 1.0f);
    // Fully smooth as well as metallic, so that the surface shows the reflection itself.
    metal->SetFloat(FastPropertyName::Intern("_Glossiness"), 1.0f);
    m_Material = PPtr<Orvix::Material>(metal->GetInstanceID());
    MeshRenderer* shiny = MakeRenderer("shiny", MakeCube(), Vector3f(0.1f, 0, 0));
    shiny->SetReflectionProbeUsage(1);

    const ColorRGBAf kColours[2] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1)};
    for (int i = 0; i < 2; ++i)
    {
        ReflectionProbe& p = MakeProbe(Vector3f(i == 0 ? -1.0f : 1.0f, 0, 0), Vector3f(2.6f, 2.6f, 2.6f));
        MakeRealtime(p);
        // MakeRealtime sets a black background, so the colour has to be set after it and before
        // the Update that renders.
        p.SetBackgroundColor(kColours[i]);
        // Nothing is drawn into the probes, so each cube has its background colour on every face
        // and the direction of the reflected ray does not matter.
        p.SetCullingMask(0);
    }
    RunPreRenderUpdates();
    GetReflectionProbes().Update();

    StartFrameDump();
    m_Camera = &MakeCamera(Vector3f(0.1f, 3, 0), Quaternionf(std::sin(0.785398f), 0.0f, 0.0f, std::cos(0.785398f)));
    // The blue probe holds 0.9 of the cube, the red one 0.7: 0.5625 blue.
    const std::vector<int> blend = RenderFrame().RGBA(kSize / 2, kSize / 2);
    // The cube reaches from x = -0.4 to 0.6. The blue box starts at -0.3 and holds 0.9 of it; the
    // red box ends at 0.3 and holds 0.7. Blue gets 0.9 / 1.6 = 0.5625, or 143 of 255, and red the
    // remaining 0.4375, or 112.
    EXPECT_NEAR(112, blend[0], 2) << "red share";
    EXPECT_NEAR(0, blend[1], 2);
    EXPECT_NEAR(143, blend[2], 2) << "blue share";

    // The same material is changed in place, so the probes and the blend stay as they were; what
    // remains is 0.2 * 255 = 51 in each channel.
    metal->SetFloat(FastPropertyName::Intern("_Metallic"), 0.0f);
    EXPECT_EQ((std::vector<int>{51, 51, 51, 255}), RenderFrame().RGBA(kSize / 2, kSize / 2)) << "ambient 0.2 only";
}

// A metallic wall inside a box-projected probe of coloured walls: off its
// centre the reflected ray is followed to the probe's box, so it meets the
// +X wall where the plain lookup would take the -Z face the ray points at.
TEST_F(ReflectionProbeTest, BoxProjectionFollowsTheReflectedRayToTheProbesBox)
{
    LoadCubeShaders();
    const int kWallLayer = 8;
    // On their own layer, so the probe can capture them while the camera does not draw them.
    MakeColouredWalls(kWallLayer);
    Orvix::Material* metal = Orvix::Material::CreateFromShader(standardShader, 0);
    KeepAsset(metal->GetInstanceID());
    metal->SetFloat(FastPropertyName::Intern("_Metallic"), 1.0f);
    metal->SetFloat(FastPropertyName::Intern("_Glossiness"), 1.0f);
    m_Material = PPtr<Orvix::Material>(metal->GetInstanceID());
    // The ground quad turned to face -z, 4 x 4 at z = 2.5.
    MeshRenderer* mirror = MakeRenderer("mirror", MakeGround(), Vector3f(0, 0, 2.5f));
    mirror->GetGameObject().GetTransform().SetRotation(AxisRotation(Vector3f(1, 0, 0), -90.0f));
    mirror->GetGameObject().GetTransform().SetLocalScale(Vector3f(0.4f, 0.4f, 0.4f));
    mirror->SetReflectionProbeUsage(1);

    // The box reaches 3 in each direction, out to the walls' centres, so a point on the box stands
    // for a point on a wall.
    ReflectionProbe& p = MakeProbe(Vector3f(0, 0, 0), Vector3f(6, 6, 6));
    MakeRealtime(p);
    // Without this the mirror at z = 2.5 would hide the +Z wall from the probe.
    p.SetCullingMask(1 << kWallLayer);
    StartFrameDump();
    m_Camera = &MakeCamera(Vector3f(0, 0, -2), Quaternionf(0, 0, 0, 1));
    // With the walls hidden from the camera, a wall colour in the frame can only come from the
    // reflection.
    m_Camera->SetCullingMask(~(1u << kWallLayer));
    // (1.5, 0, 2.5) on the mirror, seen from the camera.
    const int offCentre = static_cast<int>(kSize / 2 * (1.0f + 1.5f / 4.5f / std::tan(30.0f * 3.14159265f / 180.0f)));
    // The pixel for x = 1.5 at depth 4.5 with a 30 degree half angle is 0.3333 / 0.5774 = 0.577 of
    // the way from the centre to the edge.
    for (bool boxProjection : {false, true})
    {
        SCOPED_TRACE(boxProjection ? "box projected" : "plain");
        p.SetBoxProjection(boxProjection);
        // The flag is set on the probe, but the renderer's lookup works from the manager's arrays,
        // so they are rebuilt before the frame.
        GetReflectionProbes().RebuildProbeArrays();
        RunPreRenderUpdates();
        GetReflectionProbes().Update();
        ASSERT_TRUE(p.m_HasRealtimeTexture);
        const FramePixels frame = RenderFrame();
        // In the centre the reflected ray runs along -z through the middle of the box, so
        // following it to the box does not change its direction.
        EXPECT_EQ((std::vector<int>{255, 0, 255, 255}), frame.RGBA(kSize / 2, kSize / 2)) << "straight back: -Z either way";
        // The view ray (1.5, 0, 4.5) reflects to (1.5, 0, -4.5), which by direction alone picks
        // -Z, magenta. From (1.5, 0, 2.5) that ray reaches the side x = 3 at z = -2, before it
        // gets to z = -3. Seen from the probe's centre, (3, 0, -2) lies on the +X face, which is
        // red.
        EXPECT_EQ(boxProjection ? (std::vector<int>{255, 0, 0, 255}) : (std::vector<int>{255, 0, 255, 255}),
                  frame.RGBA(offCentre, kSize / 2));
    }
}
} // namespace reflection_probe_tests
