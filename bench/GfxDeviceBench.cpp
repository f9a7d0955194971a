// Draws per second through the OpenGL ES device on Mesa's llvmpipe, beside
// the same GL calls issued directly: 1,000 small meshes (quads on a 40 x 25
// grid of a 64 x 64 back buffer), drawn one DrawBuffers each and dynamically
// batched into one draw. Each frame ends with glFinish, so both sides pay
// for the same rasterisation; the ratio is the device's overhead. On a busy
// machine run it with --benchmark_repetitions=10
// --benchmark_enable_random_interleaving=true: the ratios use the best run.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "bench/BenchRatioReporter.h"
#include "bench/GLESBenchFrame.h"

namespace
{
// kColumns times kRows has to equal kMeshCount (40 x 25 = 1000), or the grid is left with holes or
// runs past the top edge. The batched index values are 16-bit: 1000 quads of 4 vertices end at
// index 3999, and more than 16384 quads would wrap.
enum { kMeshCount = 1000, kColumns = 40, kRows = 25, kTargetSize = 64 };

// Both sources must begin with exactly "#version 300 es" and a newline, 16 characters, because
// MakeDeviceScene skips that many to join the stages under a single version line.
const char* const kVertexSource =
    "#version 300 es\n"
    "in vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n";
const char* const kFragmentSource =
    "#version 300 es\n"
    "precision mediump float;\n"
    "uniform vec4 _Color;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = _Color; }\n";

// Positions are tightly packed, three floats or 12 bytes each, which is the stride given wherever
// they are bound. Both triangles of kQuadIndices, 0-1-2 and 2-1-3, wind counterclockwise.
const float kQuadCorners[4][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
// Red and alpha are at full strength because main tests those two channels to tell that a quad was
// really drawn.
const float kDrawColor[4] = {1, 0.5f, 0.25f, 1};

// The meshes' world matrices: one quad per grid cell, 80% of the cell.
std::vector<Matrix4x4f> MakeWorlds()
{
    std::vector<Matrix4x4f> worlds(kMeshCount);
    for (int i = 0; i < kMeshCount; ++i)
    {
        // Clip space is 2 units wide, so a cell is 2 / 40 = 0.05 by 2 / 25 = 0.08 and a quad 0.04
        // by 0.064.
        const float cellWidth = 2.0f / kColumns;
        const float cellHeight = 2.0f / kRows;
        Matrix4x4f& world = worlds[i];
        world.SetIdentity();
        // The matrix is column-major: elements 0 and 5 scale x and y, 12 and 13 move the quad to
        // its cell's centre. Mesh 0 lands at (-0.975, -0.96); mesh 41, column 1 of row 1, at
        // (-0.925, -0.88).
        world.GetPtr()[0] = cellWidth * 0.8f;
        world.GetPtr()[5] = cellHeight * 0.8f;
        world.GetPtr()[12] = -1.0f + cellWidth * (float(i % kColumns) + 0.5f);
        world.GetPtr()[13] = -1.0f + cellHeight * (float(i / kColumns) + 0.5f);
    }
    return worlds;
}

// --- Through the device -------------------------------------------------------------------------

struct DeviceScene
{
    GfxDeviceGLES* device = nullptr;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    GpuProgram* program = nullptr;
    CreateGpuProgramOutput output;
    // Room for one four-float colour, copied from kDrawColor; MakeDeviceScene refuses a program
    // whose value parameters number anything but one.
    uint8_t values[16];
    std::vector<Matrix4x4f> worlds;
    const DeviceRasterState* noCull = nullptr;
};
// Filled in by MakeDeviceScene. The device benchmarks dereference it unchecked, so main has to
// build the scene before any of them runs.
DeviceScene* s_Device = nullptr;

// Needs a started graphics device. It returns false when the program cannot be used, before any
// buffer is created, and main then gives up.
bool MakeDeviceScene()
{
    s_Device = new DeviceScene();
    DeviceScene& scene = *s_Device;
    scene.device = &GetGLESDevice();
    GfxDeviceGLES& device = *scene.device;
    // One text holding both stages, as shaders carry them.
    const std::string both = std::string("!!GLES3#version 300 es\n#ifdef VERTEX\n") + (kVertexSource + 16) + "#endif\n" +
                             "#ifdef FRAGMENT\n" + (kFragmentSource + 16) + "#endif\n";
    scene.program = device.CreateGpuProgram(both.c_str(), scene.output);
    // The colour must be the only value parameter, since scene.values holds nothing else; the
    // matrix is fed through SetWorldMatrix instead.
    if (scene.program == nullptr || !scene.program->IsSupported() || scene.output.GetParams().GetValueParams().size() != 1)
        return false;
    memcpy(scene.values, kDrawColor, sizeof(scene.values));
    scene.vertices = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(scene.vertices, kGfxBufferUsageStatic, 0, sizeof(kQuadCorners), kQuadCorners, 0);
    scene.indices = device.CreateIndexBuffer();
    device.UpdateIndexBuffer(scene.indices, kGfxBufferUsageStatic, 0, sizeof(kQuadIndices), kQuadIndices, 0);
    ChannelLayout layout;
    // Clearing the layout first leaves position as the one channel described; without it the other
    // channels would hold stack garbage.
    memset(&layout, 0, sizeof(layout));
    layout.channels[kShaderChannelVertex].format = kChannelFormatFloat;
    layout.channels[kShaderChannelVertex].dimension = 3;
    scene.declaration = device.GetVertexDeclaration(layout);
    GfxRasterState raster = MakeDefaultRasterState();
    // With culling off, winding cannot decide whether a quad is rasterised.
    raster.cullMode = kCullOff;
    scene.noCull = device.CreateRasterState(raster);
    scene.worlds = MakeWorlds();
    return true;
}

// Program, raster state and colour are handed over once per frame, which leaves the world matrix
// as the only state the loops set for each mesh.
void BeginDeviceFrame(DeviceScene& scene)
{
    BeginBenchDeviceFrame(*scene.device, scene.noCull, scene.program, scene.output, scene.values);
}

// glFinish blocks until the drawing is complete, so rasterisation falls inside the timed iteration
// and main can read the pixel straight afterwards.
void EndDeviceFrame(DeviceScene& scene)
{
    scene.device->EndFrame();
    GL().glFinish();
}

void BM_DeviceOneDrawPerMesh(benchmark::State& state)
{
    DeviceScene& scene = *s_Device;
    GfxDeviceGLES& device = *scene.device;
    // The direct side, in main's picture check and in its own benchmarks, changes GL bindings
    // without the device knowing, so whatever the device remembers of them is dropped before
    // timing starts.
    device.InvalidateState();
    const VertexStreamSource stream = {scene.vertices, 12};
    // One quad: 6 indices over 4 vertices, the same range for every mesh because they all share
    // one vertex and one index buffer.
    const DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, 4};
    for (auto _ : state)
    {
        BeginDeviceFrame(scene);
        for (int i = 0; i < kMeshCount; ++i)
        {
            device.SetWorldMatrix(scene.worlds[i]);
            device.DrawBuffers(scene.indices, &stream, 1, &range, 1, scene.declaration, scene.output.GetBindings());
        }
        EndDeviceFrame(scene);
    }
    // An item is a mesh, not a draw call, so the rates of the batched and unbatched runs can be
    // compared.
    state.SetItemsProcessed(state.iterations() * kMeshCount);
}

// Each mesh is passed from CPU memory with its world matrix between the begin and end calls, so
// scene.vertices and scene.indices are not used here.
void BM_DeviceDynamicBatch(benchmark::State& state)
{
    DeviceScene& scene = *s_Device;
    GfxDeviceGLES& device = *scene.device;
    device.InvalidateState();
    BatchVertexSource source;
    memset(&source, 0, sizeof(source));
    // The stream points at the array itself, which is static and so outlives the batch.
    source.streams[0] = reinterpret_cast<const uint8_t*>(kQuadCorners);
    source.strides[0] = 12;
    source.layout.channels[kShaderChannelVertex].format = kChannelFormatFloat;
    source.layout.channels[kShaderChannelVertex].dimension = 3;
    for (auto _ : state)
    {
        BeginDeviceFrame(scene);
        // The batch is opened for its full size, 4000 vertices of 12 bytes and 6000 indices;
        // adding meshes means raising these counts too.
        device.BeginDynamicBatching(scene.output.GetBindings(), 1u << kShaderChannelVertex, 12, scene.declaration,
                                    kMeshCount * 4, kMeshCount * 6, kPrimitiveTriangles);
        for (int i = 0; i < kMeshCount; ++i)
            device.DynamicBatchMesh(scene.worlds[i], source, 0, 4, kQuadIndices, 6, 0);
        device.EndDynamicBatching(0);
        EndDeviceFrame(scene);
    }
    state.SetItemsProcessed(state.iterations() * kMeshCount);
}

// --- The same GL calls, directly ----------------------------------------------------------------

struct DirectScene
{
    GLuint program = 0;
    GLint mvpLocation = -1;
    GLint colorLocation = -1;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLuint batchVertices = 0;
    GLuint batchIndices = 0;
    std::vector<Matrix4x4f> worlds;
    // The two staging arrays are sized once and overwritten each frame, which keeps allocation out
    // of the timed loop.
    std::vector<float> batchPositions;
    std::vector<uint16_t> batchIndexData;
};
DirectScene* s_Direct = nullptr;

// Makes GL calls, so it needs the context that starting the graphics device sets up.
bool MakeDirectScene()
{
    s_Direct = new DirectScene();
    DirectScene& scene = *s_Direct;
    scene.program = LinkBenchProgram(kVertexSource, kFragmentSource);
    if (scene.program == 0)
        return false;
    scene.mvpLocation = glGetUniformLocation(scene.program, "glstate_matrix_mvp");
    scene.colorLocation = glGetUniformLocation(scene.program, "_Color");
    GLuint buffers[4];
    glGenBuffers(4, buffers);
    scene.vertices = buffers[0];
    scene.indices = buffers[1];
    scene.batchVertices = buffers[2];
    scene.batchIndices = buffers[3];
    glBindBuffer(GL_ARRAY_BUFFER, scene.vertices);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kQuadCorners), kQuadCorners, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kQuadIndices), kQuadIndices, GL_STATIC_DRAW);
    scene.worlds = MakeWorlds();
    // Resized rather than reserved, because the batch loop writes through raw pointers: 12000
    // floats and 6000 indices, filled exactly.
    scene.batchPositions.resize(kMeshCount * 4 * 3);
    scene.batchIndexData.resize(kMeshCount * 6);
    return true;
}

