// The threaded device against the direct one, in the same process:
// - the main thread's CPU milliseconds per frame of 1,000 draws (each with
//   its world matrix) on llvmpipe, through the device client with its worker
//   thread and through the OpenGL ES device directly;
// - one frame's commands written and read back through the command stream,
//   against a plain single-producer ring that copies the same bytes in and out:
//   once through the device client and its worker (the client's mirrored
//   state and the worker's calls into a device included), once through the
//   stream alone (its writes, its reads and a reader's switch over the ids),
//   and once more with each command written by its own call, as the client's.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/CommandStreamBuffer.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceThreaded/DeviceCommands.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "bench/BenchRatioReporter.h"
#include "bench/GLESBenchFrame.h"

namespace
{
enum { kDrawCount = 1000, kColumns = 40, kTargetSize = 64 };

const char* const kProgramText =
    "!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform vec4 _Color;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = _Color; }\n"
    "#endif\n";
const float kQuadCorners[4][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::vector<Matrix4x4f> MakeWorlds()
{
    std::vector<Matrix4x4f> worlds(kDrawCount);
    for (int i = 0; i < kDrawCount; ++i)
    {
        Matrix4x4f& world = worlds[i];
        world.SetIdentity();
        world[0] = 0.04f;
        world[5] = 0.06f;
        world[12] = -1.0f + 0.05f * float(i % kColumns) + 0.025f;
        world[13] = -1.0f + 0.08f * float(i / kColumns) + 0.04f;
    }
    return worlds;
}

// The scene on whichever device start-up made; `clientFlags` 0 is the direct device.
struct Scene
{
    explicit Scene(int clientFlags)
    {
        SetGfxClientRequest(clientFlags);
        ok = StartGraphicsDevice(kRenderingAPIOpenGLES3);
        SetGfxClientRequest(0);
        if (!ok)
            return;
        device = static_cast<GfxThreadableDevice*>(&GetGfxDevice());
        program = device->CreateGpuProgram(kProgramText, output);
        ok = program != nullptr && program->IsSupported();
        const float color[4] = {1, 0.5f, 0.25f, 1};
        memcpy(values, color, sizeof(values));
        vertices = device->CreateVertexBuffer();
        device->UpdateVertexBuffer(vertices, kGfxBufferUsageStatic, 0, sizeof(kQuadCorners), kQuadCorners, 0);
        indices = device->CreateIndexBuffer();
        device->UpdateIndexBuffer(indices, kGfxBufferUsageStatic, 0, sizeof(kQuadIndices), kQuadIndices, 0);
        ChannelLayout layout;
        memset(&layout, 0, sizeof(layout));
        layout.channels[kShaderChannelVertex].format = kChannelFormatFloat;
        layout.channels[kShaderChannelVertex].dimension = 3;
        declaration = device->GetVertexDeclaration(layout);
        GfxRasterState raster = MakeDefaultRasterState();
        raster.cullMode = kCullOff;
        noCull = device->CreateRasterState(raster);
        worlds = MakeWorlds();
    }
    ~Scene()
    {
        if (device != nullptr)
        {
            device->FinishRendering();
            device->TakeContextOwnership();
            delete program;
            device->DeleteVertexBuffer(vertices);
            device->DeleteIndexBuffer(indices);
        }
        DestroyGfxDevice();
        DestroyMainGLESContext();
    }

    void Frame()
    {
        BeginBenchDeviceFrame(*device, noCull, program, output, values);
        const VertexStreamSource stream = {vertices, 12};
        const DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, 4};
        for (int i = 0; i < kDrawCount; ++i)
        {
            device->SetWorldMatrix(worlds[i]);
            device->DrawBuffers(indices, &stream, 1, &range, 1, declaration, output.GetBindings());
        }
        device->EndFrame();
        device->PresentFrame();
    }

    bool ok = false;
    GfxThreadableDevice* device = nullptr;
    GpuProgram* program = nullptr;
    CreateGpuProgramOutput output;
    uint8_t values[16];
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    const DeviceRasterState* noCull = nullptr;
    std::vector<Matrix4x4f> worlds;
};

void RunFrames(benchmark::State& state, int clientFlags)
{
    Scene scene(clientFlags);
    if (!scene.ok)
    {
        state.SkipWithError("the OpenGL ES device could not be made");
        return;
    }
    scene.Frame(); // programs and buffers made before timing
    for (auto _ : state)
    {
        // CPU time of this thread only: waiting for the worker is not work.
        const double start = ThreadSeconds();
        scene.Frame();
        state.SetIterationTime(ThreadSeconds() - start);
    }
}

void BM_ThreadedDeviceFrame(benchmark::State& state)
{
    RunFrames(state, kGfxClientThreaded);
}

void BM_DirectDeviceFrame(benchmark::State& state)
{
    RunFrames(state, 0);
}

// --- The stream alone --------------------------------------------------------------------------

GfxDevice* MakeRecordingDevice(int)
{
    return new RecordingGfxDevice();
}

GfxDevice* MakeGLES30Device(int)
{
    return CreateGfxDeviceGLES30();
}

// One frame of commands: a world matrix and a statistics note per draw
// (84 bytes), executed by a device that only stores them.
void BM_CommandStreamFrame(benchmark::State& state)
{
    const GfxDeviceFactory engineFactory = GetGLES30DeviceFactoryHook().Get();
    ReplaceHook(GetGLES30DeviceFactoryHook(), &MakeRecordingDevice);
    GfxDeviceClient* client =
        static_cast<GfxDeviceClient*>(CreateDeviceClient(kGfxRendererOpenGLES30, kGfxClientThreaded | kGfxClientNoThread));
    const std::vector<Matrix4x4f> worlds = MakeWorlds();
    for (auto _ : state)
    {
        for (int i = 0; i < kDrawCount; ++i)
        {
            client->SetWorldMatrix(worlds[i]);
            client->AddDrawCallStats(2, 4, 1);
        }
        client->Publish(); // the worker reads the frame on this thread
    }
    state.SetBytesProcessed(state.iterations() * kDrawCount * (68 + 16));
    delete client;
    SetGfxDevice(nullptr);
    ReplaceHook(GetGLES30DeviceFactoryHook(), engineFactory != nullptr ? engineFactory : &MakeGLES30Device);
}

// As the worker's run: commands while published bytes are known to wait.
// The reader's cursor dispatches on the id, copies each payload out and
// releases once; false (with the state's error) when the frame read back wrong.
bool ReadFrame(benchmark::State& state, CommandStreamBuffer& stream)
{
    Matrix4x4f matrixOut;
    GfxCmdInt3 statsOut;
    CommandStreamBuffer::ReadCursor reader(stream);
    int commands = 0;
    int32_t id = reader.ReadValueType<int32_t>();
    do
    {
        switch (id)
        {
            case kGfxCmd_SetWorldMatrix:
                memcpy(&matrixOut, reader.GetReadDataPointer(sizeof(matrixOut)), sizeof(matrixOut));
                benchmark::DoNotOptimize(matrixOut);
                break;
            case kGfxCmd_AddDrawCallStats:
                memcpy(&statsOut, reader.GetReadDataPointer(sizeof(statsOut)), sizeof(statsOut));
                benchmark::DoNotOptimize(statsOut);
                break;
            default:
                state.SkipWithError("the stream read back an id it was not given");
                return false;
        }
        ++commands;
    } while (reader.ReadKnownId(id));
    if (commands != 2 * kDrawCount)
    {
        state.SkipWithError("the stream read back a different number of commands");
        return false;
    }
    reader.ReleaseReadData();
    return true;
}

const GfxCmdInt3 kDrawStats = {2, 4, 1};

// The same frame through the stream alone, on the client's ring size, as the
// client and the worker use it over a run: each command and its payload in
// one reservation through a write cursor, one publish per frame.
void BM_CommandStreamLayerFrame(benchmark::State& state)
{
    CommandStreamBuffer stream(CommandStreamBuffer::kModeThreaded, 8u * 1024u * 1024u);
    const std::vector<Matrix4x4f> worlds = MakeWorlds();
    for (auto _ : state)
    {
        {
            CommandStreamBuffer::WriteCursor writer(stream);
            for (int i = 0; i < kDrawCount; ++i)
            {
                writer.WritePair(int32_t(kGfxCmd_SetWorldMatrix), worlds[i]);
                writer.WritePair(int32_t(kGfxCmd_AddDrawCallStats), kDrawStats);
            }
            writer.Submit();
        }
        if (!ReadFrame(state, stream))
            return;
    }
    state.SetBytesProcessed(state.iterations() * kDrawCount * (68 + 16));
}

// One command a call, as the device client writes them: between calls its
// held position lives in memory, so each write waits for the last one's
// store of it. Kept out of line and out of interprocedural analysis, as a
// virtual call into the client is.
__attribute__((noipa)) void WriteWorldMatrix(CommandStreamBuffer::HeldWriter& writer, const Matrix4x4f& matrix)
{
    writer.WritePair(int32_t(kGfxCmd_SetWorldMatrix), matrix);
}
__attribute__((noipa)) void WriteDrawStats(CommandStreamBuffer::HeldWriter& writer, const GfxCmdInt3& stats)
{
    writer.WritePair(int32_t(kGfxCmd_AddDrawCallStats), stats);
}

// The layer's frame with the client's calls but none of its work: the floor
// of a protocol of one call per command.
void BM_CommandStreamCallFrame(benchmark::State& state)
{
    CommandStreamBuffer stream(CommandStreamBuffer::kModeThreaded, 8u * 1024u * 1024u);
    CommandStreamBuffer::HeldWriter writer;
    writer.Bind(&stream);
    const std::vector<Matrix4x4f> worlds = MakeWorlds();
    for (auto _ : state)
    {
        for (int i = 0; i < kDrawCount; ++i)
        {
            WriteWorldMatrix(writer, worlds[i]);
            WriteDrawStats(writer, kDrawStats);
        }
        writer.Detach();
        stream.SubmitWrites();
        if (!ReadFrame(state, stream))
            return;
    }
    state.SetBytesProcessed(state.iterations() * kDrawCount * (68 + 16));
}

// The peer: the same bytes through a plain ring, copied in by the writer and
// out by the reader, command by command.
void BM_PlainRingFrame(benchmark::State& state)
{
    const size_t ringSize = 8u * 1024u * 1024u;
    std::vector<uint8_t> ring(ringSize);
    const std::vector<Matrix4x4f> worlds = MakeWorlds();
    size_t head = 0;
    size_t tail = 0;
    uint8_t matrixOut[68];
    uint8_t statsOut[16];
    const int32_t stats[4] = {10054, 2, 4, 1};
    for (auto _ : state)
    {
        for (int i = 0; i < kDrawCount; ++i)
        {
            if (head + 84 > ringSize)
                head = 0;
            const int32_t id = 10018;
            memcpy(&ring[head], &id, 4);
            memcpy(&ring[head + 4], &worlds[i], 64);
            memcpy(&ring[head + 68], stats, 16);
            head += 84;
        }
        for (int i = 0; i < kDrawCount; ++i)
        {
            if (tail + 84 > ringSize)
                tail = 0;
            memcpy(matrixOut, &ring[tail], 68);
            memcpy(statsOut, &ring[tail + 68], 16);
            benchmark::DoNotOptimize(matrixOut);
            benchmark::DoNotOptimize(statsOut);
            tail += 84;
        }
    }
    state.SetBytesProcessed(state.iterations() * kDrawCount * 84);
}
}

BENCHMARK(BM_ThreadedDeviceFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectDeviceFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandStreamFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandStreamLayerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandStreamCallFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRingFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // llvmpipe with no worker thread (a worker can still be unlocking a fence
    // the drawing thread frees), fixed before the driver loads.
    setenv("LP_NUM_THREADS", "0", 1);
    EngineRuntimeStartup();
    SetHeadlessDisplaySize(kTargetSize, kTargetSize);
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter({{"BM_ThreadedDeviceFrame", "BM_DirectDeviceFrame", 0.6},
                                 {"BM_CommandStreamFrame", "BM_PlainRingFrame", 1.5},
                                 {"BM_CommandStreamLayerFrame", "BM_PlainRingFrame", 1.5},
                                 {"BM_CommandStreamCallFrame", "BM_PlainRingFrame"}});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
