// Mesh renderers and Graphics.DrawMesh renderers drawn by the forward and
// vertex-lit loops on the OpenGL ES device (Mesa, 128 x 128): runs of small
// meshes of one material and pass go through the renderer's RenderMultiple
// and the device's dynamic batching, in fewer draw calls and with the
// pixels they have drawn one by one; what may not share a batch draws apart.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/SceneRendering/RendererScene/IntermediateRenderer.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace mesh_run_pixel_tests
{
// Unlit in the material's colour, in a pass of the given tags.
std::string FlatShaderText(const char* name, const char* passTags)
{
    return std::string("Shader \"") + name + "\" {\n"
           " Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n"
           " SubShader { Tags { \"Queue\" = \"Geometry\" }\n"
           "  Pass { " + passTags + "\n"
           "   Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
           "#ifdef VERTEX\n"
           "in highp vec4 _glesVertex;\n"
           "uniform highp mat4 glstate_matrix_mvp;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "uniform lowp vec4 _Color;\n"
           "out lowp vec4 fragColor;\n"
           "void main() { fragColor = _Color; }\n"
           "#endif\n"
           "\" } }\n"
           "  }\n"
           " }\n"
           "}\n";
}

// Pixels that differ; a frame of another size counts one more.
size_t PixelsApart(const FramePixels& a, const FramePixels& b)
{
    size_t apart = 0;
    for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
        apart += memcmp(&a.rgba[i], &b.rgba[i], 4) != 0;
    return apart + (a.rgba.size() != b.rgba.size() ? 1 : 0);
}

// What one frame drew: its pixels, draw calls and dynamic batches.
struct CountedFrame
{
    FramePixels pixels;
    int calls = 0;
    int batches = 0;
    int batchedObjects = 0;
};

// The frame `render` draws, with the draw calls and batches it took.
template<class Render>
CountedFrame CountDraws(Render render)
{
    CountedFrame frame;
    const GfxDeviceStats::DrawStats before = GetGfxDevice().GetFrameStats().GetDrawStats();
    frame.pixels = render();
    const GfxDeviceStats::DrawStats after = GetGfxDevice().GetFrameStats().GetDrawStats();
    frame.calls = after.calls - before.calls;
    frame.batches = after.dynamicBatches - before.dynamicBatches;
    frame.batchedObjects = after.dynamicBatchedObjects - before.dynamicBatchedObjects;
    return frame;
}

class MeshRunPixelTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Build.reset(new BuildSettingsScope());
        StartFrameDump();
        // Straight down on the plane y = 0 from 20 units above.
        m_Camera = &MakeCamera(Vector3f(0.0f, 20.0f, 0.0f), AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 90.0f));
        m_SmallCube = MakeCube();
    }
    void TearDown() override
    {
        m_Build.reset();
        GroundAndCubePixelTest::TearDown();
    }
    // The material's colour; kept with the fixture.
    Orvix::Material* FlatMaterial(const ColorRGBAf& colour, const char* passTags = "")
    {
        Orvix::Material* material = MaterialFromText(FlatShaderText("Test/FlatRun", passTags).c_str());
        if (material != nullptr)
            material->SetColor(FastPropertyName::Intern("_Color"), colour);
        return material;
    }
    // Cube i of a 5 x 5 grid two units apart, centred on the origin; the
    // positions are whole numbers, so the batch's world-space vertices are
    // the ones the device's matrices give.
    static Vector3f GridCell(int i) { return Vector3f(2.0f * (i % 5 - 2), 0.0f, 2.0f * (i / 5 - 2)); }
    MeshRenderer* PlaceCube(Orvix::Material* material, const Vector3f& position, Mesh* mesh = nullptr)
    {
        m_Material = PPtr<Orvix::Material>(material);
        return MakeRenderer("cube", mesh != nullptr ? mesh : m_SmallCube, position);
    }
    CountedFrame RenderCounted()
    {
        return CountDraws([this] { return RenderFrame(); });
    }
    // The frame with dynamic batching on, then off (one by one).
    void RenderBoth(CountedFrame& batched, CountedFrame& single)
    {
        m_Build->SetDynamicBatching(true);
        RenderFrame(); // the first frame uploads the meshes
        batched = RenderCounted();
        m_Build->SetDynamicBatching(false);
        single = RenderCounted();
        m_Build->SetDynamicBatching(true);
    }
    // Pixels of the frame that are not the camera's blue background.
    static size_t Covered(const FramePixels& frame)
    {
        size_t covered = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                covered += !(frame.At(x, y)[0] == 0 && frame.At(x, y)[1] == 0 && frame.At(x, y)[2] == 255);
        return covered;
    }
    // A mesh of `quads` stacked copies of a unit cube's top face.
    Mesh* MakeStackedQuads(int quads)
    {
        std::vector<Vector3f> p, n;
        std::vector<uint32_t> idx;
        for (int q = 0; q < quads; ++q)
            AddQuad(p, n, idx, Vector3f(0, 0.5f, 0), Vector3f(0.5f, 0, 0), Vector3f(0, 0, 0.5f), Vector3f(0, 1, 0));
        return NewMesh(p, n, idx);
    }

    std::unique_ptr<BuildSettingsScope> m_Build;
    Mesh* m_SmallCube = nullptr;
};

