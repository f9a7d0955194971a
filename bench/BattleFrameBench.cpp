// The fixed battle board (Tests/Common/BattleBoard with the game's
// meshes, materials and shaders) drawn by its camera at 256 x 256 on Mesa's
// llvmpipe: the engine's frame (culling, light selection, queues, the
// forward loop with "Standard" and the sky) beside the same draws issued
// directly with GL by this process: the same programs, buffers and uniform
// values, with the matrices multiplied by the application. Each frame ends
// with glFinish, so both pay for the same rasterisation; the ratio is the
// engine's overhead. The engine's heap allocations per frame by memory label
// are reported after the table. On a busy machine run it with
// --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/VertexData.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Sky/SkyboxMeshes.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Common/FramePixels.h"
#include "bench/AllocationReport.h"
#include "bench/BoardBenchData.h"
#include "bench/BenchPlayer.h"
#include "bench/BenchRatioReporter.h"
#include "bench/GLESBenchFrame.h"

namespace
{
namespace fs = std::filesystem;
// Checks that the engine and a hand-written GL renderer draw the same picture of a board, then
// times both. main launches the board, draws one engine frame, builds the direct side from the
// resulting scene and GL state, and compares the two pictures before any benchmark runs. s_Scene
// carries the camera, device, uploaded meshes and recorded draws between these steps and the
// benchmark functions. The direct side copies transforms and colours once, so it matches the
// engine while the board stands still.
enum { kTargetSize = 256 };
// Pixels may differ a little where the two sides' matrices round apart.
const int kPixelTolerance = 8;
// A share of all pixels: 1% of 65536 lets up to 655 differ.
const double kMostPixelsApart = 0.01;

// One recorded draw. The mesh is an index into Scene::meshes, not a pointer, because that vector
// can still grow and move while draws are being gathered.
struct DirectDraw
{
    size_t mesh = 0;
    Matrix4x4f world;
    float color[4] = {};
};

// What both sides need to draw. The device and camera belong to the engine, while the GL names and
// the uploaded meshes are made for the direct side by MakeDirectSide.
struct Scene
{
    GfxDeviceGLES* device = nullptr;
    Camera* camera = nullptr;

