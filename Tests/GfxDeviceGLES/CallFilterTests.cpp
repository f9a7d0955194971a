#include <gtest/gtest.h>
#include <cstring>

#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Tests/GfxDeviceGLES/GLCallCounting.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace call_filter_tests
{
// Positions and vertex colours in, the vertex colour out.
const char* const kGLESVertexColorProgram =
    "!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 _glesVertex;\n"
    "in vec4 _glesColor;\n"
    "out vec4 color;\n"
    "void main() { gl_Position = _glesVertex; color = _glesColor; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "precision mediump float;\n"
    "in vec4 color;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = color; }\n"
    "#endif\n";

class CallFilterTest : public GLESDeviceTest
{
protected:
    GLuint BoundArrayBuffer()
    {
        GLint bound = -1;
        GL().glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        return static_cast<GLuint>(bound);
    }

    GLint AttributeValue(GLuint location, GLenum what)
    {
        GLint value = -1;
        GL().glGetVertexAttribiv(location, what, &value);
        return value;
    }

    // The full-screen quad with a red colour per vertex (stream 0: three
    // floats, then four bytes), drawn with the program's bindings.
    void DrawRedVertexColorQuad(const VertexInputBindings& bindings)
    {
        struct Corner
        {
            float position[3];
            uint8_t color[4];
        };
        const Corner corners[4] = {{{-1, -1, 0}, {255, 0, 0, 255}},
                                   {{1, -1, 0}, {255, 0, 0, 255}},
                                   {{-1, 1, 0}, {255, 0, 0, 255}},
                                   {{1, 1, 0}, {255, 0, 0, 255}}};
        // Drawn from both sides, as the positions-only quad.
        GfxRasterState raster = MakeDefaultRasterState();
        raster.cullMode = kCullOff;
        gfx->SetRasterState(gfx->CreateRasterState(raster));
        if (colored == nullptr)
        {
            colored = gfx->CreateVertexBuffer();
            gfx->UpdateVertexBuffer(colored, kGfxBufferUsageStatic, 0, sizeof(corners), corners, 0);
        }
        ChannelLayout layout;
        memset(&layout, 0, sizeof(layout));
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatByte, 4};
        VertexStreamSource stream = {colored, sizeof(Corner)};
        DrawBuffersRange range = {kPrimitiveTriangleStrip, 0, 0, 0, 0, 4};
        gfx->DrawBuffers(nullptr, &stream, 1, &range, 1, gfx->GetVertexDeclaration(layout), bindings);
    }

    void TearDown() override
    {
        if (colored != nullptr && gfx != nullptr)
        {
            gfx->TakeContextOwnership();
            gfx->DeleteVertexBuffer(colored);
        }
        GLESDeviceTest::TearDown();
    }

    VertexBuffer* colored = nullptr;
};

TEST_F(CallFilterTest, TheSameBlendStateIsSentOnlyOnce)
{
    GfxBlendState blend = MakeAlphaBlendState();
    const DeviceBlendState* state = device->CreateBlendState(blend);
    EXPECT_EQ(state, device->CreateBlendState(blend));

    GLCallCounting counting;
    int& factors = GLCallCounting::Count<&GLFunctions::glBlendFuncSeparate>(GL());
    int& enables = GLCallCounting::Count<&GLFunctions::glEnable>(GL());
    device->SetBlendState(state, 0.0f);
    EXPECT_EQ(1, factors);
    EXPECT_EQ(1, enables);
    device->SetBlendState(state, 0.0f);
    EXPECT_EQ(1, factors);
    EXPECT_EQ(1, enables);

    // Other factors, blending still on: only the factors are sent.
    blend.dstBlend = blend.dstBlendAlpha = kBlendOne;
    device->SetBlendState(device->CreateBlendState(blend), 0.0f);
    EXPECT_EQ(2, factors);
    EXPECT_EQ(1, enables);
}

TEST_F(CallFilterTest, BufferBindsThatChangeNothingDoNotReachGL)
{
    GLuint names[2] = {};
    GL().glGenBuffers(2, names);
    GLCallCounting counting;
    int& binds = GLCallCounting::Count<&GLCallFilterState::realBindBuffer>(GetGLCallFilter());
    GL().glBindBuffer(GL_ARRAY_BUFFER, names[0]);
    GL().glBindBuffer(GL_ARRAY_BUFFER, names[0]);
    EXPECT_EQ(1, binds);
    // Each target keeps its own binding.
    GL().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, names[0]);
    EXPECT_EQ(2, binds);
    GL().glBindBuffer(GL_ARRAY_BUFFER, names[1]);
    EXPECT_EQ(3, binds);
    // Binding 0 always reaches GL.
    GL().glBindBuffer(GL_ARRAY_BUFFER, 0);
    GL().glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(5, binds);
    GL().glDeleteBuffers(2, names);
}

TEST_F(CallFilterTest, ANewBufferUnderADeletedBuffersNameIsReallyBound)
{
    // OpenGL ES makes a buffer for a name bound the first time; drivers
    // hand freed names out again. Here the name is reused on purpose.
    const GLuint name = 4000;
    GL().glBindBuffer(GL_ARRAY_BUFFER, name);
    EXPECT_EQ(name, BoundArrayBuffer());
    GL().glDeleteBuffers(1, &name);
    EXPECT_EQ(0u, BoundArrayBuffer());

    // The filter must not take the new buffer for the one it last bound.
    GL().glBindBuffer(GL_ARRAY_BUFFER, name);
    EXPECT_EQ(name, BoundArrayBuffer());
    GL().glDeleteBuffers(1, &name);
}