void BeginDirectFrame(DirectScene& scene)
{
    BeginBenchDirectFrame(kTargetSize, scene.program, scene.colorLocation, kDrawColor);
}

void BM_DirectOneDrawPerMesh(benchmark::State& state)
{
    DirectScene& scene = *s_Direct;
    // View and projection never change, yet they are multiplied in for every mesh, so the direct
    // side also pays for 2000 matrix products a frame.
    const Matrix4x4f view;
    const Matrix4x4f projection;
    for (auto _ : state)
    {
        BeginDirectFrame(scene);
        glBindBuffer(GL_ARRAY_BUFFER, scene.vertices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.indices);
        // The null pointer means offset 0 in the buffer bound to GL_ARRAY_BUFFER at this moment,
        // so the bind has to come first.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glEnableVertexAttribArray(0);
        for (int i = 0; i < kMeshCount; ++i)
        {
            // The application's own model-view-projection product.
            Matrix4x4f worldView;
            Matrix4x4f mvp;
            // The shader multiplies matrix by column vector, so the product is projection x view x
            // world, with world applied first.
            MultiplyMatrices4x4(view, scene.worlds[i], worldView);
            MultiplyMatrices4x4(projection, worldView, mvp);
            glUniformMatrix4fv(scene.mvpLocation, 1, GL_FALSE, mvp.GetPtr());
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kMeshCount);
}

void BM_DirectDynamicBatch(benchmark::State& state)
{
    DirectScene& scene = *s_Direct;
    const Matrix4x4f identity;
    for (auto _ : state)
    {
        BeginDirectFrame(scene);
        // The vertices are already in world space when uploaded, so one matrix serves the whole
        // batch.
        glUniformMatrix4fv(scene.mvpLocation, 1, GL_FALSE, identity.GetPtr());
        // The application transforms and joins the meshes itself.
        float* out = scene.batchPositions.data();
        uint16_t* indexOut = scene.batchIndexData.data();
        for (int i = 0; i < kMeshCount; ++i)
        {
            for (int v = 0; v < 4; ++v)
            {
                // For mesh 0, corner (-0.5, -0.5) becomes (-0.975 - 0.02, -0.96 - 0.032) =
                // (-0.995, -0.992).
                const Vector3f p = scene.worlds[i].MultiplyPoint3(Vector3f(kQuadCorners[v][0], kQuadCorners[v][1], kQuadCorners[v][2]));
                out[0] = p.x;
                out[1] = p.y;
                out[2] = p.z;
                out += 3;
            }
            // Indices are shifted to the mesh's own four vertices: mesh 2 gets 8, 9, 10, 10, 9,
            // 11.
            for (int k = 0; k < 6; ++k)
                *indexOut++ = static_cast<uint16_t>(i * 4 + kQuadIndices[k]);
        }
        glBindBuffer(GL_ARRAY_BUFFER, scene.batchVertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scene.batchPositions.size() * sizeof(float)), scene.batchPositions.data(),
                     GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.batchIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(scene.batchIndexData.size() * sizeof(uint16_t)),
                     scene.batchIndexData.data(), GL_DYNAMIC_DRAW);
        // Must follow the bind of batchVertices, otherwise the attribute would keep reading from
        // the buffer it was last pointed at.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glEnableVertexAttribArray(0);
        glDrawElements(GL_TRIANGLES, kMeshCount * 6, GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kMeshCount);
}

// The centre of the first quad after a frame, as RGBA.
std::vector<int> FirstQuadPixel()
{
    uint8_t pixel[4] = {};
    // Integer division gives x = 64 / 40 / 2 = 0 and y = 64 / 25 / 2 = 1. The first quad spans
    // about 0.16 to 1.44 by 0.26 to 2.30 pixels, so it covers that pixel's centre at (0.5, 1.5).
    // Recheck this when the grid or target size changes.
    const int x = kTargetSize / kColumns / 2;
    const int y = kTargetSize / kRows / 2;
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]};
}
}