    GLuint standard = 0, sky = 0, white = 0;
    GLuint standardNormal = 0, standardUV = 0, skyDirection = 0;
    GLuint skyVertices = 0;
    GLsizei skyVertexCount = 0;
    std::vector<DirectMesh> meshes;
    std::vector<DirectDraw> draws;
    BoardLighting lighting;
    float skyColors[3][4] = {};
    float sunSize = 0;
    GLint frontFace = GL_CCW;
    bool cull = true;
};
// Global because the registered benchmark functions receive just a State; main fills it before
// they run.
Scene* s_Scene = nullptr;

void DrawEngineFrame(Scene& scene)
{
    DrawBoardEngineFrame(*scene.device);
}

// Finds the upload by the mesh's address and uploads on first sight, so objects sharing a mesh
// share its buffers. The linear search runs during setup, outside the timed frames.
size_t DirectMeshFor(Scene& scene, const Mesh& mesh)
{
    for (size_t i = 0; i < scene.meshes.size(); ++i)
        if (scene.meshes[i].source == &mesh)
            return i;
    scene.meshes.push_back(UploadDirectMesh(mesh));
    return scene.meshes.size() - 1;
}

// Walks the tree below `parent` depth first and records each child that has a mesh and a material.
// The parent's own renderer is not looked at, and just the first material of a renderer is used.
void GatherDraws(Scene& scene, Transform& parent)
{
    const int colorName = FastPropertyName::Intern("_Color");
    for (size_t i = 0; i < parent.GetChildrenCount(); ++i)
    {
        Transform& child = parent.GetChild(i);
        auto* renderer = static_cast<MeshRenderer*>(child.GetGameObject().QueryComponentExactClassID(ClassID_MeshRenderer));
        Mesh* mesh = renderer != nullptr ? static_cast<Mesh*>(renderer->GetSharedMesh()) : nullptr;
        Orvix::Material* material = renderer != nullptr && renderer->GetMaterialCount() > 0
                                        ? static_cast<Orvix::Material*>(renderer->GetMaterial(0))
                                        : nullptr;
        if (mesh != nullptr && material != nullptr)
        {
            DirectDraw draw;
            draw.mesh = DirectMeshFor(scene, *mesh);
            // A snapshot, so moving an object later would change the engine's picture but not the
            // direct one.
            draw.world = renderer->GetWorldMatrix();
            const ColorRGBAf color = material->GetColor(colorName);
            draw.color[0] = color.r, draw.color[1] = color.g, draw.color[2] = color.b, draw.color[3] = color.a;
            scene.draws.push_back(draw);
        }
        // Outside the test above, so children of an object that draws nothing are still visited.
        GatherDraws(scene, child);
    }
}

// Run after one engine frame: the light's final colour and the GL state the
// device draws "Standard" with are known then.
bool MakeDirectSide(Scene& scene)
{
    const std::string shaders = std::string(ORVIX_GAME_ASSETS) + "/Shaders/";
    scene.standard = LinkShaderFile(shaders + "Standard.shader");
    scene.sky = LinkShaderFile(shaders + "Skybox-Procedural.shader");
    if (scene.standard == 0 || scene.sky == 0)
        return false;
    // GL returns -1 for an attribute the linked program does not use. The signed values are
    // therefore checked before they are stored as unsigned locations.
    const GLint normal = glGetAttribLocation(scene.standard, "_glesNormal");
    const GLint uv = glGetAttribLocation(scene.standard, "_glesMultiTexCoord0");
    const GLint direction = glGetAttribLocation(scene.sky, "_glesMultiTexCoord0");
    if (normal < 0 || uv < 0 || direction < 0)
        return false;
    scene.standardNormal = GLuint(normal), scene.standardUV = GLuint(uv), scene.skyDirection = GLuint(direction);
    scene.white = MakeWhiteTexture();

    std::vector<SkyboxSphereVertex> sphere;
    BuildSkyboxSphere(sphere);
    scene.skyVertexCount = GLsizei(sphere.size());
    glGenBuffers(1, &scene.skyVertices);
    glBindBuffer(GL_ARRAY_BUFFER, scene.skyVertices);
    // GL copies the vertices here, so the local vector may go out of scope afterwards.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sphere.size() * sizeof(SkyboxSphereVertex)), sphere.data(), GL_STATIC_DRAW);

    Transform* board = Transform::FindFromRoot("Board");
    if (board == nullptr || !ReadBoardLighting(scene.lighting))
        return false;
    GatherDraws(scene, *board);
    if (scene.draws.empty())
        return false;
    // Fixed copies of the sky's three colours, passed to the shader as uniforms; if the board's
    // sky used others, the picture check in main would count the difference.
    const float skyColors[3][4] = {{0.28f, 0.5f, 0.82f, 1}, {0.78f, 0.85f, 0.92f, 1}, {0.36f, 0.34f, 0.3f, 1}};
    memcpy(scene.skyColors, skyColors, sizeof(skyColors));
    scene.sunSize = 0.03f;
    // Reads back the winding left by the engine's frame, so that DrawDirectFrame culls the same
    // faces.
    glGetIntegerv(GL_FRONT_FACE, &scene.frontFace);
    return true;
}

void SetMatrix(GLuint program, const char* name, const Matrix4x4f& value)
{
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, value.GetPtr());
}

