// Particle quads drawn on the OpenGL ES device and read back pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/SceneRendering/RenderLoops/RenderQueues.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderModuleServices.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"
#include "Tests/Particles/Legacy/LegacyParticleSupport.h"
#include "Tests/Particles/ParticleTestSupport.h"
#include "Tests/SceneRendering/RendererNodeClient.h"

namespace particle_geometry_pixel_tests
{
using namespace ParticleTest;
using Orvix::Material;
using LegacyParticleTest::LegacyFixture;

// The particle colour through the device's matrices, depth-tested.
const char* const kVertexColorShader =
    "Shader \"Test/ParticleColor\" { SubShader { Pass { Cull Off ZTest LEqual ZWrite On\n"
    "  Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "in vec4 _glesVertex;\n"
    "in vec4 _glesColor;\n"
    "out lowp vec4 color;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in lowp vec4 color;\n"
    "out highp vec4 fragColor;\n"
    "void main() { fragColor = color; }\n"
    "#endif\n\" } }\n"
    " } } }\n";

// Whatever is not set here, rotation included, stays zero. The mesh test counts on that to keep
// its squares upright.
ParticleSystemParticle MakeParticle(const Vector3f& position, float size, const ColorRGBA32& color)
{
    ParticleSystemParticle p;
    std::memset(static_cast<void*>(&p), 0, sizeof(p));
    p.position = position;
    p.size = size;
    p.color = color;
    // Remaining and initial lifetime are equal, so the particle has age zero.
    p.lifetime = p.startLifetime = 5.0f;
    return p;
}

// A 64 x 64 target seen through an orthographic projection of 4 x 4 units
// (16 pixels a unit), the camera at the origin looking down -z.
class ParticleGeometryPixelTest : public LegacyFixture
{
protected:
    void SetUp() override
    {
        LegacyFixture::SetUp();
        gles.reset(new Device());
        gles->SetUp();
        // The override has to be in place before the shader is created below, and TearDown lifts
        // it only after the shader has been destroyed.
        services.reset(new ScopedServiceOverride<ShaderServices>(GetShaderServicesSlot(), GetShaderModuleServices()));
        Shader* shader = Shader::CreateFromText(EngineString(kVertexColorShader));
        ASSERT_NE(nullptr, shader);
        // Recorded at once: TearDown also runs after a failed ASSERT in SetUp, and then destroys
        // whatever had been made by that point.
        made.push_back(shader->GetInstanceID());
        material = Material::CreateFromShader(shader->GetInstanceID(), 0);
        ASSERT_NE(nullptr, material);
        made.push_back(material->GetInstanceID());
        Matrix4x4f projection;
        // A view coordinate x lands on pixel (x + 2) * 16: -2 is the left edge, 0 is pixel 32 and
        // 1 is pixel 48. The near and far planes at 0.1 and 100 enclose the depths the tests use,
        // 5 to 20.
        projection.SetOrtho(-2.0f, 2.0f, -2.0f, 2.0f, 0.1f, 100.0f);
        GfxDevice& device = GetGfxDevice();
        device.SetProjectionMatrix(projection);
        // With view and world both identity, the positions given to particles are already view
        // positions, so a visible particle needs a negative z.
        device.SetViewMatrix(Matrix4x4f());
        device.SetWorldMatrix(Matrix4x4f());
        const float black[4] = {0, 0, 0, 1};
        // Depth starts at 1, the far end, so the first fragment on a pixel passes the LEqual test.
        // Alpha 1 makes the background read back as 0, 0, 0, 255, the black that ExpectSquare
        // compares with.
        device.Clear(kGfxClearColor | kGfxClearDepthStencil, black, 1.0f, 0);
    }
    void TearDown() override
    {
        // The systems and renderers of the base fixture go first, while the material and meshes
        // they refer to still exist.
        LegacyFixture::TearDown();
        for (int id : made)
            DestroyObjectWithChecks(Object::IDToPointer(id));
        // Shader cleanup comes before the services and the device are taken down, the reverse of
        // the order in SetUp.
        CleanupShaders();
        services.reset();
        gles->TearDown();
    }

