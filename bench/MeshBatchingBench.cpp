// A camera's drawn frame of 1,000 small cubes (24 vertices each) of one
// unlit material, on a 40 x 25 grid of a 128 x 128 back buffer on Mesa's
// llvmpipe: culling, queues and the forward loop, with the build's dynamic
// batching on (runs of cubes merged into few draws) beside the same frame
// with it off (one draw per cube), in the same run. Each frame ends with
// glFinish, so both pay for the same rasterisation; the ratio is what
// batching saves. The draw calls per frame are reported with each row.
// On a busy machine run it with --benchmark_repetitions=10
// --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceStats.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/BenchPlayer.h"
#include "bench/BenchRatioReporter.h"

namespace
{
enum { kCubeCount = 1000, kColumns = 40, kRows = 25, kTargetSize = 128 };

const char* const kShaderText =
    "Shader \"Bench/FlatCube\" {\n"
    " SubShader { Tags { \"Queue\" = \"Geometry\" }\n"
    "  Pass {\n"
    "   Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "out lowp vec4 fragColor;\n"
    "void main() { fragColor = vec4(1.0, 0.5, 0.25, 1.0); }\n"
    "#endif\n"
    "\" } }\n"
    "  }\n"
    " }\n"
    "}\n";

// A unit cube, four vertices a face.
Mesh* MakeCube()
{
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float sign = -1.0f; sign <= 1.0f; sign += 2.0f)
        {
            const uint32_t base = static_cast<uint32_t>(positions.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                float p[3];
                p[axis] = 0.5f * sign;
                p[(axis + 1) % 3] = (corner == 1 || corner == 2) ? 0.5f : -0.5f;
                p[(axis + 2) % 3] = corner >= 2 ? 0.5f : -0.5f;
                positions.push_back(Vector3f(p[0], p[1], p[2]));
            }
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                indices.push_back(base + i);
        }
    }
    Mesh* mesh = Mesh::Create();
    if (!mesh->SetVertices(positions.data(), static_cast<int>(positions.size())) ||
        !mesh->SetIndicesFromInts(0, indices.data(), static_cast<int>(indices.size()), kMeshTopologyTriangles))
        return nullptr;
    return mesh;
}

// The camera looks down the z axis at the grid, all of it in view.
bool MakeScene()
{
    Shader* shader = Shader::CreateFromText(EngineString(kShaderText));
    Mesh* cube = MakeCube();
    if (shader == nullptr || cube == nullptr)
        return false;
    Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 0);
    Orvix::GameObject* cameraObject = CreateGameObjectWithComponents("camera", true, 0, "Transform", "Camera", nullptr);
    Camera* camera = static_cast<Camera*>(cameraObject->QueryComponentExactClassID(ClassID_Camera));
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(kColumns * 0.5f);
    cameraObject->GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
    for (int i = 0; i < kCubeCount; ++i)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("cube", true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        Transform& t = go->GetTransform();
        t.SetPosition(Vector3f(i % kColumns - (kColumns - 1) * 0.5f, i / kColumns - (kRows - 1) * 0.5f, 0.0f));
        t.SetLocalScale(Vector3f(0.8f, 0.8f, 0.8f));
        static_cast<MeshFilter*>(go->QueryComponentExactClassID(ClassID_MeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
        static_cast<MeshRenderer*>(go->QueryComponentExactClassID(ClassID_MeshRenderer))
            ->SetMaterial(PPtr<Orvix::Material>(material), 0);
    }
    return true;
}

BuildSettings* s_Settings = nullptr;

void DrawFrame()
{
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    RunPreRenderUpdates();
    GetCameraManager().RenderCameras();
    device.EndFrame();
    GL().glFinish();
}

void RunFrames(benchmark::State& state, bool batching)
{
    s_Settings->enableDynamicBatching = batching;
    DrawFrame();
    const int callsBefore = GetGfxDevice().GetFrameStats().GetDrawStats().calls;
    DrawFrame();
    const int calls = GetGfxDevice().GetFrameStats().GetDrawStats().calls - callsBefore;
    for (auto _ : state)
        DrawFrame();
    state.counters["draw_calls"] = calls;
    state.SetItemsProcessed(state.iterations() * kCubeCount);
}

void BM_BatchedSmallMeshFrame(benchmark::State& state)
{
    RunFrames(state, true);
}

void BM_UnbatchedSmallMeshFrame(benchmark::State& state)
{
    RunFrames(state, false);
}
}

BENCHMARK(BM_BatchedSmallMeshFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnbatchedSmallMeshFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // llvmpipe with no worker thread (a worker can still be unlocking a fence
    // the drawing thread frees), fixed before the driver loads.
    setenv("LP_NUM_THREADS", "0", 1);
    EngineRuntimeStartup();
    SetHeadlessDisplaySize(kTargetSize, kTargetSize);
    BenchPlayerFolder app;
    const bool launched =
        LaunchBenchPlayerWithEmptyScene(app.path, []() { return StartGraphicsDevice(kRenderingAPIOpenGLES3); });
    if (!launched || !MakeScene())
    {
        fprintf(stderr, "the player or the scene could not be made\n");
        return 1;
    }
    s_Settings = GetBuildSettingsPtr();
    if (s_Settings == nullptr)
    {
        s_Settings = static_cast<BuildSettings*>(
            Object::CreateByClassID(ClassID_BuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kBuildSettingsIndex, s_Settings);
    }

    benchmark::Initialize(&argc, argv);
    // Batching must pay for itself: the merged frame at most 0.9x the one by one.
    BenchRatioReporter reporter({{"BM_BatchedSmallMeshFrame", "BM_UnbatchedSmallMeshFrame", 0.9}});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
