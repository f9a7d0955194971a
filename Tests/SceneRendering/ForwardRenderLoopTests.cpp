// Render queues and the forward loop: which entries a visible renderer
// gives, the order passes draw in, and a lit cube read back from the device.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/SceneRendering/RendererScene/IntermediateRenderer.h"
#include "Runtime/SceneRendering/Culling/ObjectLightCulling.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbeManager.h"
#include "Runtime/SceneRendering/RenderLoops/RenderQueues.h"
#include "Runtime/SceneRendering/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderModuleServices.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Tests/SceneRendering/RendererNodeClient.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace forward_render_loop_tests
{
using Orvix::Material;

using RendererClient = RendererNodeClient;

// Game objects, materials and meshes made by a test, destroyed with it.
class SceneObjects
{
public:
    // Objects go first, so renderers and filters are destroyed before the materials and meshes
    // they refer to. Assets are kept as instance IDs and turned back into pointers only here.
    ~SceneObjects()
    {
        for (Orvix::GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        for (int id : assets)
            DestroyObjectWithChecks(Object::IDToPointer(id));
    }
    // The material slots start without a material and the MeshFilter without a mesh; the caller
    // fills in what its test needs. The returned reference is good until this SceneObjects is
    // destroyed.
    MeshRenderer& MakeRenderer(int materialCount)
    {
        Orvix::GameObject* go =
            CreateGameObjectWithComponents("renderer", true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        objects.push_back(go);
        MeshRenderer& renderer = *static_cast<MeshRenderer*>(go->QueryComponentExactClassID(ClassID_MeshRenderer));
        renderer.SetMaterialCount(materialCount);
        return renderer;
    }
    // The queue tests pass shader 0 because they look at queues and not at pixels. The pixel tests
    // pass a queue of -1, and DrawCube checks that the cube then lands in the opaque queue.
    Material& MakeMaterial(int shaderInstanceID, int customQueue)
    {
        Material* material = Material::CreateFromShader(shaderInstanceID, 0);
        assets.push_back(material->GetInstanceID());
        material->SetCustomRenderQueue(customQueue);
        return *material;
    }
    Light& MakeDirectionalLight(const Quaternionf& rotation)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("sun", true, 0, "Transform", "Light", nullptr);
        objects.push_back(go);
        Light& light = *static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
        light.SetType(kLightTypeDirectional);
        light.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        light.SetIntensity(1.0f);
        go->GetTransformComponent()->SetRotation(rotation);
        // Comes after the rotation, so that the light hears of its final direction.
        light.OnTransformChanged();
        return light;
    }

    std::vector<Orvix::GameObject*> objects;
    std::vector<int> assets;
};

// The node points at the client and does not own it, so the client must outlive the node. The
// bounds are copied at the time of the call, so the renderer has to be placed and updated before
// this.
VisibleRenderNode NodeOf(SceneNodeClient& client, BaseRenderer& renderer)
{
    VisibleRenderNode node;
    node.renderer = &client;
    node.worldBounds = renderer.GetWorldBounds();
    node.layer = 0;
    node.lodFade = 0.0f;
    return node;
}

// The camera sits at the origin with an identity view and sorts by distance instead of view depth,
// so a test's results depend on the renderers alone.
RenderQueueView ViewFromOrigin()
{
    RenderQueueView view;
    view.worldToCamera.SetIdentity();
    view.cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    view.sortByViewDepth = false;
    return view;
}

class RenderQueueTest : public ::testing::Test
{
protected:
    // No graphics device is set here. Building queues in these tests does without one, and the
    // object state test sets its own.
    void SetUp() override { EnsureClassesAndMessagesReady(); }
};

// Pins the border between the two queues. One renderer with two materials gives one entry per
// material, and materialIndex tells which slot an entry came from: slot 0 with 2500 goes to
// opaque, slot 1 with 2501 to transparent.
TEST_F(RenderQueueTest, ACustomQueueOf2500IsOpaqueAnd2501Transparent)
{
    SceneObjects scene;
    MeshRenderer& renderer = scene.MakeRenderer(2);
    renderer.SetMaterial(PPtr<Material>(scene.MakeMaterial(0, 2500).GetInstanceID()), 0);
    renderer.SetMaterial(PPtr<Material>(scene.MakeMaterial(0, 2501).GetInstanceID()), 1);
    RendererClient client(renderer);
    const VisibleRenderNode node = NodeOf(client, renderer);
    RenderQueues queues;
    BuildRenderQueues(ViewFromOrigin(), &node, 1, queues);
    ASSERT_EQ(1u, queues.opaque.size());
    ASSERT_EQ(1u, queues.transparent.size());
    EXPECT_EQ(2500, queues.opaque[0].queue);
    EXPECT_EQ(0, queues.opaque[0].materialIndex);
    EXPECT_EQ(2501, queues.transparent[0].queue);
    EXPECT_EQ(1, queues.transparent[0].materialIndex);
    EXPECT_EQ(0, queues.opaque[0].subshaderIndex & kSubshaderMirroredBit);
    // The sorts compare the entry's copy of the material's ID.
    EXPECT_EQ(queues.opaque[0].material->GetInstanceID(), queues.opaque[0].materialInstanceID);
    EXPECT_EQ(queues.transparent[0].material->GetInstanceID(), queues.transparent[0].materialInstanceID);
}

TEST_F(RenderQueueTest, ShadowOnlyRenderersGetNoEntryAndMirroredOnesSetBit15)
{
    SceneObjects scene;
    MeshRenderer& shadowOnly = scene.MakeRenderer(1);
    shadowOnly.SetMaterial(PPtr<Material>(scene.MakeMaterial(0, 2000).GetInstanceID()), 0);
    // Cast mode 3 is the shadows-only setting: the renderer is visible to the queue builder but
    // must leave no entry behind.
    shadowOnly.SetCastShadows(3);
    MeshRenderer& mirrored = scene.MakeRenderer(1);
    mirrored.SetMaterial(PPtr<Material>(scene.MakeMaterial(0, 2000).GetInstanceID()), 0);
    // One negative axis makes the determinant of the transform negative, which turns the triangle
    // winding round. Negating two axes would not.
    mirrored.GetGameObject().GetTransform().SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
    // The renderer must learn of the new scale before NodeOf copies its bounds and the queues are
    // built.
    mirrored.TransformChanged();
    RendererClient a(shadowOnly), b(mirrored);
    const VisibleRenderNode nodes[2] = {NodeOf(a, shadowOnly), NodeOf(b, mirrored)};
    RenderQueues queues;
    BuildRenderQueues(ViewFromOrigin(), nodes, 2, queues);
    ASSERT_EQ(1u, queues.opaque.size());
    // nodeIndex counts in the input array and not among the entries kept, so the mirrored renderer
    // stays 1 although the node before it was dropped.
    EXPECT_EQ(1, queues.opaque[0].nodeIndex);
    // subshaderIndex carries flag bits beside the index, so each flag is masked out before it is
    // compared.
    EXPECT_EQ(kSubshaderMirroredBit, queues.opaque[0].subshaderIndex & kSubshaderMirroredBit);
    EXPECT_EQ(kSubshaderFromShader, queues.opaque[0].subshaderIndex & kSubshaderFromShader);
    EXPECT_TRUE(queues.transparent.empty());
}

// Entries as the pass sorts see them: same material and queue unless set.
RenderQueueEntry Entry(float sortDistance)
{
    RenderQueueEntry entry = RenderQueueEntry();
    entry.queue = 2000;
    entry.subshaderIndex = 0;
    entry.lightmapIndices = 0xFFFFFFFFu;
    // Distances are stored negated: -1 is near and -100 is far, so the greater value is the nearer
    // object.
    entry.sortDistance = sortDistance;
    return entry;
}

// Packs a pass key: the pass number in the low byte, the light mode from bit 8 up, then the flags.
// Key(1, 5, false) is 0x501 plus the multiple flag; Key(0, 4, true) is 0x400 plus the first and
// multiple flags. The first flag marks an object's base pass.
uint32_t Key(int pass, int mode, bool first)
{
    return static_cast<uint32_t>(pass) | (static_cast<uint32_t>(mode) << 8) | (first ? static_cast<uint32_t>(kForwardPassFirst) : 0u) |
           kForwardPassMultiple;
}

// Sorts its own copy of the passes with the opaque or the transparent comparison. A pass names its
// queue entry by index, so the comparisons need the entries pointer, and the queue must not be
// resized while the sort runs.
std::vector<uint32_t> SortedQueueIndices(const std::vector<RenderQueueEntry>& queue,
                                         std::vector<ForwardPassEntry> passes, bool opaque)
{
    const RenderQueueEntry* entries = queue.data();
    std::sort(passes.begin(), passes.end(), [&](const ForwardPassEntry& a, const ForwardPassEntry& b) {
        return opaque ? ForwardOpaquePassLess(entries, a, b) : ForwardTransparentPassLess(entries, a, b);
    });
    std::vector<uint32_t> order;
    // Each pass becomes one number: ten times its queue index, plus 0 for a first pass or 1 for an
    // additive one. So 10 is the base pass of entry 1, and 1 is the additive pass of entry 0.
    for (const ForwardPassEntry& pass : passes)
        order.push_back(pass.queueIndex * 10 + ((pass.key & kForwardPassFirst) ? 0 : 1));
    return order;
}

TEST(ForwardPassOrderTest, OpaqueBasePassesPrecedeEveryAdditivePassNearestFirst)
{
    // Entry 0 far, entry 1 near; each has a base (first) and an additive pass.
    const std::vector<RenderQueueEntry> queue = {Entry(-100.0f), Entry(-1.0f)};
    const std::vector<ForwardPassEntry> passes = {{0, Key(1, 5, false)}, {0, Key(0, 4, true)},
                                                  {1, Key(1, 5, false)}, {1, Key(0, 4, true)}};
    // Both base passes come first, the near entry 1 before the far entry 0 (10, 0), and then the
    // additive passes in the same order (11, 1).
    EXPECT_EQ((std::vector<uint32_t>{10, 0, 11, 1}), SortedQueueIndices(queue, passes, true));
}

// Blending needs the farther object finished before the nearer one starts, so an object's passes
// stay together here. Entry 1 at distance 100 draws its base and additive pass (10, 11), then
// entry 0 follows (0, 1).
TEST(ForwardPassOrderTest, TransparentObjectsDrawWholeFarToNear)
{
    const std::vector<RenderQueueEntry> queue = {Entry(-1.0f), Entry(-100.0f)};
    const std::vector<ForwardPassEntry> passes = {{0, Key(1, 5, false)}, {0, Key(0, 4, true)},
                                                  {1, Key(1, 5, false)}, {1, Key(0, 4, true)}};
    EXPECT_EQ((std::vector<uint32_t>{10, 11, 0, 1}), SortedQueueIndices(queue, passes, false));
}

// Equal but for their materials, the lower material ID draws first in
// both orders; the sort reads the ID from the entry alone.
TEST(ForwardPassOrderTest, TheLowerMaterialIDDrawsFirstFromTheEntryAlone)
{
    std::vector<RenderQueueEntry> queue = {Entry(-1.0f), Entry(-1.0f)};
    // Queue, distance and pass key are equal, which leaves the ID to decide. Entry 1 has 30
    // against 40, so it comes out first although it is second in the list.
    queue[0].materialInstanceID = 40;
    queue[1].materialInstanceID = 30;
    const std::vector<ForwardPassEntry> passes = {{0, Key(0, 4, true)}, {1, Key(0, 4, true)}};
    for (const bool opaque : {true, false})
        EXPECT_EQ((std::vector<uint32_t>{10, 0}), SortedQueueIndices(queue, passes, opaque)) << opaque;
}

TEST(ForwardPassOrderTest, ALowerQueueDrawsFirstWhateverItsDistance)
{
    std::vector<RenderQueueEntry> queue = {Entry(-1.0f), Entry(-100.0f)};
    // Entry 0 is the nearer one and would win by distance, but its queue of 2450 puts it behind
    // entry 1 in queue 2000.
    queue[0].queue = 2450;
    const std::vector<ForwardPassEntry> passes = {{0, Key(0, 4, true)}, {1, Key(0, 4, true)}};
    EXPECT_EQ((std::vector<uint32_t>{10, 0}), SortedQueueIndices(queue, passes, true));
}

// Covers which light modes draw on each path. On the forward path an additive pass also needs a
// pixel light. On the vertex-lit path the lightmapped flag chooses between the Vertex and VertexLM
// passes, and a ForwardBase pass is refused even when there are pixel lights.
TEST(ForwardPassFilterTest, OnlyAlwaysBaseAndLitAddPassesDrawForward)
{
    struct Case
    {
        int mode;
        bool vertexLit, lightmapped, hasPixelLights, expected;
    } const cases[] = {
        {Glintor::kLightModeForwardBase, false, false, false, true},
        {Glintor::kLightModeForwardAdd, false, false, false, false},
        {Glintor::kLightModeForwardAdd, false, false, true, true},
        {Glintor::kLightModeAlways, false, false, false, true},
        {Glintor::kLightModeVertex, false, false, true, false},
        {Glintor::kLightModeShadowCaster, false, false, true, false},
        {Glintor::kLightModeVertex, true, false, false, true},
        {Glintor::kLightModeVertex, true, true, false, false},
        {Glintor::kLightModeVertexLM, true, true, false, true},
        {Glintor::kLightModeForwardBase, true, false, true, false},
    };
    // IsForwardPassEnabled takes lightmapped before vertexLit, the reverse of their order in the
    // table. Both are bool, so the compiler would not notice a swap.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, IsForwardPassEnabled(~0u, 0, c.mode, c.lightmapped, c.vertexLit, c.hasPixelLights))
            << "mode " << c.mode << " vertexLit " << c.vertexLit << " lightmapped " << c.lightmapped;
}

// A pass that requires soft vegetation draws only while the quality level has it.
TEST(ForwardPassFilterTest, APassRequiringAnOptionTheQualityLacksIsSkipped)
{
    const int soft = Glintor::kPassOptionSoftVegetation;
    const struct
    {
        unsigned mask;
        int required;
        bool vertexLit;
        bool expected;
    } cases[] = {
        {0u, 0, false, true}, {0u, soft, false, false}, {unsigned(soft), soft, false, true},
        {0u, soft, true, false}, {unsigned(soft), soft, true, true},
    };
    for (const auto& c : cases)
    {
        // The mode is one that the chosen path accepts by itself, so the option mask alone decides
        // the result.
        const int mode = c.vertexLit ? Glintor::kLightModeVertex : Glintor::kLightModeForwardBase;
        EXPECT_EQ(c.expected, IsForwardPassEnabled(c.mask, c.required, mode, false, c.vertexLit, false))
            << "mask " << c.mask << " required " << c.required << " vertexLit " << c.vertexLit;
        // The vertex-lit loop has a filter of its own, which must give the same answer as the
        // forward one for these passes.
        if (c.vertexLit)
        {
            EXPECT_EQ(c.expected, IsVertexLitPassEnabled(c.mask, c.required, mode, false)) << c.mask << " " << c.required;
        }
    }
}

// The arguments are the light's index, the number of additive lights and the fade. With three
// lights, indices 0 and 1 give 1 and index 2 gives the fade of 0.25; a single light is also the
// last one, so index 0 of 1 gives 0.5.
TEST(ForwardPassFilterTest, OnlyTheLastAdditiveLightDrawsWithItsFade)
{
    EXPECT_EQ(1.0f, GetForwardAddLightFade(0, 3, 0.25f));
    EXPECT_EQ(1.0f, GetForwardAddLightFade(1, 3, 0.25f));
    EXPECT_EQ(0.25f, GetForwardAddLightFade(2, 3, 0.25f));
    EXPECT_EQ(0.5f, GetForwardAddLightFade(0, 1, 0.5f));
}

// A positive fade turns on the crossfade keyword, a negative one the percentage keyword, and zero
// turns both off. The device receives the absolute value, so -0.5 arrives as 0.5.
TEST(ForwardLODFadeTest, TheFadesSignPicksTheKeywordAndTheDeviceGetsItsSize)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;
    // The keywords are created if they are not there yet, so the test does not depend on a shader
    // having declared them.
    const int percentage = GetOrCreateShaderKeyword("LOD_FADE_PERCENTAGE");
    const int crossfade = GetOrCreateShaderKeyword("LOD_FADE_CROSSFADE");
    struct Case
    {
        float fade;
        bool percentage, crossfade;
    } const cases[] = {{0.5f, false, true}, {-0.5f, true, false}, {0.0f, false, false}};
    for (const Case& c : cases)
    {
        SetupLODFade(c.fade);
        EXPECT_EQ(c.percentage, keywords.Has(percentage)) << c.fade;
        EXPECT_EQ(c.crossfade, keywords.Has(crossfade)) << c.fade;
        EXPECT_EQ(std::fabs(c.fade), device.GetBuiltinParamValues().GetVector(kShaderVecLODFade).x) << c.fade;
    }
    // The keyword mask is global and would carry the last case into later tests. The device is a
    // local, so the global pointer to it has to be cleared before it goes out of scope.
    keywords.Clear();
    SetGfxDevice(nullptr);
}

// Each value of the object state is written on a change only: a value
// overwritten behind the record's back stays until the record is given a
// different one or forgets what it wrote.
TEST_F(RenderQueueTest, TheObjectStateWritesAValueOnlyWhenItChangesOrIsForgotten)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    SceneObjects scene;
    MeshRenderer& renderer = scene.MakeRenderer(1);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;
    SphericalHarmonicsL2 sh, otherSH;
    sh.SetZero();
    sh.AddAmbient(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    otherSH.SetZero();
    ReflectionProbeBlendData probes, otherProbes;
    probes.Clear();
    otherProbes.Clear();
    // The weight is the one difference between the two blends, so it must be enough to count as a
    // change.
    otherProbes.weight = 0.5f;
    // None of the values applied below equals this one, so finding it on the device means that
    // nothing was written over it.
    const Vector4f poked(7.0f, 7.0f, 7.0f, 7.0f);
    // One value of the object state, described by functions. apply and applyOther hand the state
    // two different values, poke overwrites the result directly without the state knowing, and
    // poked tells whether that overwrite is still there.
    struct Case
    {
        const char* value;
        std::function<void(ForwardObjectState&)> apply, applyOther;
        std::function<void()> poke;
        std::function<bool()> poked;
    };
    // In the lightmap case both index values must leave the lightmap-off keyword on. The poke
    // turns it off, so seeing it on again proves a write.
    const Case cases[] = {
        {"LOD fade", [](ForwardObjectState& s) { s.ApplyLODFade(0.5f); },
         [](ForwardObjectState& s) { s.ApplyLODFade(-0.25f); },
         [&] { values.SetVector(kShaderVecLODFade, poked); },
         [&] { return values.GetVector(kShaderVecLODFade) == poked; }},
        {"lightmaps", [](ForwardObjectState& s) { s.ApplyLightmaps(0xFFFFFFFFu); },
         [](ForwardObjectState& s) { s.ApplyLightmaps(0xFFFEFFFFu); },
         [&] { keywords.Set(kKeywordLightmapOff, false); },
         [&] { return !keywords.Has(kKeywordLightmapOff); }},
        {"lightmap scale-offset", [&](ForwardObjectState& s) { s.ApplyLightmapST(renderer); },
         [&](ForwardObjectState& s) {
             // The second value comes from changing the renderer itself, and the change stays.
             // From here on apply hands over the same scale-offset as applyOther, which does no
             // harm because the last step depends on Forget and not on a change of value.
             renderer.SetLightmapST(Vector4f(0.5f, 0.5f, 0.25f, 0.0f), kLightmapStatic);
             s.ApplyLightmapST(renderer);
         },
         [&] { values.SetVector(kShaderVecLightmapST, poked); },
         [&] { return values.GetVector(kShaderVecLightmapST) == poked; }},
        {"ambient SH", [&](ForwardObjectState& s) { s.ApplySH(sh); }, [&](ForwardObjectState& s) { s.ApplySH(otherSH); },
         [&] { values.SetVector(kShaderVecSHC, poked); },
         [&] { return values.GetVector(kShaderVecSHC) == poked; }},
        {"reflection probes", [&](ForwardObjectState& s) { s.ApplyReflectionProbes(probes); },
         [&](ForwardObjectState& s) { s.ApplyReflectionProbes(otherProbes); },
         [&] { values.SetVector(kShaderVecSpecCube0BoxMin, poked); },
         [&] { return values.GetVector(kShaderVecSpecCube0BoxMin) == poked; }},
    };
    for (const Case& c : cases)
    {
        // A fresh state for each case has nothing recorded from the case before, so its first
        // apply is a real write.
        ForwardObjectState state;
        c.apply(state);
        c.poke();
        // The state believes that this value is already on the device and skips the write, so the
        // poked value survives.
        c.apply(state);
        EXPECT_TRUE(c.poked()) << c.value << ": the same value again writes nothing";
        c.applyOther(state);
        EXPECT_FALSE(c.poked()) << c.value << ": a different value is written";
        // Brings the record back to the first value before the poke. Without Forget the apply
        // after it would be skipped just as in the first half, so the write seen at the end is due
        // to Forget alone.
        c.apply(state);
        c.poke();
        state.Forget();
        c.apply(state);
        EXPECT_FALSE(c.poked()) << c.value << ": a forgotten value is written again";
    }
    keywords.Clear();
    SetGfxDevice(nullptr);
}

// A 128 x 128 device with the game's "Standard" shader.
// A rotation turning +z (a camera's or light's forward) to point down.
const Quaternionf kDown(std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f));