    // Selects the material's only pass and hands the vertex bindings it yields to the renderer. A
    // failed ASSERT leaves this helper alone, not the calling test, which then fails on its pixels
    // as well.
    void Draw(ParticleSystem& system)
    {
        const VertexInputBindings* bindings = material->SetPassChecked(0);
        ASSERT_NE(nullptr, bindings);
        system.GetRenderer()->Render(0, *bindings);
    }

    // Red, green, blue and alpha as 0 to 255. Rows count upwards with y: a particle at y = 1 is
    // found around row 48, above the centre row 32.
    std::vector<int> Pixel(int x, int y) { return gles->ReadPixel(x, y); }

    static const int kSize = 64; // the device's target

    // Pixels x0..x1, y0..y1 (inclusive) are `color`: its corners, one pixel
    // in, have it, and the pixels two beyond the middle of each edge (on
    // the target) are the black background.
    void ExpectSquare(int x0, int y0, int x1, int y1, const std::vector<int>& color)
    {
        const std::vector<int> black = {0, 0, 0, 255};
        // Standing one pixel in leaves room for rounding at the edges. All four corners are
        // needed: a quad that lost one of its two triangles would still cover three of them.
        const int inside[4][2] = {{x0 + 1, y0 + 1}, {x1 - 1, y0 + 1}, {x1 - 1, y1 - 1}, {x0 + 1, y1 - 1}};
        for (const auto& at : inside)
            EXPECT_EQ(color, Pixel(at[0], at[1])) << at[0] << ", " << at[1];
        const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        const int outside[4][2] = {{x0 - 2, my}, {x1 + 2, my}, {mx, y0 - 2}, {mx, y1 + 2}};
        for (const auto& at : outside)
        {
            // A square that touches the border has no background on that side. For x0 = 0 the left
            // probe would be at x = -2 and is skipped, while the other sides are still checked.
            if (at[0] >= 0 && at[1] >= 0 && at[0] < kSize && at[1] < kSize)
            {
                EXPECT_EQ(black, Pixel(at[0], at[1])) << at[0] << ", " << at[1];
            }
        }
    }
    std::vector<uint8_t> Frame() { return gles->ReadFrame(); }

    // A test fixture used as a plain member object. The empty TestBody makes the class concrete,
    // and the using declarations open its protected members to the fixture that holds it.
    struct Device : GLESDeviceTest
    {
        void TestBody() override {}
        std::vector<uint8_t> ReadFrame()
        {
            std::vector<uint8_t> pixels(kTargetSize * kTargetSize * 4);
            // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns
            // a value. After a failed capture the caller gets the buffer as it stands.
            EXPECT_TRUE(device->CaptureScreenshot(0, 0, kTargetSize, kTargetSize, pixels.data()));
            return pixels;
        }
        using GLESDeviceTest::ReadPixel;
        using GLESDeviceTest::SetUp;
        using GLESDeviceTest::TearDown;
    };
    // Held by pointer so that SetUp and TearDown decide when the device starts and stops, not the
    // construction order of the members.
    std::unique_ptr<Device> gles;
    std::unique_ptr<ScopedServiceOverride<ShaderServices>> services;
    Material* material = nullptr;
    // Instance ids of the shader, the material and the test meshes. This list hides the one of the
    // same name in ParticleFixture, which takes game objects.
    std::vector<int> made;
};

// The quad reaches from -1 to 1, so its edges lie at pixels (-1 + 2) * 16 = 16 and (1 + 2) * 16 =
// 48, and the last covered pixel is 47.
TEST_F(ParticleGeometryPixelTest, AWhiteBillboardCoversItsSquare)
{
    ParticleSystem* system = MakeSystem("White");
    ASSERT_NE(nullptr, system);
    const ParticleSystemParticle particle = MakeParticle(Vector3f(0.0f, 0.0f, -10.0f), 2.0f, ColorRGBA32(255, 255, 255, 255));
    system->SetParticles(&particle, 1);
    Draw(*system);
    // Size 2 at the centre: pixels 16 to 47 in both directions.
    ExpectSquare(16, 16, 47, 47, {255, 255, 255, 255});
}

TEST_F(ParticleGeometryPixelTest, TheNearerParticleDrawsOverTheFartherOne)
{
    ParticleSystem* system = MakeSystem("Depth");
    ASSERT_NE(nullptr, system);
    // The nearer red particle is handed over first. Drawn in that order without a depth test, the
    // green one would end up on top. The projection is orthographic, so both cover the same square
    // despite their distances.
    const ParticleSystemParticle particles[2] = {MakeParticle(Vector3f(0.0f, 0.0f, -5.0f), 2.0f, ColorRGBA32(255, 0, 0, 255)),
                                                 MakeParticle(Vector3f(0.0f, 0.0f, -20.0f), 2.0f, ColorRGBA32(0, 255, 0, 255))};
    system->SetParticles(particles, 2);
    Draw(*system);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), Pixel(32, 32));
}