// Draws the sky and then the recorded board with plain GL calls. It sets the framebuffer,
// viewport, depth, blend and culling state itself, because an engine frame may have run just
// before.
void DrawDirectFrame(Scene& scene)
{
    const Camera& camera = *scene.camera;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kTargetSize, kTargetSize);
    // glClear obeys the depth mask, so with writes off the depth buffer would keep the last
    // frame's values.
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();

    // The sky: no culling and no depth writes, around the camera.
    Matrix4x4f skyProjection;
    // The sky gets its own projection, with a separate near plane and then an infinite far one, so
    // the camera's far plane does not cut the sphere.
    camera.CalculateProjectionWithNear(GetSkyboxNearPlane(camera.GetNear()), skyProjection);
    MakeSkyboxProjectionInfinite(skyProjection, camera.GetNear());
    Matrix4x4f skyWorld;
    skyWorld.SetScale(Vector3f(1.0f, 1.0f, 1.0f) * GetSkyboxScale(camera.GetFar(), false));
    const Vector3f eye = camera.GetPosition();
    // Elements 12 to 14 hold the translation of a column-major matrix. Centring the sphere on the
    // eye keeps the sky at the same apparent distance wherever the camera stands.
    skyWorld[12] = eye.x, skyWorld[13] = eye.y, skyWorld[14] = eye.z;
    Matrix4x4f worldView, mvp;
    // View times world comes first, then projection times that; swapping the operands would give a
    // different transform.
    MultiplyMatrices4x4(view, skyWorld, worldView);
    MultiplyMatrices4x4(skyProjection, worldView, mvp);
    glDisable(GL_CULL_FACE);
    // With depth writes off the sky leaves the cleared depth in place, so the board drawn later
    // covers it at any distance.
    glDepthMask(GL_FALSE);
    glUseProgram(scene.sky);
    SetMatrix(scene.sky, "glstate_matrix_mvp", mvp);
    SetBenchVector(scene.sky, "_SkyColor", scene.skyColors[0]);
    SetBenchVector(scene.sky, "_HorizonColor", scene.skyColors[1]);
    SetBenchVector(scene.sky, "_GroundColor", scene.skyColors[2]);
    glUniform1f(glGetUniformLocation(scene.sky, "_SunSize"), scene.sunSize);
    SetBenchVector(scene.sky, "_WorldSpaceLightPos0", scene.lighting.lightPos);
    SetBenchVector(scene.sky, "_LightColor0", scene.lighting.lightColor);
    glBindBuffer(GL_ARRAY_BUFFER, scene.skyVertices);
    // The null pointer means offset 0 in the buffer bound on the line above; GL records that
    // binding with the attribute, so the bind has to come first.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SkyboxSphereVertex), nullptr);
    glVertexAttribPointer(scene.skyDirection, 3, GL_FLOAT, GL_FALSE, sizeof(SkyboxSphereVertex),
                          reinterpret_cast<void*>(offsetof(SkyboxSphereVertex, u)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(scene.skyDirection);
    glDrawArrays(GL_TRIANGLES, 0, scene.skyVertexCount);

    // The board with "Standard", lit by the sun and the flat ambient.
    glDepthMask(GL_TRUE);
    // Turned off for the sky, whose sphere is seen from inside, and needed again for the board.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GLenum(scene.frontFace));
    SetStandardBaseValues(scene.standard, scene.lighting, scene.white);
    // Looked up once per frame, so each draw pays for setting the three uniforms but not for
    // finding them by name.
    const GLint mvpLocation = glGetUniformLocation(scene.standard, "glstate_matrix_mvp");
    const GLint worldLocation = glGetUniformLocation(scene.standard, "_Object2World");
    const GLint colorLocation = glGetUniformLocation(scene.standard, "_Color");
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    // Disabled before the next two are enabled, because the programs may give their attributes the
    // same location; the other order could switch off an array the board needs.
    glDisableVertexAttribArray(scene.skyDirection);
    glEnableVertexAttribArray(scene.standardNormal);
    glEnableVertexAttribArray(scene.standardUV);
    for (const DirectDraw& draw : scene.draws)
    {
        const DirectMesh& mesh = scene.meshes[draw.mesh];
        MultiplyMatrices4x4(view, draw.world, worldView);
        MultiplyMatrices4x4(projection, worldView, mvp);
        glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, mvp.GetPtr());
        glUniformMatrix4fv(worldLocation, 1, GL_FALSE, draw.world.GetPtr());
        glUniform4fv(colorLocation, 1, draw.color);
        BindDirectMesh(mesh, scene.standardNormal, scene.standardUV);
        // Null is the start of the bound index buffer, so BindDirectMesh must run first; the
        // indices are 16-bit.
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr);
    }
    // Waits for the rasteriser; without it the timing would cover little more than issuing the
    // calls.
    glFinish();
}