// Registration only records the functions; they run from RunRounds, after main has built both
// scenes.
BENCHMARK(BM_DeviceOneDrawPerMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectOneDrawPerMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceDynamicBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectDynamicBatch)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // llvmpipe with no worker thread (a worker can still be unlocking a fence
    // the drawing thread frees), fixed before the driver loads.
    setenv("LP_NUM_THREADS", "0", 1);
    EngineRuntimeStartup();
    SetHeadlessDisplaySize(kTargetSize, kTargetSize);
    // The order matters and || keeps it: each step runs only if the one before succeeded, and both
    // scenes need the started device.
    if (!StartGraphicsDevice(kRenderingAPIOpenGLES3) || !MakeDeviceScene() || !MakeDirectScene())
    {
        fprintf(stderr, "the OpenGL ES device or the scenes could not be made\n");
        return 1;
    }
    // Both sides draw the same picture.
    BeginDeviceFrame(*s_Device);
    const VertexStreamSource stream = {s_Device->vertices, 12};
    const DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, 4};
    // Mesh 0 alone is enough, as FirstQuadPixel samples nothing else.
    s_Device->device->SetWorldMatrix(s_Device->worlds[0]);
    s_Device->device->DrawBuffers(s_Device->indices, &stream, 1, &range, 1, s_Device->declaration,
                                  s_Device->output.GetBindings());
    EndDeviceFrame(*s_Device);
    // Read before the direct frame draws over the same target.
    const std::vector<int> devicePixel = FirstQuadPixel();
    BeginDirectFrame(*s_Direct);
    glBindBuffer(GL_ARRAY_BUFFER, s_Direct->vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s_Direct->indices);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glEnableVertexAttribArray(0);
    // The world matrix goes in as the whole transform, so the pixels agree only if the device's
    // own view and projection keep the quad over the sampled pixel.
    glUniformMatrix4fv(s_Direct->mvpLocation, 1, GL_FALSE, s_Direct->worlds[0].GetPtr());
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    glFinish();
    const std::vector<int> directPixel = FirstQuadPixel();
    // Equality alone would also accept two frames with the quad missing, so full alpha and a red
    // of at least 250 are required as well; kDrawColor should give 255 for both.
    if (devicePixel != directPixel || devicePixel[3] != 255 || devicePixel[0] < 250)
    {
        fprintf(stderr, "the two sides drew different pictures: (%d, %d, %d, %d) and (%d, %d, %d, %d)\n", devicePixel[0],
                devicePixel[1], devicePixel[2], devicePixel[3], directPixel[0], directPixel[1], directPixel[2], directPixel[3]);
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    // Names must match the registered benchmarks, the device's first and its direct peer second.
    BenchRatioReporter reporter({{"BM_DeviceOneDrawPerMesh", "BM_DirectOneDrawPerMesh"}, {"BM_DeviceDynamicBatch", "BM_DirectDynamicBatch"}});
    // The rounds feed the reporter, so the ratios can be printed only after them.
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