// 25 small cubes of one material: one batch of all 25, 24 draw calls
// fewer than one by one, the same pixels; with "Standard" lit by a sun
// (the forward base pass) and with an unlit pass.
TEST_F(MeshRunPixelTest, ManySmallCubesOfOneMaterialDrawAsOneBatchWithThePixelsOfOneByOne)
{
    MakeWhiteSun(AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 60.0f));
    struct Case
    {
        const char* what;
        bool standard;
    };
    for (const Case& c : {Case{"Standard, forward base", true}, Case{"unlit", false}})
    {
        SCOPED_TRACE(c.what);
        Orvix::Material* material = c.standard ? static_cast<Orvix::Material*>(MakeGreyMaterial())
                                               : FlatMaterial(ColorRGBAf(1, 0.5f, 0, 1));
        ASSERT_NE(nullptr, material);
        std::vector<MeshRenderer*> cubes;
        for (int i = 0; i < 25; ++i)
            cubes.push_back(PlaceCube(material, GridCell(i)));
        CountedFrame batched, single;
        RenderBoth(batched, single);
        EXPECT_EQ(1, batched.batches);
        EXPECT_EQ(25, batched.batchedObjects);
        EXPECT_EQ(0, single.batches);
        EXPECT_EQ(single.calls - 24, batched.calls);
        EXPECT_EQ(0u, PixelsApart(batched.pixels, single.pixels));
        EXPECT_GT(Covered(batched.pixels), 25u * 16u) << "every cube is drawn";
        for (MeshRenderer* cube : cubes)
            cube->GetGameObject().SetActive(false);
    }
}

// The vertex-lit loop batches alike: 25 cubes in a pass lit per vertex.
TEST_F(MeshRunPixelTest, TheVertexLitLoopDrawsARunOfCubesAsOneBatch)
{
    m_Camera->SetRenderingPath(kRenderPathVertexLit);
    ASSERT_EQ(kRenderPathVertexLit, m_Camera->CalculateRenderingPath());
    MakeWhiteSun(AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 90.0f));
    Orvix::Material* material = FlatMaterial(ColorRGBAf(0, 1, 0, 1), "Tags { \"LightMode\" = \"Vertex\" }");
    ASSERT_NE(nullptr, material);
    for (int i = 0; i < 25; ++i)
        PlaceCube(material, GridCell(i));
    CountedFrame batched, single;
    RenderBoth(batched, single);
    EXPECT_EQ(1, batched.batches);
    EXPECT_EQ(25, batched.batchedObjects);
    EXPECT_EQ(single.calls - 24, batched.calls);
    EXPECT_EQ(0u, PixelsApart(batched.pixels, single.pixels));
    EXPECT_GT(Covered(batched.pixels), 25u * 16u);
}