// Draws real pixels and reads them back. The scene member holds what a test creates, and TearDown
// drops it before the base class shuts down, because meshes and materials must go while the device
// still exists.
class ForwardPixelTest : public StandardPixelTest
{
protected:
    void SetUp() override
    {
        StandardPixelTest::SetUp();
        m_Shader = standardShader;
    }
    void TearDown() override
    {
        scene.reset();
        StandardPixelTest::TearDown();
    }

    // A unit cube, four vertices a face with its normal.
    Mesh& MakeCube()
    {
        Mesh* mesh = Mesh::Create();
        // Registered at once, so the mesh is destroyed with the scene even if a later step of the
        // test fails.
        scene->assets.push_back(mesh->GetInstanceID());
        std::vector<Vector3f> positions, normals;
        std::vector<Vector2f> uvs;
        std::vector<uint32_t> indices;
        const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
        // Three axes with two signs give six faces, 24 vertices and 72 indices. For the +x face n
        // is (1, 0, 0), u is half of y, v is half of z and the centre c is (0.5, 0, 0), so the
        // first corner is (0.5, -0.5, -0.5).
        for (int axis = 0; axis < 3; ++axis)
        {
            for (int sign = -1; sign <= 1; sign += 2)
            {
                const Vector3f n = axes[axis] * float(sign);
                const Vector3f u = axes[(axis + 1) % 3] * 0.5f, v = axes[(axis + 2) % 3] * 0.5f;
                // Index of the face's first vertex: 0, 4, 8 and so on up to 20. It has to be read
                // before the corners are pushed.
                const uint32_t base = static_cast<uint32_t>(positions.size());
                const Vector3f c = n * 0.5f;
                const Vector3f corners[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
                for (const Vector3f& corner : corners)
                {
                    positions.push_back(corner);
                    normals.push_back(n);
                    // Every vertex has the same UV, so a texture would be sampled at one point and
                    // could not vary the colour over a face.
                    uvs.push_back(Vector2f(0.5f, 0.5f));
                }
                // Both windings: the test reads colour, not culling.
                const uint32_t quad[12] = {base, base + 1, base + 2, base, base + 2, base + 3,
                                           base, base + 2, base + 1, base, base + 3, base + 2};
                indices.insert(indices.end(), quad, quad + 12);
            }
        }
        // The positions go first: they set the 24 vertices that the normals, the UVs and the
        // indices refer to.
        EXPECT_TRUE(mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size())));
        mesh->SetNormals(normals.data(), static_cast<uint32_t>(normals.size()));
        mesh->SetUV(0, uvs.data(), static_cast<uint32_t>(uvs.size()));
        EXPECT_TRUE(mesh->SetIndicesFromInts(0, indices.data(), static_cast<uint32_t>(indices.size()), kMeshTopologyTriangles));
        return *mesh;
    }

    // The grey "Standard" cube at the origin.
    MeshRenderer& MakeGreyCube()
    {
        MeshRenderer& renderer = scene->MakeRenderer(1);
        Material& material = scene->MakeMaterial(m_Shader, -1);
        // Half grey halves the incoming light, which is where the expected 0.6 and 0.1 of the
        // tests below come from.
        material.SetColor(FastPropertyName::Intern("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
        renderer.SetMaterial(PPtr<Material>(material.GetInstanceID()), 0);
        MeshFilter* filter =
            static_cast<MeshFilter*>(renderer.GetGameObject().QueryComponentExactClassID(ClassID_MeshFilter));
        filter->SetSharedMesh(PPtr<Mesh>(MakeCube().GetInstanceID()));
        // Done once the mesh is assigned, so that the bounds NodeOf copies are those of the cube.
        renderer.UpdateTransformInfo();
        return renderer;
    }

    // Draws the grey cube with "Standard" under a white sun pointing down
    // and flat ambient 0.2, seen by the camera; returns the centre pixel.
    std::vector<int> DrawCube(const Vector3f& cameraPosition, const Quaternionf& cameraRotation)
    {
        // Does by hand what a camera render does by itself: it builds the light record, the
        // per-object light list and the queue, then calls RenderForward. A failure here but not in
        // the camera test, or the reverse, helps to tell the loop from the culling around it.
        Camera& camera = MakeCamera(cameraPosition, cameraRotation);
        MeshRenderer& renderer = MakeGreyCube();
        Light& sun = scene->MakeDirectionalLight(kDown);
        ActiveLights lights;
        ActiveLight record = ActiveLight();
        record.light = &sun;
        record.type = kLightTypeDirectional;
        record.cullingMask = 0xFFFFFFFFu;
        record.fade = 1.0f;
        record.luminance = 1.0f;
        lights.lights.push_back(record);
        // No light culling runs here, so the main light flag and the count have to be filled in to
        // match the one record.
        lights.hasMainLight = true;
        lights.numDirectionalLights = 1;

        RendererClient client(renderer);
        const VisibleRenderNode node = NodeOf(client, renderer);
        ObjectLightLists lists;
        // The lights of node 0 run from offset 0 up to offset 1, so the offsets have one more
        // element than there are nodes. The single ObjectLight refers to record 0 in lights.
        lists.objectLightOffsets.push_back(0);
        lists.objectLightOffsets.push_back(1);
        lists.objectLights.push_back(ObjectLight{0, 1.0f});
        lists.hasLights.push_back(1);
        SphericalHarmonicsL2 ambient;
        ambient.SetZero();
        ambient.AddAmbient(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));

        RenderLoop& loop = camera.GetRenderLoop();
        // Prepares the loop before its view matrix and camera position are read for the queue view
        // below.
        loop.PrepareForCamera(false, false);
        // The camera's own render is bypassed, so the projection is passed to the device here.
        device->SetProjectionMatrix(camera.GetProjectionMatrix());
        RenderQueueView view;
        view.worldToCamera = loop.GetWorldToCamera();
        view.cameraPosition = loop.GetCameraPosition();
        view.sortByViewDepth = false;
        RenderQueues queues;
        BuildRenderQueues(view, &node, 1, queues);
        EXPECT_EQ(1u, queues.opaque.size());
        ForwardFrameLights frame;
        // The frame keeps pointers to locals, so the node, lights, lists and ambient must all stay
        // alive until RenderForward returns.
        frame.nodes = &node;
        frame.lights = &lights;
        frame.objectLights = &lists;
        frame.pixelLightCount = 4;
        frame.ambient = &ambient;
        RenderForward(loop, queues.opaque, true, frame, true);
        // The background is left where the cube is not.
        EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), ReadPixel(1, 1));
        // The tests aim the camera at the origin, so the centre pixel lies on the cube.
        return ReadPixel(kSize / 2, kSize / 2);
    }

    // Compares red, green and blue within 2 steps of 255 and leaves alpha out. It returns void
    // because ASSERT_EQ needs that; a wrong size ends this helper and not the calling test.
    void ExpectGrey(int expected, const std::vector<int>& pixel)
    {
        ASSERT_EQ(4u, pixel.size());
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected, pixel[c], 2) << "channel " << c;
    }

    std::unique_ptr<SceneObjects> scene{new SceneObjects()};
    int m_Shader = 0;
};

