/*
 * Sets up and tears down what a Metal device test needs: a recording layer, a device registered as
 * the current one, and an 8x4 colour and depth surface. A test starts a frame or sets targets,
 * draws with MakeMesh and Draw, then calls CommitFrame and searches the returned log lines with
 * CountLines or FindLine. Programs made through the fixture are collected in a list that TearDown
 * frees before the device goes.
 */
#pragma once
// A Metal device over an in-memory recording layer for each test, with a
// back buffer of its own and helpers that draw a triangle.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"
#include "Tests/Common/CapturedConsole.h"

// The first line of the text names the kind of program, metal_vs or metal_fs, and the Metal source
// follows it. The position comes in as attribute 0, the one input a Mesh supplies.
inline const char* const kMetalVertexProgram =
    "metal_vs\n#include <metal_stdlib>\nusing namespace metal;\n"
    "struct In { float4 p [[attribute(0)]]; };\n"
    "vertex float4 xlatMtlMain(In i [[stage_in]]) { return i.p; }\n";
inline const char* const kMetalFragmentProgram =
    "metal_fs\n#include <metal_stdlib>\nusing namespace metal;\n"
    "fragment half4 xlatMtlMain() { return half4(1.0); }\n";

class MetalDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        metal = std::make_shared<MTLDevice>(std::string());
        device.reset(new GfxDeviceMetal(metal));
        // Registered before the surfaces are made, so that code asking for the current device
        // finds this one.
        SetGfxDevice(device.get());
        color = static_cast<RenderSurfaceMetal*>(
            device->CreateRenderColorSurface(TextureID(), 8, 4, 1, 1, kTexDim2D, kRTFormatARGB32, 0));
        depth = static_cast<RenderSurfaceMetal*>(
            device->CreateRenderDepthSurface(TextureID(), 8, 4, 1, kTexDim2D, kDepthFormat24, 0));
    }
    void TearDown() override
    {
        RenderSurfaceBase* c = color;
        RenderSurfaceBase* d = depth;
        // Surfaces and programs are released while the device exists, and the current-device
        // pointer is cleared before the device goes, so that it never points at a destroyed
        // object.
        device->DestroyRenderSurface(c);
        device->DestroyRenderSurface(d);
        for (GpuProgram* program : programs)
            delete program;
        SetGfxDevice(nullptr);
        device.reset();
    }

    // The face is passed on as given, out-of-range values included, and both surfaces may be null
    // to unbind the targets.
    void SetTargets(RenderSurfaceBase* c, RenderSurfaceBase* d, int face = 0)
    {
        RenderTargetSetup setup = MakeRenderTargetSetup();
        setup.color[0] = c;
        setup.depth = d;
        setup.colorCount = 1;
        setup.cubemapFace = face;
        device->SetRenderTargets(setup);
    }

    // Commits what the device recorded and answers the frame's log lines.
    std::vector<std::string> CommitFrame()
    {
        // An encoder has to be ended before its command buffer is committed, so the open pass is
        // closed first.
        device->EndPass();
        MTLCommandBufferRef buffer = device->TakeCommandBuffer();
        // With no command buffer to take, the answer is an empty list, which has no lines[0] to
        // read.
        if (!buffer)
            return {};
        buffer->commit();
        // commit returns before the work is done; the log is read once the buffer has completed.
        buffer->waitUntilCompleted();
        return buffer->logLines();
    }

    static int CountLines(const std::vector<std::string>& lines, const char* start)
    {
        int n = 0;
        // rfind with position 0 can match just at the start of the line, so this is a prefix test:
        // "renderEncoder.draw" counts drawPrimitives and drawIndexedPrimitives alike.
        for (const std::string& line : lines)
            n += line.rfind(start, 0) == 0 ? 1 : 0;
        return n;
    }
    static std::string FindLine(const std::vector<std::string>& lines, const char* start)
    {
        for (const std::string& line : lines)
            if (line.rfind(start, 0) == 0)
                return line;
        return std::string();
    }

    // Makes a vertex and a fragment program into their stages of `bound`; kept until the test ends.
    void MakePrograms(GpuProgram* bound[kShaderTypeCount], const char* name, const char* vertexText = kMetalVertexProgram,
                      const char* fragmentText = kMetalFragmentProgram)
    {
        // The other entries of `bound` are left as they are, so the caller has to zero the array
        // first.
        bound[kShaderVertex] = GpuProgramMetal::CreateFromText(metal, vertexText, name);
        bound[kShaderFragment] = GpuProgramMetal::CreateFromText(metal, fragmentText, name);
        programs.push_back(bound[kShaderVertex]);
        programs.push_back(bound[kShaderFragment]);
    }

    void BindPrograms(const char* vertexText = kMetalVertexProgram, const char* fragmentText = kMetalFragmentProgram)
    {
        GpuProgram* bound[kShaderTypeCount] = {};
        MakePrograms(bound, "test", vertexText, fragmentText);
        // No parameter sets and no values, as the default programs read no constants.
        const GpuParameterSet* params[kShaderTypeCount] = {};
        const uint8_t* values[kShaderTypeCount] = {};
        device->SetShadersThreadable(bound, params, values);
    }

    // A vertex buffer of three float3 positions, its declaration and bindings.
    struct Mesh
    {
        VertexBuffer* buffer = nullptr;
        VertexDeclaration* declaration = nullptr;
        VertexInputBindings bindings;
    };
    // The vertex buffer is the caller's to delete, before TearDown destroys the device.
    Mesh MakeMesh(int usage = kGfxBufferUsageStatic)
    {
        Mesh mesh;
        mesh.buffer = device->CreateVertexBuffer();
        const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        device->UpdateVertexBuffer(mesh.buffer, usage, 0, sizeof(positions), positions, 0);
        ChannelLayout layout;
        // Cleared first, so that no channel but the position holds stray values.
        std::memset(&layout, 0, sizeof(layout));
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        mesh.declaration = device->GetVertexDeclaration(layout);
        mesh.bindings.Bind(kShaderChannelVertex, kVertexInputVertex);
        return mesh;
    }
    void Draw(const Mesh& mesh)
    {
        // The stride is three 4-byte floats, 12 bytes; the 3 that ends the range is the vertex
        // count.
        VertexStreamSource stream = {mesh.buffer, 12};
        DrawBuffersRange range = {kPrimitiveTriangles, 0, 0, 0, 0, 3};
        device->DrawBuffers(nullptr, &stream, 1, &range, 1, mesh.declaration, mesh.bindings);
    }

    MTLDeviceRef metal;
    std::unique_ptr<GfxDeviceMetal> device;
    RenderSurfaceMetal* color = nullptr;
    RenderSurfaceMetal* depth = nullptr;
    std::vector<GpuProgram*> programs;
};
