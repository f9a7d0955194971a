// 1,000 draws of the built-in cube through mesh renderers (each a game
// object with a MeshFilter and a MeshRenderer on a 40 x 25 grid of a 64 x 64
// back buffer: the renderer's cached world matrix, then MeshRenderer::Render,
// which fetches the mesh's draw buffers and has the device draw the
// submesh), beside the same binds and glDrawElements issued directly, on
// Mesa's llvmpipe. Both sides draw with one GLSL program set on the device
// (materials do not set passes here yet). Each frame ends with glFinish, so
// both pay for the same rasterisation; the ratio is the engine's overhead.
// On a busy machine run it with --benchmark_repetitions=10
// --benchmark_enable_random_interleaving=true: the ratio uses the best run.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Mesh/VertexData.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tools/DataBuilder/Meshes/BuiltinMeshes.h"
#include "bench/BenchRatioReporter.h"
#include "bench/GLESBenchFrame.h"
#include "bench/EngineSetup.h"

namespace
{
enum { kDrawCount = 1000, kColumns = 40, kRows = 25, kTargetSize = 64 };

const char* const kProgramText =
    "!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "precision mediump float;\n"
    "uniform vec4 _Color;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = _Color; }\n"
    "#endif\n";
const float kDrawColor[4] = {1, 0.5f, 0.25f, 1};

// Cell i of the grid: the cube at 80% of the cell, flattened in z.
void CellPlacement(int i, Vector3f& position, Vector3f& scale)
{
    const float cellWidth = 2.0f / kColumns;
    const float cellHeight = 2.0f / kRows;
    position = Vector3f(-1.0f + cellWidth * (float(i % kColumns) + 0.5f), -1.0f + cellHeight * (float(i / kColumns) + 0.5f), 0);
    scale = Vector3f(cellWidth * 0.8f, cellHeight * 0.8f, 0.5f);
}

struct Scene
{
    GfxDeviceGLES* device = nullptr;
    Mesh* cube = nullptr;
    std::vector<MeshRenderer*> renderers;
    GpuProgram* program = nullptr;
    CreateGpuProgramOutput output;
    uint8_t values[16];
    const DeviceRasterState* noCull = nullptr;