// The top face looks straight into the sun, so it gets the full light of 1 plus the ambient 0.2.
// Times the grey of 0.5 that is 0.6, or 153 of 255.
TEST_F(ForwardPixelTest, AGreyCubeUnderADownwardSunReadsPointSixOnTopAndPointOneOnItsSides)
{
    // Looking down from above: the top face.
    ExpectGrey(static_cast<int>(0.6f * 255.0f + 0.5f),
               DrawCube(Vector3f(0.0f, 5.0f, 0.0f), kDown));
}

TEST_F(ForwardPixelTest, TheCubesSideFacingTheCameraGetsOnlyTheAmbient)
{
    // With no rotation the camera at z = -5 looks along +z at the cube's -z face. The sun runs
    // parallel to that face and adds nothing, which leaves 0.5 * 0.2 = 0.1, or 26 of 255.
    ExpectGrey(static_cast<int>(0.1f * 255.0f + 0.5f), DrawCube(Vector3f(0.0f, 0.0f, -5.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
}

// The same scene through a camera's own render: culling, lights, queues and the loop.
TEST_F(ForwardPixelTest, ACameraRenderDrawsTheSceneThroughTheForwardLoop)
{
    CreateRendererScene();
    RenderSettings* settings = static_cast<RenderSettings*>(
        Object::CreateByClassID(ClassID_RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
    // The settings in place before the test are remembered, as the manager slot is global and has
    // to be put back at the end.
    GameManager* previous = GetManagerPtrFromContext(kRenderSettingsIndex);
    SetManagerInContext(kRenderSettingsIndex, settings);
    settings->SetAmbientMode(kAmbientFlat);
    settings->SetAmbientIntensity(1.0f);
    settings->SetAmbientSkyColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));

    Camera& camera = MakeCamera(Vector3f(0.0f, 5.0f, 0.0f), kDown);
    MakeGreyCube();
    scene->MakeDirectionalLight(kDown);
    // Brings pending scene changes up to date, so it has to come after the last object is made and
    // before the camera renders.
    RunPreRenderUpdates();
    camera.StandaloneRender(kRenderFlagSetRenderTarget);
    ExpectGrey(static_cast<int>(0.6f * 255.0f + 0.5f), ReadPixel(kSize / 2, kSize / 2));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), ReadPixel(1, 1));

    // The scene goes first, and the old settings return to the slot before the new ones are
    // destroyed, so the slot does not point at a deleted object. TearDown resets the scene again,
    // which does nothing to an empty pointer.
    scene.reset();
    SetManagerInContext(kRenderSettingsIndex, previous);
    DestroySingleObject(settings);
}

// The scene, flat ambient 0.2 and a sun for renders of queued meshes.
class QueuedMeshPixelTest : public ForwardPixelTest
{
protected:
    // Replaces the global render settings and remembers the old ones for TearDown. The cube and
    // the grey material belong to no renderer object, so the cube shows up in a render only after
    // a call of Queue.
    void SetUp() override
    {
        ForwardPixelTest::SetUp();
        CreateRendererScene();
        settings = static_cast<RenderSettings*>(
            Object::CreateByClassID(ClassID_RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        previous = GetManagerPtrFromContext(kRenderSettingsIndex);
        SetManagerInContext(kRenderSettingsIndex, settings);
        settings->SetAmbientMode(kAmbientFlat);
        settings->SetAmbientIntensity(1.0f);
        settings->SetAmbientSkyColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        scene->MakeDirectionalLight(kDown);
        Material& grey = scene->MakeMaterial(m_Shader, -1);
        grey.SetColor(FastPropertyName::Intern("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
        material = PPtr<Material>(grey.GetInstanceID());
        cube = &MakeCube();
    }
    void TearDown() override
    {
        // Queued renderers that a test left behind refer to the cube and the material, so they are
        // dropped before the scene that owns those is destroyed.
        ClearFrameIntermediateRenderers();
        SetManagerInContext(kRenderSettingsIndex, previous);
        DestroySingleObject(settings);
        DestroyRendererScene();
        ForwardPixelTest::TearDown();
        ClearFrameIntermediateRenderers();
    }
    // Queues the cube for one camera, or for every camera when given null. The entry lasts until
    // that camera has rendered, or until the frame's renderers are cleared.
    void Queue(Camera* camera)
    {
        ASSERT_NE(nullptr, AddMeshIntermediateRenderer(Matrix4x4f(), cube, material, 0, 1, true, 0, camera));
    }
    // One complete camera render: pending updates first, then the draw, then the pixel at the
    // centre. A call also uses up the meshes queued for this very camera, so the order of calls
    // matters in the tests.
    std::vector<int> RenderCentre(Camera& camera)
    {
        RunPreRenderUpdates();
        camera.StandaloneRender(kRenderFlagSetRenderTarget);
        return ReadPixel(kSize / 2, kSize / 2);
    }

    RenderSettings* settings = nullptr;
    GameManager* previous = nullptr;
    PPtr<Material> material;
    Mesh* cube = nullptr;
    // The background colour, read at the centre when the cube was not drawn.
    const std::vector<int> kBlue{0, 0, 255, 255};
    const int kLitTop = static_cast<int>(0.6f * 255.0f + 0.5f);
};

TEST_F(QueuedMeshPixelTest, AMeshQueuedForACameraIsDrawnLitByItOnceAndThenGone)
{
    Camera& camera = MakeCamera(Vector3f(0.0f, 5.0f, 0.0f), kDown);
    Queue(&camera);
    // The first render draws the cube and lets its renderer go, so the second one below finds
    // nothing and leaves the background.
    ExpectGrey(kLitTop, RenderCentre(camera));
    EXPECT_EQ(kBlue, RenderCentre(camera)) << "the renderer went with the camera's render";
}

TEST_F(QueuedMeshPixelTest, AMeshQueuedForOneCameraIsNotDrawnByAnother)
{
    Camera& owner = MakeCamera(Vector3f(0.0f, 5.0f, 0.0f), kDown);
    // Both cameras share one position and rotation, so the lit top would show in this one too if
    // the mesh were not tied to its owner.
    Camera& other = MakeCamera(Vector3f(0.0f, 5.0f, 0.0f), kDown);
    Queue(&owner);
    EXPECT_EQ(kBlue, RenderCentre(other));
    // ExpectGrey takes no message of its own, so the trace supplies one. The owner renders second
    // to show that the other camera's render did not use up the mesh.
    SCOPED_TRACE("still queued for its own camera");
    ExpectGrey(kLitTop, RenderCentre(owner));
}

TEST_F(QueuedMeshPixelTest, AMeshQueuedForEveryCameraLastsUntilTheFrameEnds)
{
    Camera& first = MakeCamera(Vector3f(0.0f, 5.0f, 0.0f), kDown);
    Camera& second = MakeCamera(Vector3f(0.0f, 5.0f, 0.0f), kDown);
    Queue(nullptr);
    ExpectGrey(kLitTop, RenderCentre(first));
    ExpectGrey(kLitTop, RenderCentre(second));
    // Two cameras have drawn the mesh by now and it is still queued; this clear is what removes
    // it.
    ClearFrameIntermediateRenderers();
    EXPECT_EQ(kBlue, RenderCentre(first));
}

// Writes its name into the log when drawn.
class LoggingRenderable : public Renderable
{
public:
    // The log is kept as a pointer and not owned, so it must outlive the renderable.
    LoggingRenderable(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(&l) {}
    // Neither argument is read, which is what lets the walk test below pass a pointer that is no
    // real culling result.
    void RenderRenderable(CameraCullingResults&, Glintor::PropertySheet*) override { log->push_back(name); }
    std::string name;
    std::vector<std::string>* log;
};

TEST(RenderableWalk, RenderablesDrawBeforeTheFirstEntryOfTheirQueueOrAboveWithinThePassOnly)
{
    std::vector<std::string> log;
    std::vector<std::unique_ptr<LoggingRenderable>> owned;
    // The map holds raw pointers keyed by queue. The owned vector keeps the renderables alive for
    // all the cases.
    RenderableMap renderables;
    for (int queue : {1000, 2600, 3000, 4000, 6000})
    {
        owned.emplace_back(new LoggingRenderable("r" + std::to_string(queue), log));
        renderables.insert(RenderableMap::value_type(queue, owned.back().get()));
    }
    CameraCullingResults* results = reinterpret_cast<CameraCullingResults*>(&log); // only passed on
    // The pass covers the queues between low and high. The expected log mixes r for a renderable
    // and e for an entry, in drawing order.
    struct Case
    {
        int low, high;
        std::vector<int> entries;
        std::vector<std::string> expected;
    };
    // In the first case CatchUp(2700) draws r2600, CatchUp(3000) draws r3000 ahead of the entry in
    // the same queue, CatchUp(3050) finds nothing new and Finish adds r4000. r1000 lies below this
    // pass and r6000 above it, so neither appears.
    const Case cases[] = {
        {kOpaqueQueueEnd, kTransparentQueueEnd, {2700, 3000, 3050},
         {"r2600", "e2700", "r3000", "e3000", "e3050", "r4000"}},
        {0, kOpaqueQueueEnd, {2000}, {"r1000", "e2000"}},
        {kOpaqueQueueEnd, kTransparentQueueEnd, {}, {"r2600", "r3000", "r4000"}},
        {kOpaqueQueueEnd, kTransparentQueueEnd, {5500}, {"r2600", "r3000", "r4000", "e5500"}},
    };
    for (const Case& c : cases)
    {
        log.clear();
        // A new walk for each case, since a walk remembers how far it has come; the map itself is
        // reused.
        RenderableWalk walk(renderables, c.low, c.high, results);
        for (int queue : c.entries)
        {
            walk.CatchUp(queue);
            log.push_back("e" + std::to_string(queue));
        }
        // Draws the renderables left after the last entry, up to the end of the pass. With no
        // entries at all this call draws every one of them.
        walk.Finish();
        EXPECT_EQ(c.expected, log) << "pass from " << c.low;
    }
}

// Drawn once per camera render, by the opaque pass only.
TEST_F(QueuedMeshPixelTest, AnOpaqueRenderableIsDrawnOncePerRender)
{
    Camera& camera = MakeCamera(Vector3f(0.0f, 5.0f, 0.0f), kDown);
    // The queued cube gives the opaque pass an entry to draw beside the renderable.
    Queue(nullptr);
    std::vector<std::string> log;
    LoggingRenderable renderable("opaque", log);
    // Queue 1000 is in the opaque range. The manager refers to a local object here, so it has to
    // be removed again before the test ends.
    GetCameraManager().AddRenderable(renderable, 1000);
    RenderCentre(camera);
    GetCameraManager().RemoveRenderable(renderable);
    // Rendered once more after the removal. The single line in the log then shows that the first
    // render drew it once, with no second draw from the transparent pass, and that this render did
    // not draw it.
    RenderCentre(camera);
    EXPECT_EQ(std::vector<std::string>{"opaque"}, log);
}

// The ground drawn by a shader whose base pass is flat grey and whose
// additive pass adds flat red whatever the light: what the additive draw of
// a lamp touches is its scissor rectangle. The ground has both windings and
// the passes cull nothing, so each additive draw adds its red twice.
class ForwardScissorPixelTest : public SunAndCubePixelTest
{
protected:
    void SetUp() override
    {
        SunAndCubePixelTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before m_Ground and m_Cube are used.
        if (HasFatalFailure())
            return;
        // The additive pass blends One One on top of the base colour. It leaves depth alone and
        // tests LEqual, so it passes at the very depth the base pass wrote.
        const std::string text = std::string("Shader \"FlatAdd\" { SubShader { ") +
                                 FlatColourPassText("Tags { \"LightMode\" = \"ForwardBase\" }", "0.25, 0.25, 0.25, 1.0") +
                                 FlatColourPassText("Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One ZWrite Off ZTest LEqual",
                                                    "0.25, 0.0, 0.0, 0.0") +
                                 "} }";
        Orvix::Material* flat = MaterialFromText(text.c_str());
        ASSERT_NE(nullptr, flat);
        m_Ground->SetMaterial(PPtr<Orvix::Material>(flat->GetInstanceID()), 0);
        // Leaves the ground as the object whose pixels the tests read, with no cube standing in
        // front of it.
        m_Cube->GetGameObject().SetActive(false);
    }
};

// The additive pass ignores the light, so without a scissor the whole ground would turn red.
// Ground that keeps its base colour is therefore proof that the rectangle was applied.
TEST_F(ForwardScissorPixelTest, ALampsAdditiveDrawTouchesOnlyItsScreenRectangleAndTheScissorIsRestored)
{
    MakeLamp(Vector3f(-3.0f, 1.0f, 0.0f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.5f);
    m_Camera->SetRenderingPath(kRenderPathForward);
    const FramePixels frame = RenderFrame();
    // The base is 0.25, about 64 of 255. Two additive layers of 0.25 bring red to 0.75, about 192,
    // while green stays at 64 because the additive colour has red alone.
    const int base = 64, added = 192;
    EXPECT_NEAR(added, Ground(frame, -3.0f, 0.0f)[0], 2) << "under the lamp";
    EXPECT_NEAR(base, Ground(frame, -3.0f, 0.0f)[1], 2) << "under the lamp";
    // These spots are 4 and 6 units along x from the lamp, well beyond its range of 1.5.
    for (const float x : {1.0f, 3.0f})
        EXPECT_NEAR(base, Ground(frame, x, 0.0f)[0], 2) << "far from the lamp at x " << x;
    EXPECT_NEAR(base, Ground(frame, -3.0f, 3.5f)[0], 2) << "beside the lamp";
    EXPECT_FALSE(GetGfxDevice().IsScissorEnabled()) << "the pass began without a scissor";
}

// Counts the scissor test being switched on while a frame is drawn.
class ScissorSwitchCount
{
public:
    // Puts a counting function into the table of GL functions and keeps the real one for the
    // destructor to restore. The real pointer is stored before the swap, so that Counting can call
    // through from its first use.
    ScissorSwitchCount() : m_Real(GL().glEnable)
    {
        s_Real = m_Real;
        s_Count = 0;
        GL().glEnable = &Counting;
    }
    ~ScissorSwitchCount() { GL().glEnable = m_Real; }
    int Count() const { return s_Count; }

private:
    // A GL entry point carries no object pointer, so the count and the real function are static.
    // That allows one counter at a time. Every capability is passed on, so the drawing itself is
    // unchanged.
    static void GL_APIENTRY Counting(GLenum cap)
    {
        if (cap == GL_SCISSOR_TEST)
            ++s_Count;
        s_Real(cap);
    }
    decltype(GLFunctions::glEnable) m_Real;
    static inline decltype(GLFunctions::glEnable) s_Real = nullptr;
    static inline int s_Count = 0;
};

// Lamps' additive draws in a row keep the scissor on and only move its
// rectangle: a second lamp switches it on no more often, and each lamp's
// draw still touches only its own rectangle.
TEST_F(ForwardScissorPixelTest, LampDrawsInARowSwitchTheScissorOnOnce)
{
    m_Camera->SetRenderingPath(kRenderPathForward);
    // Renders one frame uncounted, so that work done once after a lamp is added stays out of the
    // number, then counts during a second one. The counter is a local, so leaving the lambda puts
    // the real function back.
    const auto switchesOfAFrame = [this](FramePixels* pixels) {
        RenderFrame();
        ScissorSwitchCount count;
        const FramePixels frame = RenderFrame();
        if (pixels != nullptr)
            *pixels = frame;
        return count.Count();
    };
    MakeLamp(Vector3f(-3.0f, 1.0f, 0.0f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.5f);
    // Serves as the baseline. The test compares two counts instead of expecting a fixed number, so
    // other uses of the scissor in a frame do not disturb it.
    const int oneLamp = switchesOfAFrame(nullptr);
    EXPECT_GE(oneLamp, 1) << "the lamp's draw is scissored";
    MakeLamp(Vector3f(3.0f, 1.0f, 0.0f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.5f);
    FramePixels frame;
    EXPECT_EQ(oneLamp, switchesOfAFrame(&frame)) << "the second lamp's draw follows the first's with the scissor on";
    const int base = 64, added = 192;
    for (const float x : {-3.0f, 3.0f})
        EXPECT_NEAR(added, Ground(frame, x, 0.0f)[0], 2) << "under the lamp at x " << x;
    // The middle is 3 units from either lamp, outside both ranges. One rectangle stretched over
    // the two lamps would turn it red.
    EXPECT_NEAR(base, Ground(frame, 0.0f, 0.0f)[0], 2) << "between the lamps";
    EXPECT_FALSE(GetGfxDevice().IsScissorEnabled()) << "the pass began without a scissor";
}

// A sun's additive draw after a lamp's is whole again.
TEST_F(ForwardScissorPixelTest, ASunsAdditiveDrawBesideALampsIsWhole)
{
    MakeLamp(Vector3f(-3.0f, 1.0f, 0.0f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.5f);
    // A rotation of 90 degrees about x turns the light's forward axis from +z to straight down.
    MakeWhiteSun(AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 90.0f));
    m_Camera->SetRenderingPath(kRenderPathForward);
    const FramePixels frame = RenderFrame();
    // The base 0.25, the sun's 0.5 and the lamp's 0.5 add up to 1.25, which is clamped to 1. The
    // result is exactly 255, so no tolerance is needed.
    EXPECT_EQ(255, Ground(frame, -3.0f, 0.0f)[0]) << "under the lamp: the base, the sun's and the lamp's red";
    // Outside the lamp's rectangle the sun alone adds 0.5 to 0.25, giving 192. A rectangle left
    // over from the lamp would leave 64 here.
    for (const float x : {0.0f, 3.0f})
        EXPECT_NEAR(192, Ground(frame, x, 0.0f)[0], 2) << "the sun's red at x " << x;
}

// A directional light's additive draw covers the whole object.
TEST_F(ForwardScissorPixelTest, ASecondSunsAdditiveDrawIsNotScissored)
{
    MakeWhiteSun(AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 90.0f));
    m_Camera->SetRenderingPath(kRenderPathForward);
    const FramePixels frame = RenderFrame();
    // Samples both ends and the middle of the ground; each must have the base and both layers of
    // the sun's red.
    for (const float x : {-3.0f, 0.0f, 3.0f})
        EXPECT_NEAR(192, Ground(frame, x, 0.0f)[0], 2) << "x " << x;
}

// Keywords and built-in values are set by index while drawing: what a frame
// looks up by name does not grow with the objects and lights it draws.
TEST_F(SunAndCubePixelTest, AFramesNameLookupsDoNotGrowWithTheObjectsDrawn)
{
    // A range of 8 reaches the cubes added below, so they bring additive draws as well as base
    // draws.
    MakeLamp(Vector3f(0.0f, 1.0f, 0.0f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 8.0f);
    m_Camera->SetRenderingPath(kRenderPathForward);
    // The first frame is not measured, because new objects and shaders may look names up once. The
    // counters keep running, so the cost of the second frame is the difference between two
    // readings.
    const auto lookupsOfAFrame = [this]() {
        RenderFrame();
        const uint64_t keywords = GetShaderKeywordLookupCount(), names = GetBuiltinNameLookupCount();
        RenderFrame();
        return std::make_pair(GetShaderKeywordLookupCount() - keywords, GetBuiltinNameLookupCount() - names);
    };
    const std::pair<uint64_t, uint64_t> few = lookupsOfAFrame();
    // Eight more cubes in a row, from x = -2 to x = 1.5 in steps of 0.5. A single lookup per
    // object or per draw would make the second count larger than the first.
    for (int i = 0; i < 8; ++i)
        MakeRenderer("cube", MakeCube(), Vector3f(-2.0f + 0.5f * static_cast<float>(i), 0.5f, 1.5f));
    const std::pair<uint64_t, uint64_t> many = lookupsOfAFrame();
    EXPECT_EQ(few.first, many.first) << "keyword lookups";
    EXPECT_EQ(few.second, many.second) << "built-in name lookups";
}
}
