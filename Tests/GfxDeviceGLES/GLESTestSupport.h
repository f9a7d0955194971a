#pragma once
// A headless OpenGL ES 3 device on Mesa for each test: llvmpipe on one
// thread and a 64 x 64 back buffer, so pixel tests stay fast.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/DocumentsFolderShell.h"
#include "Tests/Common/TestTempFolder.h"

// Positions in, one uniform colour out.
inline const char* const kGLESColorProgram =
    "!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 _glesVertex;\n"
    "void main() { gl_Position = _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform vec4 _Color;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = _Color; }\n"
    "#endif\n";

// Positions in, the texture _MainTex over the quad out (uv 0-1 across it).
inline const char* const kGLESTextureProgram =
    "!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 _glesVertex;\n"
    "out vec2 uv;\n"
    "void main() { gl_Position = _glesVertex; uv = _glesVertex.xy * 0.5 + 0.5; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform sampler2D _MainTex;\n"
    "in vec2 uv;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = texture(_MainTex, uv); }\n"
    "#endif\n";

// How a test reaches the OpenGL ES device: directly, through the device
// client with its worker thread, or through the client with the worker run
// on the test's thread at each publish.
enum GLESDeviceMode
{
    kGLESDirect = 0,
    kGLESThreaded = kGfxClientThreaded,
    kGLESThreadless = kGfxClientThreaded | kGfxClientNoThread
};

inline std::string GLESDeviceModeName(const ::testing::TestParamInfo<int>& info)
{
    return info.param == kGLESDirect ? "Direct" : info.param == kGLESThreaded ? "Threaded" : "Threadless";
}

class GLESDeviceTest : public ::testing::Test
{
protected:
    enum { kTargetSize = 64 };

    virtual int Mode() const { return kGLESDirect; }

    void SetUp() override
    {
        // No rasteriser worker thread: one can still be unlocking a fence the drawing thread frees.
        setenv("LP_NUM_THREADS", "0", 1);
        SetHeadlessDisplaySize(kTargetSize, kTargetSize);
        SetGfxClientRequest(Mode());
        {
            // The device's description (renderer, extensions) stays off the test log.
            CapturedConsole quiet;
            ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
        }
        SetGfxClientRequest(0);
        gfx = static_cast<GfxThreadableDevice*>(&GetGfxDevice());
        // The real device: for tests of the direct device only.
        device = &GetGLESDevice();
    }

    void TearDown() override
    {
        // Fixtures that start the device themselves leave gfx unset.
        if (gfx == nullptr && IsGfxDevicePresent())
            gfx = static_cast<GfxThreadableDevice*>(&GetGfxDevice());
        // Programs are freed where the context is current.
        if (gfx != nullptr)
            gfx->TakeContextOwnership();
        for (GpuProgram* program : programs)
            delete program;
        programs.clear();
        outputs.clear();
        if (quad != nullptr && gfx != nullptr)
            gfx->DeleteVertexBuffer(quad);
        DestroyGfxDevice();
        DestroyMainGLESContext();
    }

    void ClearToBlack()
    {
        const float black[4] = {0, 0, 0, 1};
        gfx->Clear(kGfxClearColor, black, 1.0f, 0);
    }

