// The Metal device against the recording Metal layer it drives, in the same
// process: one frame of 1,000 indexed draws (each with its world matrix)
// through GfxDeviceMetal, beside the same encoder calls made on the layer
// directly (a constant block written and bound per draw, then the draw).
// Both commit the frame, so both pay for running and logging it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"
#include "bench/BenchRatioReporter.h"

namespace
{
// Draws the same 64 x 64 frame twice over, once through the engine's device and once with
// hand-written encoder calls, and prints how the two times compare. Both runs share the shader
// texts, the quad, its indices and WorldOf, so they differ in the path to the encoder and not in
// what is drawn. Each builds its resources before the timed loop; an iteration then opens a pass,
// records the draws, ends the pass, commits and waits. The engine runtime must be started before
// either run.
enum { kDrawCount = 1000, kTargetSize = 64 };

// The first line of each text is a tag, not Metal source. CreateFromText is given the whole text,
// while the layer run skips past the first newline before compiling, so the tag must keep a line
// to itself.
const char* const kVertexText = "metal_vs\nstruct In { float4 p [[attribute(0)]]; };\n"
                                "vertex float4 xlatMtlMain(In i [[stage_in]]) { return i.p; }\n";
const char* const kFragmentText = "metal_fs\nfragment half4 xlatMtlMain() { return half4(1.0); }\n";
const float kQuad[4][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};

// Lays the draws on a grid of 40 columns and 25 rows, x from -1 to 0.95 and y from -1 to 0.92.
// Draw 41 is column 1, row 1, and gets (-0.95, -0.92, 0).
Matrix4x4f WorldOf(int draw)
{
    Matrix4x4f world;
    world.SetTranslate(Vector3f(float(draw % 40) * 0.05f - 1.0f, float(draw / 40) * 0.08f - 1.0f, 0.0f));
    return world;
}

void BM_MetalDeviceFrame(benchmark::State& state)
{
    MTLDeviceRef metal = std::make_shared<MTLDevice>(std::string());
    std::unique_ptr<GfxDeviceMetal> device(new GfxDeviceMetal(metal));
    // The global is set back to null at the end, before the unique_ptr destroys the device, so it
    // never outlives what it points to.
    SetGfxDevice(device.get());
    RenderSurfaceBase* color =
        device->CreateRenderColorSurface(TextureID(), kTargetSize, kTargetSize, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    RenderSurfaceBase* depth =
        device->CreateRenderDepthSurface(TextureID(), kTargetSize, kTargetSize, 1, kTexDim2D, kDepthFormat24, 0);
    std::unique_ptr<GpuProgramMetal> vertex(GpuProgramMetal::CreateFromText(metal, kVertexText, "bench"));
    std::unique_ptr<GpuProgramMetal> fragment(GpuProgramMetal::CreateFromText(metal, kFragmentText, "bench"));
    VertexBuffer* vertices = device->CreateVertexBuffer();
    device->UpdateVertexBuffer(vertices, kGfxBufferUsageStatic, 0, sizeof(kQuad), kQuad, 0);
    IndexBuffer* indices = device->CreateIndexBuffer();
    device->UpdateIndexBuffer(indices, kGfxBufferUsageStatic, 0, sizeof(kIndices), kIndices, 0);
    ChannelLayout layout;
    // Zeroes all channels, so that only the position set next describes data: three floats, which
    // is the 12-byte stride given to the stream.
    std::memset(&layout, 0, sizeof(layout));
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    VertexDeclaration* declaration = device->GetVertexDeclaration(layout);
    VertexInputBindings bindings;
    bindings.Bind(kShaderChannelVertex, kVertexInputVertex);
    const VertexStreamSource stream = {vertices, 12};
    const DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, 4};
    uint32_t frame = 0;
    for (auto _ : state)
    {
        device->StartFrameRendering(color, depth, ++frame);
        // Indexed by shader type, with null for a stage that has no program. The shaders are set
        // once a frame, so the draw loop holds only the matrix change and the draw.
        GpuProgram* programs[kShaderTypeCount] = {nullptr, vertex.get(), fragment.get()};
        const GpuParameterSet* params[kShaderTypeCount] = {};
        const uint8_t* values[kShaderTypeCount] = {};
        device->SetShadersThreadable(programs, params, values);
        for (int draw = 0; draw < kDrawCount; ++draw)
        {
            device->SetWorldMatrix(WorldOf(draw));
            device->DrawBuffers(indices, &stream, 1, &range, 1, declaration, bindings);
        }
        device->EndPass();
        MTLCommandBufferRef buffer = device->TakeCommandBuffer();
        buffer->commit();
        buffer->waitUntilCompleted();
        // Reported only after the wait, and with the number the frame was started under, since it
        // tells the device that this frame's work is done.
        device->SetCompletedFrame(frame);
    }
    device->DeleteVertexBuffer(vertices);
    device->DeleteIndexBuffer(indices);
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    SetGfxDevice(nullptr);
}

void BM_MetalLayerFrame(benchmark::State& state)
{
    MTLDeviceRef metal = std::make_shared<MTLDevice>(std::string());
    MTLCommandQueueRef queue = metal->newCommandQueue();
    MTLTextureDescriptor target;
    target.pixelFormat = MTLPixelFormatBGRA8Unorm;
    target.width = target.height = kTargetSize;
    MTLTextureRef color = metal->newTextureWithDescriptor(target);
    target.pixelFormat = MTLPixelFormatDepth32Float;
    MTLTextureRef depth = metal->newTextureWithDescriptor(target);
    MTLLibraryRef vertexLibrary = metal->newLibraryWithSource(std::strchr(kVertexText, '\n') + 1, nullptr);
    MTLLibraryRef fragmentLibrary = metal->newLibraryWithSource(std::strchr(kFragmentText, '\n') + 1, nullptr);
    MTLRenderPipelineDescriptor pd;
    pd.vertexFunction = vertexLibrary->newFunctionWithName("xlatMtlMain");
    pd.fragmentFunction = fragmentLibrary->newFunctionWithName("xlatMtlMain");
    pd.vertexDescriptor = std::make_shared<MTLVertexDescriptor>();
    pd.vertexDescriptor->attributes[0].format = MTLVertexFormatFloat3;
    // Buffer slot 0 holds the per-draw constants, so the vertices come from slot 1. The layout
    // index and the setVertexBuffer call before the draw loop must name the same slot.
    pd.vertexDescriptor->attributes[0].bufferIndex = 1;
    pd.vertexDescriptor->layouts[1].stride = 12;
    pd.colorAttachments[0].pixelFormat = MTLPixelFormatBGRA8Unorm;
    pd.depthAttachmentPixelFormat = MTLPixelFormatDepth32Float;
    MTLRenderPipelineStateRef pipeline = metal->newRenderPipelineStateWithDescriptor(pd, nullptr);
    MTLDepthStencilStateRef depthState = metal->newDepthStencilStateWithDescriptor(MTLDepthStencilDescriptor());
    MTLBufferRef vertices = metal->newBufferWithBytes(kQuad, sizeof(kQuad));
    MTLBufferRef indices = metal->newBufferWithBytes(kIndices, sizeof(kIndices));
    // Each draw has 64 bytes of its own, so a frame uses 64,000 bytes and draw 999 starts at
    // 63,936. The buffer has room for 8,192 draws.
    MTLBufferRef constants = metal->newBufferWithLength(524288);
    for (auto _ : state)
    {
        MTLRenderPassDescriptor pass;
        pass.colorAttachments[0].texture = color;
        pass.colorAttachments[0].loadAction = MTLLoadActionDontCare;
        pass.colorAttachments[0].storeAction = MTLStoreActionStore;
        pass.depthAttachment.texture = depth;
        pass.depthAttachment.loadAction = MTLLoadActionDontCare;
        pass.depthAttachment.storeAction = MTLStoreActionStore;
        MTLCommandBufferRef buffer = queue->commandBuffer();
        MTLRenderCommandEncoderRef encoder = buffer->renderCommandEncoderWithDescriptor(pass);
        encoder->setViewport(MTLViewport{0, 0, kTargetSize, kTargetSize, 0, 1});
        encoder->setScissorRect(MTLScissorRect{0, 0, kTargetSize, kTargetSize});
        encoder->setRenderPipelineState(pipeline);
        encoder->setDepthStencilState(depthState);
        encoder->setStencilReferenceValue(0);
        encoder->setVertexBuffer(vertices, 0, 1);
        for (int draw = 0; draw < kDrawCount; ++draw)
        {
            const Matrix4x4f world = WorldOf(draw);
            // The draws run after the commit, so a single shared block would show them all the
            // last matrix; hence one offset per draw. The next iteration can overwrite the blocks
            // because this one waits for completion.
            std::memcpy(static_cast<uint8_t*>(constants->contents()) + size_t(draw) * 64, &world, sizeof(world));
            encoder->setVertexBuffer(constants, size_t(draw) * 64, 0);
            encoder->setFragmentBuffer(constants, size_t(draw) * 64, 0);
            encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, indices, 0);
        }
        encoder->endEncoding();
        buffer->commit();
        buffer->waitUntilCompleted();
    }
}
} // namespace

BENCHMARK(BM_MetalDeviceFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MetalLayerFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    benchmark::Initialize(&argc, argv);
    // The last value is the goal ratio: a device frame of 1.5 ms against a layer frame of 1.0 ms
    // just meets it.
    BenchRatioReporter reporter({{"BM_MetalDeviceFrame", "BM_MetalLayerFrame", 1.5}});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