    // The direct side's own copy of the cube and program.
    GLuint directProgram = 0;
    GLint mvpLocation = -1;
    GLint colorLocation = -1;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei stride = 0;
    GLsizei indexCount = 0;
    std::vector<Matrix4x4f> worlds;
};
Scene* s_Scene = nullptr;

bool MakeEngineSide(Scene& scene)
{
    scene.device = &GetGLESDevice();
    scene.program = scene.device->CreateGpuProgram(kProgramText, scene.output);
    if (scene.program == nullptr || !scene.program->IsSupported())
        return false;
    memcpy(scene.values, kDrawColor, sizeof(scene.values));
    GfxRasterState raster = MakeDefaultRasterState();
    raster.cullMode = kCullOff;
    scene.noCull = scene.device->CreateRasterState(raster);

    scene.cube = Mesh::Create();
    if (scene.cube == nullptr || !MakeBuiltinMesh("Cube.fbx", *scene.cube))
        return false;
    for (int i = 0; i < kDrawCount; ++i)
    {
        Orvix::GameObject* go =
            CreateGameObjectWithComponents("Cube", true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        if (go == nullptr)
            return false;
        Vector3f position, scale;
        CellPlacement(i, position, scale);
        go->GetTransform().SetPosition(position);
        go->GetTransform().SetLocalScale(scale);
        static_cast<MeshFilter*>(go->QueryComponentExactClassID(ClassID_MeshFilter))->SetSharedMesh(PPtr<Mesh>(scene.cube));
        scene.renderers.push_back(static_cast<MeshRenderer*>(go->QueryComponentExactClassID(ClassID_MeshRenderer)));
        scene.worlds.push_back(scene.renderers.back()->GetWorldMatrix());
    }
    return true;
}

// The direct side uploads the cube's own bytes: the same interleaved vertices and indices.
bool MakeDirectSide(Scene& scene)
{
    const std::string body = strstr(kProgramText, "#ifdef");
    scene.directProgram = LinkBenchProgram(("#version 300 es\n#define VERTEX\n" + body).c_str(),
                                           ("#version 300 es\n#define FRAGMENT\n" + body).c_str());
    if (scene.directProgram == 0)
        return false;
    scene.mvpLocation = glGetUniformLocation(scene.directProgram, "glstate_matrix_mvp");
    scene.colorLocation = glGetUniformLocation(scene.directProgram, "_Color");

    const VertexData& data = scene.cube->GetVertexData();
    const VertexStream& stream = data.GetStream(0);
    scene.stride = static_cast<GLsizei>(stream.stride);
    std::vector<uint16_t> indices(scene.cube->GetSubMesh(0).indexCount);
    memcpy(indices.data(), scene.cube->GetSubMeshIndexPointer(0), indices.size() * 2);
    scene.indexCount = static_cast<GLsizei>(indices.size());
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    scene.vertices = buffers[0];
    scene.indices = buffers[1];
    glBindBuffer(GL_ARRAY_BUFFER, scene.vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(stream.stride) * data.GetVertexCount()), data.GetDataPtr() + stream.offset,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    return true;
}

void DrawEngineFrame(Scene& scene)
{
    BeginBenchDeviceFrame(*scene.device, scene.noCull, scene.program, scene.output, scene.values);
    const VertexInputBindings& bindings = scene.output.GetBindings();
    for (MeshRenderer* renderer : scene.renderers)
    {
        SetDeviceWorldMatrix(renderer->GetWorldMatrix(), renderer->GetTransformType());
        for (int m = 0; m < renderer->GetMaterialCount(); ++m)
            renderer->Render(renderer->GetSubsetIndex(m), bindings);
    }
    scene.device->EndFrame();
    GL().glFinish();
}

void DrawDirectFrame(Scene& scene)
{
    BeginBenchDirectFrame(kTargetSize, scene.directProgram, scene.colorLocation, kDrawColor);
    glBindBuffer(GL_ARRAY_BUFFER, scene.vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.indices);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, scene.stride, nullptr);
    glEnableVertexAttribArray(0);
    const Matrix4x4f view;
    const Matrix4x4f projection;
    for (const Matrix4x4f& world : scene.worlds)
    {
        // The application's own model-view-projection product.
        Matrix4x4f worldView;
        Matrix4x4f mvp;
        MultiplyMatrices4x4(view, world, worldView);
        MultiplyMatrices4x4(projection, worldView, mvp);
        glUniformMatrix4fv(scene.mvpLocation, 1, GL_FALSE, mvp.GetPtr());
        glDrawElements(GL_TRIANGLES, scene.indexCount, GL_UNSIGNED_SHORT, nullptr);
    }
    glFinish();
}

void BM_MeshRendererDraws(benchmark::State& state)
{
    s_Scene->device->InvalidateState();
    for (auto _ : state)
        DrawEngineFrame(*s_Scene);
    state.SetItemsProcessed(state.iterations() * kDrawCount);
}

void BM_DirectDraws(benchmark::State& state)
{
    for (auto _ : state)
        DrawDirectFrame(*s_Scene);
    state.SetItemsProcessed(state.iterations() * kDrawCount);
}

// Every pixel of the frame, RGBA.
std::vector<uint8_t> ReadFrame()
{
    std::vector<uint8_t> pixels(kTargetSize * kTargetSize * 4);
    glReadPixels(0, 0, kTargetSize, kTargetSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
}

BENCHMARK(BM_MeshRendererDraws)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectDraws)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // llvmpipe with no worker thread (a worker can still be unlocking a fence
    // the drawing thread frees), fixed before the driver loads.
    setenv("LP_NUM_THREADS", "0", 1);
    StartEngineForScenes();
    SetHeadlessDisplaySize(kTargetSize, kTargetSize);
    s_Scene = new Scene();
    if (!StartGraphicsDevice(kRenderingAPIOpenGLES3) || !MakeEngineSide(*s_Scene) || !MakeDirectSide(*s_Scene))
    {
        fprintf(stderr, "the OpenGL ES device or the scene could not be made\n");
        return 1;
    }
    // Both sides draw the same picture, and it is not empty.
    DrawEngineFrame(*s_Scene);
    const std::vector<uint8_t> engine = ReadFrame();
    DrawDirectFrame(*s_Scene);
    const std::vector<uint8_t> direct = ReadFrame();
    size_t covered = 0;
    for (size_t p = 0; p < engine.size(); p += 4)
        covered += engine[p] > 200 ? 1 : 0;
    if (engine != direct || covered == 0)
    {
        fprintf(stderr, "the two sides drew different pictures (%zu pixels covered by the renderers)\n", covered);
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter({{"BM_MeshRendererDraws", "BM_DirectDraws", 1.3}});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