// Graphics.DrawMesh renderers of one mesh and material batch like mesh renderers.
TEST_F(MeshRunPixelTest, DrawMeshRenderersOfOneMaterialDrawAsOneBatch)
{
    Orvix::Material* material = FlatMaterial(ColorRGBAf(1, 1, 0, 1));
    ASSERT_NE(nullptr, material);
    CountedFrame frames[2];
    for (int pass = 0; pass < 3; ++pass)
    {
        m_Build->SetDynamicBatching(pass != 2);
        for (int i = 0; i < 9; ++i)
        {
            Matrix4x4f matrix;
            matrix.SetTranslate(GridCell(i));
            AddMeshIntermediateRenderer(matrix, m_SmallCube, PPtr<Orvix::Material>(material), 0, 1, true, 0, m_Camera);
        }
        // The first frame uploads the mesh.
        const CountedFrame frame = RenderCounted();
        if (pass > 0)
            frames[pass - 1] = frame;
    }
    EXPECT_EQ(1, frames[0].batches);
    EXPECT_EQ(9, frames[0].batchedObjects);
    EXPECT_EQ(0, frames[1].batches);
    EXPECT_EQ(frames[1].calls - 8, frames[0].calls);
    EXPECT_EQ(0u, PixelsApart(frames[0].pixels, frames[1].pixels));
    EXPECT_GT(Covered(frames[0].pixels), 9u * 16u);
}

// A record names its renderer as an object (null for one that is none),
// whatever class the record filled before it came from.
TEST_F(MeshRunPixelTest, ARecordNamesItsRendererAsAnObjectWhicheverClassCameBefore)
{
    Orvix::Material* material = FlatMaterial(ColorRGBAf(1, 1, 0, 1));
    ASSERT_NE(nullptr, material);
    MeshRenderer* first = PlaceCube(material, GridCell(0));
    MeshRenderer* second = PlaceCube(material, GridCell(1));
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // The camera's list owns it: its block comes from the renderers' pool.
    MeshIntermediateRenderer* drawn =
        CreateMeshIntermediateRenderer(matrix, m_SmallCube, AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f)),
                                       PPtr<Orvix::Material>(material), 0, 0, false, 0, m_Camera);
    ASSERT_NE(nullptr, drawn);
    BaseRenderer* const order[] = {drawn, first, drawn, second, first, drawn};
    for (BaseRenderer* renderer : order)
    {
        RunNodeRecord record;
        FillRunNodeRecord(*renderer, record);
        EXPECT_EQ(renderer, record.renderer);
        EXPECT_EQ(renderer == drawn ? nullptr : dynamic_cast<Object*>(renderer), record.object);
        EXPECT_EQ(renderer == first    ? static_cast<Object*>(first)
                  : renderer == second ? static_cast<Object*>(second)
                                       : nullptr,
                  record.object);
    }
    ClearCameraIntermediateRenderers(*m_Camera);
}

// What breaks a run, six cubes in a row each, the odd one farthest from
// the camera: a statically batched renderer draws outside the dynamic
// batch; a mesh over the vertex limit draws alone at the end of the run; a
// second material starts a run of its own; a mirrored cube draws alone.
// The pixels stay those of one by one.
TEST_F(MeshRunPixelTest, StaticallyBatchedOverTheLimitMirroredAndOtherMaterialRenderersDrawApart)
{
    struct Case
    {
        const char* what;
        int batches;
        int batchedObjects;
    };
    const Case cases[] = {
        {"statically batched", 1, 5},
        {"over the vertex limit", 1, 5},
        {"another material", 2, 6},
        {"mirrored", 1, 5},
    };
    Orvix::Material* red = FlatMaterial(ColorRGBAf(1, 0, 0, 1));
    Orvix::Material* green = FlatMaterial(ColorRGBAf(0, 1, 0, 1));
    ASSERT_TRUE(red != nullptr && green != nullptr);
    // 76 quads: 304 vertices, past the 300 a batched mesh may have.
    Mesh* big = MakeStackedQuads(76);
    for (size_t c = 0; c < sizeof(cases) / sizeof(cases[0]); ++c)
    {
        SCOPED_TRACE(cases[c].what);
        std::vector<MeshRenderer*> cubes;
        for (int i = 0; i < 6; ++i)
        {
            const Vector3f position(2.0f * i, 0.0f, 2.0f * static_cast<float>(c) - 3.0f);
            const bool odd = i == 5;
            Orvix::Material* material = c == 2 && i >= 3 ? green : red;
            MeshRenderer* cube = PlaceCube(material, position, c == 1 && odd ? big : nullptr);
            if (c == 0 && odd)
            {
                cube->SetSubsetIndex(0, 0);
                ASSERT_NE(0, cube->GetStaticBatchIndex());
            }
            if (c == 3 && odd)
                cube->GetGameObject().GetTransform().SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
            cubes.push_back(cube);
        }
        CountedFrame batched, single;
        RenderBoth(batched, single);
        EXPECT_EQ(cases[c].batchedObjects, batched.batchedObjects);
        EXPECT_EQ(cases[c].batches, batched.batches);
        EXPECT_EQ(single.calls - (cases[c].batchedObjects - cases[c].batches), batched.calls);
        EXPECT_EQ(0, single.batches);
        EXPECT_EQ(0u, PixelsApart(batched.pixels, single.pixels));
        for (MeshRenderer* cube : cubes)
            cube->GetGameObject().SetActive(false);
    }
}