FrameAllocationReport s_EngineAllocations("the engine's drawn battle frame");

void BM_EngineBattleFrame(benchmark::State& state)
{
    // The direct side changes GL state without going through the device, so whatever the device
    // remembers of that state may be stale. The reset is outside the loop, so the frames
    // themselves run with the device's normal tracking.
    s_Scene->device->InvalidateState();
    s_EngineAllocations.Begin();
    for (auto _ : state)
        DrawEngineFrame(*s_Scene);
    // Passes the number of frames drawn since Begin, from which a per-frame figure can be worked
    // out.
    s_EngineAllocations.End(state, static_cast<long>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}

void BM_DirectBattleFrame(benchmark::State& state)
{
    for (auto _ : state)
        DrawDirectFrame(*s_Scene);
    state.SetItemsProcessed(state.iterations());
}

}

BENCHMARK(BM_EngineBattleFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectBattleFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    BenchPlayerFolder folder;
    s_Scene = new Scene();
    const bool launched = LaunchBoardPlayer("/tmp/orvix_bench_battleXXXXXX", kTargetSize, folder);
    // The scene is searched only after a successful launch; a null here leads to a null camera, so
    // one test below covers a failed launch, a missing object and a missing component.
    Transform* cameraTransform = launched ? Transform::FindFromRoot("Main Camera") : nullptr;
    s_Scene->camera = cameraTransform != nullptr
                          ? static_cast<Camera*>(cameraTransform->GetGameObject().QueryComponentExactClassID(ClassID_Camera))
                          : nullptr;
    if (s_Scene->camera == nullptr)
    {
        fprintf(stderr, "the board could not be built or loaded\n");
        return 1;
    }
    s_Scene->device = &GetGLESDevice();
    // This frame has to come before MakeDirectSide, which reads the light values and winding it
    // leaves behind.
    DrawEngineFrame(*s_Scene);
    // Read back before the direct side draws over the same framebuffer.
    const FramePixels engine = ReadBenchFrame(kTargetSize);
    if (!MakeDirectSide(*s_Scene))
    {
        fprintf(stderr, "the direct side could not be made\n");
        return 1;
    }
    DrawDirectFrame(*s_Scene);
    const FramePixels direct = ReadBenchFrame(kTargetSize);
    // Both sides draw the same picture, and the board covers much of it
    // (its pixels differ from the sky's in the corner).
    const size_t apart = CountPixelsBeyond(engine, direct, kPixelTolerance);
    // Takes a corner pixel as the sky's colour and counts the pixels that do not resemble it.
    const size_t board = kTargetSize * kTargetSize - CountPixelsNear(engine, engine.At(0, kTargetSize - 1), kPixelTolerance);
    // Agreement alone is not enough, since two frames of bare sky would agree too. At least a
    // quarter of the picture, 16384 of 65536 pixels, must therefore differ from the corner.
    if (double(apart) > kMostPixelsApart * kTargetSize * kTargetSize || board < kTargetSize * kTargetSize / 4)
    {
        fprintf(stderr, "the two sides drew different pictures (%zu pixels apart, %zu off the sky's colour)\n", apart,
                board);
        return 1;
    }
    printf("%zu draws of %zu meshes and the sky; %zu pixels apart, %zu off the sky's colour\n", s_Scene->draws.size(),
           s_Scene->meshes.size(), apart, board);

    // Reached once the pictures have passed, so no timings are printed for sides that draw
    // different things.
    benchmark::Initialize(&argc, argv);
    // Pairs the engine's case with the direct one under a limit of 1.5; both names must match the
    // registered functions.
    BenchRatioReporter reporter({{"BM_EngineBattleFrame", "BM_DirectBattleFrame", 1.5}});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    s_EngineAllocations.Print();
    s_EngineAllocations.PrintTableRow("BM_EngineBattleFrame heap allocs per frame");
    benchmark::Shutdown();
    return 0;
}