// A unit square in the xy plane around the origin, one submesh, no colours.
Mesh* MakeSquareMesh()
{
    // The caller has to see to the mesh's destruction; the tests do so by adding its id to `made`.
    // Without mesh colours, the particle's colour has to arrive on screen unchanged.
    Mesh* mesh = Mesh::Create();
    const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0.0f), Vector3f(0.5f, -0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f),
                                   Vector3f(-0.5f, 0.5f, 0.0f)};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_TRUE(mesh->SetVertices(positions, 4));
    EXPECT_TRUE(mesh->SetIndicesFromShorts(0, indices, 6, kPrimitiveTriangles));
    return mesh;
}

TEST_F(ParticleGeometryPixelTest, AMeshParticleDrawsItsMeshScaledByItsSizeInItsColour)
{
    ParticleSystem* system = MakeSystem("Meshes");
    ASSERT_NE(nullptr, system);
    Mesh* mesh = MakeSquareMesh();
    made.push_back(mesh->GetInstanceID());
    ParticleSystemRenderer* renderer = system->GetRenderer();
    renderer->m_RenderMode = kParticleRenderMesh;
    renderer->m_Mesh[0] = PPtr<Mesh>(mesh);
    // The mode and mesh were written straight into the fields, so the cache has to be rebuilt by
    // hand before drawing; the next line checks that it took the mesh in.
    renderer->RefreshMeshCache();
    ASSERT_EQ(mesh, renderer->GetCachedMesh(0));
    // A red particle of size 2 (the square becomes 2 x 2) left of centre,
    // a green one of size 1 at the right: rotation 0 keeps them upright.
    const ParticleSystemParticle particles[2] = {MakeParticle(Vector3f(-1.0f, 0.0f, -10.0f), 2.0f, ColorRGBA32(255, 0, 0, 255)),
                                                 MakeParticle(Vector3f(1.5f, 0.0f, -10.0f), 1.0f, ColorRGBA32(0, 255, 0, 255))};
    system->SetParticles(particles, 2);
    Draw(*system);
    // Red: x -2..0, y -1..1 -> pixels 0..31, 16..47.
    ExpectSquare(0, 16, 31, 47, {255, 0, 0, 255});
    // Green: x 1..2, y -0.5..0.5 -> pixels 48..63, 24..39.
    ExpectSquare(48, 24, 63, 39, {0, 255, 0, 255});
}

TEST_F(ParticleGeometryPixelTest, TheLegacyRendererDrawsItsEmittersParticlesAsSquares)
{
    EllipsoidParticleEmitter* emitter = MakeEmitter("Legacy");
    ASSERT_NE(nullptr, emitter);
    ParticleRenderer* renderer = Add<ParticleRenderer>(*emitter->GetGameObjectPtr());
    ASSERT_NE(nullptr, renderer);
    Particle white = LegacyParticleTest::MakeParticle(Vector3f(-1.0f, 0.0f, -10.0f), Vector3f::zero, 2.0f, 1.0f);
    Particle blue = LegacyParticleTest::MakeParticle(Vector3f(1.0f, 1.0f, -5.0f), Vector3f::zero, 1.0f, 1.0f);
    // Only this particle gets a colour here. The other one keeps what
    // LegacyParticleTest::MakeParticle gave it, and that must show as opaque white.
    blue.color = ColorRGBA32(0, 0, 255, 255);
    // Put straight into the emitter's list, so the picture depends on no emission or simulation
    // step.
    emitter->GetParticles().push_back(white);
    emitter->GetParticles().push_back(blue);
    // The same steps as Draw, which takes only a ParticleSystem.
    const VertexInputBindings* bindings = material->SetPassChecked(0);
    ASSERT_NE(nullptr, bindings);
    renderer->Render(0, *bindings);
    // White: x -2..0, y -1..1 -> pixels 0..31, 16..47.
    ExpectSquare(0, 16, 31, 47, {255, 255, 255, 255});
    // Blue: x 0.5..1.5, y 0.5..1.5 -> pixels 40..55, 40..55.
    ExpectSquare(40, 40, 55, 55, {0, 0, 255, 255});
}