// A camera with a depth texture draws its cubes into it as one batch too,
// besides the batch of its forward pass.
TEST_F(MeshRunPixelTest, TheDepthTexturePassDrawsARunOfCubesAsOneBatch)
{
    MakeWhiteSun(AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 60.0f));
    m_Camera->SetDepthTextureMode(1);
    Orvix::Material* material = static_cast<Orvix::Material*>(MakeGreyMaterial());
    for (int i = 0; i < 9; ++i)
        PlaceCube(material, GridCell(i));
    CountedFrame batched, single;
    RenderBoth(batched, single);
    EXPECT_EQ(2, batched.batches);
    EXPECT_EQ(18, batched.batchedObjects);
    EXPECT_EQ(single.calls - 16, batched.calls);
    EXPECT_EQ(0u, PixelsApart(batched.pixels, single.pixels));
}

// Cubes lit by a red lamp besides the sun draw their base and additive
// passes unbatched, so both passes lay down the same depth; the cubes out
// of the lamp's reach have one pass and batch.
// A renderer's material swapped and a material destroyed between two frames:
// the second frame draws what the renderers then hold, a destroyed material's
// slot as an empty one (the hidden internal material), as a scene made with
// those materials from the start draws it.
TEST_F(MeshRunPixelTest, MaterialsSwappedOrDestroyedBetweenFramesDrawAsTheRenderersHoldThem)
{
    const ColorRGBAf colours[] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(1, 1, 0, 1),
                                  ColorRGBAf(1, 0, 1, 1)};
    Orvix::Material* materials[4];
    for (int m = 0; m < 4; ++m)
    {
        materials[m] = FlatMaterial(colours[m]);
        ASSERT_NE(nullptr, materials[m]);
    }
    const int kCubes = 25;
    std::vector<MeshRenderer*> cubes;
    for (int i = 0; i < kCubes; ++i)
        cubes.push_back(PlaceCube(materials[i % 4], GridCell(i)));
    RenderFrame(); // the first frame uploads the meshes
    const FramePixels before = RenderFrame();
    // Every fourth cube takes the first material instead of its own; the
    // last material goes, and its cubes' slots name nothing.
    for (int i = 1; i < kCubes; i += 4)
        cubes[i]->SetMaterial(PPtr<Orvix::Material>(materials[0]), 0);
    DestroySingleObject(materials[3]);
    const FramePixels after = RenderFrame();
    for (MeshRenderer* cube : cubes)
        cube->GetGameObject().SetActive(false);
    for (int i = 0; i < kCubes; ++i)
    {
        const int m = i % 4 == 1 ? 0 : i % 4;
        PlaceCube(m == 3 ? nullptr : materials[m], GridCell(i));
    }
    const FramePixels fresh = RenderFrame();
    EXPECT_NE(0u, PixelsApart(before, after)) << "the change shows";
    EXPECT_EQ(0u, PixelsApart(fresh, after));
}

TEST_F(MeshRunPixelTest, ObjectsWithAnAdditivePassAreNotBatched)
{
    MakeWhiteSun(AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 60.0f));
    Orvix::GameObject* go = MakeObject("lamp", "Light");
    Light& lamp = *static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
    lamp.SetType(kLightTypePoint);
    lamp.SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    lamp.SetRange(3.0f);
    go->GetTransform().SetPosition(Vector3f(-4.0f, 1.0f, -4.0f));
    lamp.OnTransformChanged();
    Orvix::Material* material = static_cast<Orvix::Material*>(MakeGreyMaterial());
    // Cells 0 and 1 are within the lamp's reach, the other four beyond it.
    for (int i = 0; i < 6; ++i)
        PlaceCube(material, GridCell(i < 2 ? i : i + 8));
    CountedFrame batched, single;
    RenderBoth(batched, single);
    EXPECT_EQ(1, batched.batches);
    EXPECT_EQ(4, batched.batchedObjects);
    EXPECT_EQ(single.calls - 3, batched.calls);
    EXPECT_EQ(0u, PixelsApart(batched.pixels, single.pixels));
}