    // RGBA of one pixel of the current target.
    std::vector<int> ReadPixel(int x, int y)
    {
        uint8_t pixel[4] = {};
        EXPECT_TRUE(gfx->CaptureScreenshot(x, y, 1, 1, pixel));
        return std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    // A program from "!!GLES3" text; kept until the test ends.
    GpuProgram* MakeProgram(const std::string& text, CreateGpuProgramOutput& output)
    {
        GpuProgram* program = gfx->CreateGpuProgram(text.c_str(), output);
        if (program != nullptr)
            programs.push_back(program);
        return program;
    }

    // Binds a program for both stages with the prepared values.
    void BindProgram(GpuProgram* program, const GpuParameterSet* params, const uint8_t* values)
    {
        GpuProgram* stagePrograms[kShaderTypeCount] = {};
        const GpuParameterSet* stageParams[kShaderTypeCount] = {};
        const uint8_t* stageValues[kShaderTypeCount] = {};
        stagePrograms[kShaderVertex] = stagePrograms[kShaderFragment] = program;
        stageParams[kShaderVertex] = stageParams[kShaderFragment] = params;
        stageValues[kShaderVertex] = stageValues[kShaderFragment] = values;
        gfx->SetShadersThreadable(stagePrograms, stageParams, stageValues);
    }

    // Binds a program whose one value is a colour and draws the quad with it.
    void DrawColoredQuad(GpuProgram* program, CreateGpuProgramOutput& output, const float color[4])
    {
        uint8_t values[16];
        memcpy(values, color, sizeof(values));
        BindProgram(program, &output.GetParams(), values);
        DrawFullScreenQuad(output.GetBindings());
    }

    // Makes the colour program (kept, with its parameters, until the test
    // ends) and draws the quad in the colour; false when it cannot be made.
    bool DrawQuadInColor(const float color[4])
    {
        outputs.emplace_back(new CreateGpuProgramOutput());
        GpuProgram* program = MakeProgram(kGLESColorProgram, *outputs.back());
        if (program == nullptr || !program->IsSupported())
            return false;
        DrawColoredQuad(program, *outputs.back(), color);
        return true;
    }

    // Draws the quad with the texture program, point-sampling the texture;
    // false when the program cannot be made.
    bool DrawQuadWithTexture(TextureID texture)
    {
        gfx->SetTextureParams(texture, kTexDim2D, 0, 1, 1, false, 0);
        outputs.emplace_back(new CreateGpuProgramOutput());
        GpuProgram* program = MakeProgram(kGLESTextureProgram, *outputs.back());
        if (program == nullptr || !program->IsSupported() || outputs.back()->GetParams().GetTextureParams().size() != 1)
            return false;
        GpuTextureBinding binding;
        memset(&binding, 0, sizeof(binding));
        binding.textureID = texture.m_ID;
        binding.dimension = kTexDim2D;
        BindProgram(program, &outputs.back()->GetParams(), reinterpret_cast<const uint8_t*>(&binding));
        DrawFullScreenQuad(outputs.back()->GetBindings());
        return true;
    }

    // Draws two triangles over the whole target: positions only (stream 0, three floats).
    void DrawFullScreenQuad(const VertexInputBindings& bindings)
    {
        // Front faces are clockwise on this engine; the quad is drawn from both sides.
        GfxRasterState raster = MakeDefaultRasterState();
        raster.cullMode = kCullOff;
        gfx->SetRasterState(gfx->CreateRasterState(raster));
        if (quad == nullptr)
        {
            const float corners[4][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
            quad = gfx->CreateVertexBuffer();
            gfx->UpdateVertexBuffer(quad, kGfxBufferUsageStatic, 0, sizeof(corners), corners, 0);
        }
        ChannelLayout layout;
        memset(&layout, 0, sizeof(layout));
        layout.channels[kShaderChannelVertex].format = kChannelFormatFloat;
        layout.channels[kShaderChannelVertex].dimension = 3;
        VertexStreamSource stream = {quad, 12};
        DrawBuffersRange range = {kPrimitiveTriangleStrip, 0, 0, 0, 0, 4};
        gfx->DrawBuffers(nullptr, &stream, 1, &range, 1, gfx->GetVertexDeclaration(layout), bindings);
    }

    GfxThreadableDevice* gfx = nullptr; // what the engine talks to
    GfxDeviceGLES* device = nullptr;
    VertexBuffer* quad = nullptr;
    std::vector<GpuProgram*> programs;
    std::vector<std::unique_ptr<CreateGpuProgramOutput>> outputs;
};

// A test run on the direct device, through the threaded client and through
// the client without a thread.
class GLESDeviceModesTest : public GLESDeviceTest, public ::testing::WithParamInterface<int>
{
protected:
    int Mode() const override { return GetParam(); }
};

#define ORVIX_GLES_DEVICE_MODES(Suite)                                                                                    \
    INSTANTIATE_TEST_SUITE_P(Modes, Suite, ::testing::Values(int(kGLESDirect), int(kGLESThreaded), int(kGLESThreadless)), \
                             GLESDeviceModeName)

// Source alpha over the target.
inline GfxBlendState MakeAlphaBlendState()
{
    GfxBlendState blend = MakeDefaultBlendState();
    blend.srcBlend = blend.srcBlendAlpha = kBlendSrcAlpha;
    blend.dstBlend = blend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    return blend;
}

// Pixel bytes equal within one step.
inline ::testing::AssertionResult PixelNear(const std::vector<int>& actual, const std::vector<int>& expected, int tolerance = 1)
{
    for (size_t i = 0; i < 4; ++i)
    {
        if (std::abs(actual[i] - expected[i]) > tolerance)
            return ::testing::AssertionFailure() << "pixel (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", "
                                                 << actual[3] << ") expected (" << expected[0] << ", " << expected[1] << ", "
                                                 << expected[2] << ", " << expected[3] << ")";
    }
    return ::testing::AssertionSuccess();
}