// Systems of one material, each a column of particles of its own colour,
// drawn by the forward loop through a camera at the origin looking down +z
// (its view looks down -z) with the fixture's projection.
class ParticleBatchPixelTest : public ParticleGeometryPixelTest
{
protected:
    void SetUp() override
    {
        ParticleGeometryPixelTest::SetUp();
        Orvix::GameObject* go = CreateGameObjectWithComponents("Camera", true, 0, "Transform", "Camera", nullptr);
        // Qualified because the pixel fixture's own `made` holds ids and would hide this list.
        ParticleFixture::made.push_back(go);
        camera = static_cast<Camera*>(go->QueryComponentExactClassID(ClassID_Camera));
        // Prepared once, after which both ways of drawing take their view matrix from this loop
        // and their pixels can be compared.
        camera->GetRenderLoop().PrepareForCamera(false, false);
    }

    // System i is coloured (60 * i, 255 - 60 * i, 128), so system 1 is (60, 195, 128) and the
    // tests can tell systems apart in the frame. The values fit a byte for at most five systems: i
    // = 4 gives 240 and 15.
    void MakeSystems(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const std::string name = "System" + std::to_string(i);
            ParticleSystem* system = MakeSystem(name.c_str());
            ASSERT_NE(nullptr, system);
            ParticleSystemRenderer* renderer = system->GetRenderer();
            renderer->SetMaterialCount(1);
            // One shared material is what allows the forward loop to put several systems into one
            // call.
            renderer->SetMaterial(PPtr<Material>(material->GetInstanceID()), 0);
            renderer->SetLocalBounds(AABB(Vector3f(0.0f, 0.0f, 10.0f), Vector3f(2.0f, 2.0f, 2.0f)));
            // Overlapping columns at several depths, so that the order and
            // the depth test both show.
            const ColorRGBA32 color(static_cast<uint8_t>(60 * i), static_cast<uint8_t>(255 - 60 * i), 128, 255);
            std::vector<ParticleSystemParticle> particles;
            // Columns stand 0.7 apart and quads are 0.9 wide, so neighbours overlap by 0.2. Depths
            // run 8, 9, 10, 8 in system 0 and 9, 10, 8, 9 in system 1: overlapping quads never tie
            // in depth, so the final pixels do not depend on the draw order.
            for (int k = 0; k < 4; ++k)
                particles.push_back(MakeParticle(Vector3f(-1.5f + 0.7f * float(i), -1.5f + float(k), 8.0f + float((i + k) % 3)),
                                                 0.9f, color));
            system->SetParticles(particles.data(), static_cast<int>(particles.size()));
            systems.push_back(system);
        }
    }

    void DrawEachAlone()
    {
        // Replaces the identity view of SetUp, under which these particles, at z 8 to 10, would
        // lie behind the viewer.
        GetGfxDevice().SetViewMatrix(camera->GetRenderLoop().GetWorldToCamera());
        for (ParticleSystem* system : systems)
            Draw(*system);
    }

    void DrawThroughTheForwardLoop()
    {
        // The nodes keep raw pointers to the clients. Each client is allocated separately so that
        // a growing vector does not move it, and the vector has to live until RenderForward
        // returns.
        std::vector<std::unique_ptr<RendererNodeClient>> clients;
        std::vector<VisibleRenderNode> nodes;
        for (ParticleSystem* system : systems)
        {
            ParticleSystemRenderer* renderer = system->GetRenderer();
            clients.emplace_back(new RendererNodeClient(*renderer));
            VisibleRenderNode node;
            node.renderer = clients.back().get();
            node.worldBounds = renderer->GetWorldBounds();
            node.layer = 0;
            node.lodFade = 0.0f;
            nodes.push_back(node);
        }
        RenderLoop& loop = camera->GetRenderLoop();
        RenderQueueView view;
        view.worldToCamera = loop.GetWorldToCamera();
        view.cameraPosition = loop.GetCameraPosition();
        view.sortByViewDepth = false;
        RenderQueues queues;
        BuildRenderQueues(view, nodes.data(), static_cast<int>(nodes.size()), queues);
        // Only the opaque queue is passed on below, so a system sorted into any other queue would
        // silently be missing from the frame.
        ASSERT_EQ(nodes.size(), queues.opaque.size());
        // No lights and zero ambient: the shader outputs the bare vertex colour. `frame` only
        // points at these locals, so they have to outlive the RenderForward call.
        ActiveLights lights;
        SphericalHarmonicsL2 ambient;
        ambient.SetZero();
        ForwardFrameLights frame;
        frame.nodes = nodes.data();
        frame.lights = &lights;
        frame.objectLights = nullptr;
        frame.pixelLightCount = 4;
        frame.ambient = &ambient;
        RenderForward(loop, queues.opaque, true, frame, false);
    }

    // Needed between two frames of one test. With the first picture left in place, a second pass
    // that drew nothing would still compare equal.
    void ClearTarget()
    {
        const float black[4] = {0, 0, 0, 1};
        GetGfxDevice().Clear(kGfxClearColor | kGfxClearDepthStencil, black, 1.0f, 0);
    }

    // A running total for the device, so the tests take the difference around the draws they
    // measure.
    int DrawCalls() const { return GetGfxDevice().GetFrameStats().GetDrawStats().calls; }

    Camera* camera = nullptr;
    std::vector<ParticleSystem*> systems;
};