// Cubes on the ground under a sun with hard shadows: the shadow map's
// casters and the forward pass each draw their run as one batch, and the
// shadows fall as they do one by one.
class MeshRunShadowPixelTest : public SunAndCubePixelTest
{
protected:
    void SetUp() override
    {
        SunAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Sun->SetShadows(1);
        m_Build.reset(new BuildSettingsScope());
    }
    void TearDown() override
    {
        m_Build.reset();
        SunAndCubePixelTest::TearDown();
    }
    CountedFrame RenderCountedFrame()
    {
        return CountDraws([this] { return RenderFrame(); });
    }
    // The frame with dynamic batching on, then off (one by one); the first
    // frame uploads the meshes and fills the shadow map's cache.
    void RenderBoth(CountedFrame& batched, CountedFrame& single)
    {
        m_Build->SetDynamicBatching(true);
        RenderFrame();
        batched = RenderCountedFrame();
        m_Build->SetDynamicBatching(false);
        single = RenderCountedFrame();
        m_Build->SetDynamicBatching(true);
    }
    std::unique_ptr<BuildSettingsScope> m_Build;
};

TEST_F(MeshRunShadowPixelTest, ShadowCastersDrawTheirRunAsOneBatch)
{
    AddCubesAroundCentre();
    CountedFrame frames[2];
    RenderBoth(frames[0], frames[1]);
    // The ground and nine cubes: once into the shadow map, once on screen.
    EXPECT_EQ(2, frames[0].batches);
    EXPECT_EQ(20, frames[0].batchedObjects);
    EXPECT_EQ(frames[1].calls - 18, frames[0].calls);
    EXPECT_EQ(0, frames[1].batches);
    EXPECT_EQ(0u, PixelsApart(frames[0].pixels, frames[1].pixels));
    // A cube's shadow falls beside it, away from the sun (along +x).
    EXPECT_NEAR(Expected(false), Ground(frames[0].pixels, 2.9f, 0.0f)[0], 2);
    EXPECT_NEAR(Expected(true), Ground(frames[0].pixels, 4.5f, 4.5f)[0], 2);
}

// The shadow casters the camera sees draw into the map with the meshes its
// view's records hold, as its own passes do; a caster it does not see (above
// the camera, towards the sun) asks its renderer, and its shadow falls in view.
TEST_F(MeshRunShadowPixelTest, CastersTheCameraSeesDrawWithTheMeshesOfItsView)
{
    AddCubesAroundCentre();
    RenderFrame();
    const uint64_t first = GetBatchRendererMeshLookupCount();
    const CountedFrame seen = RenderCountedFrame();
    EXPECT_EQ(0u, GetBatchRendererMeshLookupCount() - first);
    EXPECT_EQ(20, seen.batchedObjects);

    MakeRenderer("overhead", MakeCube(), Vector3f(-9.0f, 11.0f, 4.5f));
    CountedFrame batched, single;
    RenderBoth(batched, single);
    const uint64_t second = GetBatchRendererMeshLookupCount();
    const CountedFrame overhead = RenderCountedFrame();
    EXPECT_EQ(1u, GetBatchRendererMeshLookupCount() - second);
    EXPECT_EQ(21, overhead.batchedObjects);
    EXPECT_EQ(0u, PixelsApart(batched.pixels, single.pixels));
    // Its shadow: 11 units up, falling 11 units along +x.
    EXPECT_NEAR(Expected(false), Ground(overhead.pixels, 2.0f, 4.5f)[0], 2);
    EXPECT_NEAR(Expected(true), Ground(seen.pixels, 2.0f, 4.5f)[0], 2);
}

