#pragma once
// What the OpenGL ES benchmarks share: a frame begun on the device with one
// program and its values, and the same frame begun by direct GL calls, so
// that both sides of a ratio start from the same state.
#include <cstdint>
#include <string>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

const float kBenchClearColor[4] = {0, 0, 0, 1};

// Clears, turns culling off and sets the program for both stages, with
// identity view and projection.
inline void BeginBenchDeviceFrame(GfxThreadableDevice& device, const DeviceRasterState* noCull, GpuProgram* program,
                                  CreateGpuProgramOutput& output, const uint8_t* values)
{
    device.BeginFrame();
    device.Clear(kGfxClearColor | kGfxClearDepth, kBenchClearColor, 1.0f, 0);
    device.SetRasterState(noCull);
    device.SetViewMatrix(Matrix4x4f());
    device.SetProjectionMatrix(Matrix4x4f());
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuParameterSet* params[kShaderTypeCount] = {};
    const uint8_t* stageValues[kShaderTypeCount] = {};
    programs[kShaderVertex] = programs[kShaderFragment] = program;
    params[kShaderVertex] = params[kShaderFragment] = &output.GetParams();
    stageValues[kShaderVertex] = stageValues[kShaderFragment] = values;
    device.SetShadersThreadable(programs, params, stageValues);
}

// Frame set-up as the device leaves it: the back buffer, no culling, the program and its colour.
inline void BeginBenchDirectFrame(int targetSize, GLuint program, GLint colorLocation, const float color[4])
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, targetSize, targetSize);
    glClearColor(kBenchClearColor[0], kBenchClearColor[1], kBenchClearColor[2], kBenchClearColor[3]);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(program);
    glUniform4fv(colorLocation, 1, color);
}

// 0 when the stage does not compile.
inline GLuint CompileBenchStage(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok ? shader : 0;
}

// 0 when the program does not link; attribute 0 is "_glesVertex".
inline GLuint LinkBenchProgram(const char* vertexSource, const char* fragmentSource)
{
    const GLuint vertex = CompileBenchStage(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = CompileBenchStage(GL_FRAGMENT_SHADER, fragmentSource);
    if (vertex == 0 || fragment == 0)
        return 0;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, 0, "_glesVertex");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked ? program : 0;
}