TEST_F(CallFilterTest, AnIndexedBindMovesTheGenericBindingTheFilterKnows)
{
    const struct
    {
        GLenum target;
        GLenum query;
    } cases[] = {{GL_UNIFORM_BUFFER, GL_UNIFORM_BUFFER_BINDING},
                 {GL_TRANSFORM_FEEDBACK_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER_BINDING}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        GLuint names[2] = {};
        GL().glGenBuffers(2, names);
        GL().glBindBuffer(c.target, names[0]);
        GL().glBindBufferBase(c.target, 0, names[1]);
        // The first buffer is no longer bound: binding it again must reach GL.
        GL().glBindBuffer(c.target, names[0]);
        GLint bound = -1;
        GL().glGetIntegerv(c.query, &bound);
        EXPECT_EQ(static_cast<GLint>(names[0]), bound);
        GL().glBindBufferBase(c.target, 0, 0);
        GL().glBindBuffer(c.target, 0);
        GL().glDeleteBuffers(2, names);
    }
}

TEST_F(CallFilterTest, InvalidatingTheStateLetsTheNextBindThrough)
{
    GLuint name = 0;
    GL().glGenBuffers(1, &name);
    GL().glBindBuffer(GL_ARRAY_BUFFER, name);
    GLCallCounting counting;
    int& binds = GLCallCounting::Count<&GLCallFilterState::realBindBuffer>(GetGLCallFilter());
    device->InvalidateState();
    GL().glBindBuffer(GL_ARRAY_BUFFER, name);
    EXPECT_EQ(1, binds);
    GL().glDeleteBuffers(1, &name);
}

TEST_F(CallFilterTest, UniformValuesTheProgramHoldsAreNotSentAgain)
{
    device->BeginFrame();
    CreateGpuProgramOutput output;
    GpuProgram* program = MakeProgram(kGLESColorProgram, output);
    ASSERT_NE(nullptr, program);
    GLCallCounting counting;
    int& uniforms = GLCallCounting::Count<&GLFunctions::glUniform4fv>(GL());
    const float red[4] = {1, 0, 0, 1};
    DrawColoredQuad(program, output, red);
    EXPECT_EQ(1, uniforms);
    DrawColoredQuad(program, output, red);
    EXPECT_EQ(1, uniforms);
    const float green[4] = {0, 1, 0, 1};
    DrawColoredQuad(program, output, green);
    EXPECT_EQ(2, uniforms);
    EXPECT_TRUE(PixelNear(ReadPixel(3, 3), {0, 255, 0, 255}));
    device->EndFrame();
}

TEST_F(CallFilterTest, RepeatedDrawsOfTheSameStreamsSetNoVertexInputsAgain)
{
    device->BeginFrame();
    CreateGpuProgramOutput output;
    GpuProgram* program = MakeProgram(kGLESColorProgram, output);
    ASSERT_NE(nullptr, program);
    const float white[4] = {1, 1, 1, 1};
    DrawColoredQuad(program, output, white);

    GLCallCounting counting;
    int& pointers = GLCallCounting::Count<&GLCallFilterState::realVertexAttribPointer>(GetGLCallFilter());
    int& enables = GLCallCounting::Count<&GLCallFilterState::realEnableVertexAttribArray>(GetGLCallFilter());
    int& programs = GLCallCounting::Count<&GLFunctions::glUseProgram>(GL());
    DrawColoredQuad(program, output, white);
    DrawColoredQuad(program, output, white);
    EXPECT_EQ(0, pointers);
    EXPECT_EQ(0, enables);
    EXPECT_EQ(0, programs);
    device->EndFrame();
}

// An invalidate does not turn attributes off in GL, so the filter cannot take
// them for off: a later draw whose mesh lacks the channel must really turn
// the attribute off, or the program reads the earlier mesh's array (from
// client memory once that buffer is deleted).
TEST_F(CallFilterTest, AnAttributeLeftOnAcrossAnInvalidateIsTurnedOffByADrawWithoutItsChannel)
{
    device->BeginFrame();
    CreateGpuProgramOutput output;
    GpuProgram* program = MakeProgram(kGLESVertexColorProgram, output);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    BindProgram(program, &output.GetParams(), nullptr);
    DrawRedVertexColorQuad(output.GetBindings());
    ASSERT_TRUE(PixelNear(ReadPixel(3, 3), {255, 0, 0, 255}));
    ASSERT_EQ(GL_TRUE, AttributeValue(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED));

    device->InvalidateState();
    BindProgram(program, &output.GetParams(), nullptr);
    // Positions only: the colour comes from the attribute's current value (0, 0, 0, 1).
    DrawFullScreenQuad(output.GetBindings());
    EXPECT_EQ(GL_FALSE, AttributeValue(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED));
    EXPECT_TRUE(PixelNear(ReadPixel(3, 3), {0, 0, 0, 255}));
    device->EndFrame();
}
}