// A frame fills one record per visible renderer, which every loop of the
// view reads: the depth texture's pass, the shadow casters and the forward
// pass, also for a renderer of two materials (two queue entries). A
// change to a renderer shows in the next frame's record.
TEST_F(MeshRunShadowPixelTest, AFrameFillsOneRecordPerVisibleRendererForAllItsLoops)
{
    m_Camera->SetDepthTextureMode(1);
    AddCubesAroundCentre();
    m_Cube->SetMaterialCount(2);
    m_Cube->SetMaterial(m_Material, 1);
    RenderFrame();
    const uint64_t first = GetRunNodeRecordFillCount();
    const FramePixels shadowed = RenderFrame();
    // The ground, the centre cube and the eight around it.
    EXPECT_EQ(10u, GetRunNodeRecordFillCount() - first);
    const Vector3f shade = Vector3f(2.9f, 0.0f, 0.0f);
    EXPECT_NEAR(Expected(false), Ground(shadowed, shade.x, shade.z)[0], 2);
    m_Ground->SetReceiveShadows(false);
    const uint64_t second = GetRunNodeRecordFillCount();
    const FramePixels lit = RenderFrame();
    EXPECT_EQ(10u, GetRunNodeRecordFillCount() - second);
    EXPECT_NEAR(Expected(true), Ground(lit, shade.x, shade.z)[0], 2);
}

// A renderer that turns to casting shadows only, with a taller mesh, makes
// no queue entry but keeps its view record: its caster draws the mesh it
// holds now, whose longer shadow reaches ground the cube's left lit.
TEST_F(MeshRunShadowPixelTest, ARendererTurnedShadowsOnlyCastsWithTheMeshItHoldsNow)
{
    RenderFrame();
    const Vector3f beyond(2.9f, 0.0f, 0.0f);
    EXPECT_NEAR(Expected(true), Ground(RenderFrame(), beyond.x, beyond.z)[0], 2);
    // From the ground up to 8 units, at the cube's place.
    std::vector<Vector3f> p, n;
    std::vector<uint32_t> idx;
    const Vector3f centre(0.0f, 3.5f, 0.0f);
    const Vector3f half[3] = {Vector3f(0.5f, 0, 0), Vector3f(0, 4.0f, 0), Vector3f(0, 0, 0.5f)};
    for (int a = 0; a < 3; ++a)
        for (int sign = -1; sign <= 1; sign += 2)
        {
            const Vector3f face = half[a] * static_cast<float>(sign);
            AddQuad(p, n, idx, centre + face, half[(a + 1) % 3] * static_cast<float>(sign), half[(a + 2) % 3],
                    Normalize(face));
        }
    Mesh* tall = NewMesh(p, n, idx);
    m_Cube->SetCastShadows(BaseRenderer::kCastShadowsOnly);
    static_cast<MeshFilter*>(m_Cube->GetGameObject().QueryComponentExactClassID(ClassID_MeshFilter))
        ->SetSharedMesh(PPtr<Mesh>(tall));
    RenderFrame();
    EXPECT_NEAR(Expected(false), Ground(RenderFrame(), beyond.x, beyond.z)[0], 2);
}

// A tall box's shadow falls over the cube beside it, which receives no
// shadows: it draws apart from the run of receivers, lit, as one by one.
TEST_F(MeshRunShadowPixelTest, ARendererThatReceivesNoShadowsDrawsApartFromReceivers)
{
    m_Cube->GetGameObject().GetTransform().SetLocalScale(Vector3f(1.0f, 8.0f, 1.0f));
    m_Cube->GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 4.0f, 0.0f));
    AddCubesAroundCentre();
    MeshRenderer* shaded = MakeRenderer("cube", MakeCube(), Vector3f(4.0f, 0.5f, 0.0f));
    shaded->SetReceiveShadows(false);
    CountedFrame frames[2];
    RenderBoth(frames[0], frames[1]);
    EXPECT_LE(2, frames[0].batches);
    EXPECT_EQ(0u, PixelsApart(frames[0].pixels, frames[1].pixels));
    // The top of the cube that takes no shadow, lit under the box's shadow.
    const Vector3f top = m_Camera->WorldToScreenPoint(Vector3f(4.0f, 1.0f, 0.0f));
    const std::vector<int> lit = frames[0].pixels.RGBA(static_cast<int>(top.x), kSize - 1 - static_cast<int>(top.y));
    EXPECT_GT(lit[0], Expected(false) + 20);
}
}
