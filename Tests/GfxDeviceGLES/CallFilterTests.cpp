#include <gtest/gtest.h>
#include <cstring>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Tests/GfxDeviceGLES/GLCallCounting.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace call_filter_tests
{
class CallFilterTest : public GLESDeviceTest
{
protected:
    GLuint BoundArrayBuffer()
    {
        GLint bound = -1;
        GL().glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        return static_cast<GLuint>(bound);
    }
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
}