// The frame drawn one system at a time serves as the reference, so the test needs no hand-computed
// pixels: batching may change the number of calls, from 4 to 1, but no byte of the picture.
TEST_F(ParticleBatchPixelTest, TheForwardLoopDrawsSystemsOfOneMaterialInOneCallWithTheSamePixels)
{
    MakeSystems(4);
    const int before = DrawCalls();
    DrawEachAlone();
    const int alone = DrawCalls() - before;
    const std::vector<uint8_t> expected = Frame();
    EXPECT_EQ(4, alone);

    ClearTarget();
    const int start = DrawCalls();
    DrawThroughTheForwardLoop();
    EXPECT_EQ(1, DrawCalls() - start);
    const std::vector<uint8_t> batched = Frame();
    // Something of every system is on screen, and the two frames agree.
    ASSERT_EQ(expected.size(), batched.size());
    // Counting differences keeps a failure to one number instead of a dump of 64 * 64 * 4 = 16384
    // bytes.
    int differing = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        differing += expected[i] != batched[i];
    EXPECT_EQ(0, differing);
    // Guards against two equal but empty frames. Even system 0, with red 0, cannot be mistaken for
    // the background, since its green is 255.
    for (int i = 0; i < 4; ++i)
    {
        bool seen = false;
        for (size_t px = 0; px + 3 < batched.size(); px += 4)
            seen = seen || (batched[px] == 60 * i && batched[px + 1] == 255 - 60 * i);
        EXPECT_TRUE(seen) << "system " << i;
    }
}

// In the order 0, 1, 2 the mesh system parts the two quad systems, which makes three calls; if it
// comes first or last they join, which makes two. Both orders give the same picture.
TEST_F(ParticleBatchPixelTest, AMeshParticleSystemInTheRunIsDrawnByItself)
{
    MakeSystems(3);
    Mesh* mesh = MakeSquareMesh();
    made.push_back(mesh->GetInstanceID());
    ParticleSystemRenderer* meshes = systems[1]->GetRenderer();
    meshes->m_RenderMode = kParticleRenderMesh;
    meshes->m_Mesh[0] = PPtr<Mesh>(mesh);
    // Refreshed before either frame is drawn, so both are made from the same mesh data.
    meshes->RefreshMeshCache();
    DrawEachAlone();
    const std::vector<uint8_t> expected = Frame();
    ClearTarget();
    const int start = DrawCalls();
    DrawThroughTheForwardLoop();
    // The quads of the other two share a call only if they are neighbours
    // in the loop's order; the mesh system always draws on its own.
    EXPECT_LE(DrawCalls() - start, 3);
    EXPECT_GE(DrawCalls() - start, 2);
    EXPECT_EQ(expected, Frame());
}
}
