#pragma once
#include <cstddef>
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GLSLParamsGLES.h"
#include "Runtime/GfxDeviceGLES/IncludesGLES.h"

struct GLStateMirror;

// Drawing without a GLSL program on OpenGL ES: the fixed-function state
// becomes a key, each distinct key gets one generated, compiled and linked
// program, cached for the life of the device.

// One linked program of a key, with the parameter description the draw
// reads its built-in values and matrices from.
struct FFProgramGLES
{
    GLuint program;
    GLuint vertexShader;
    GLuint fragmentShader;
    GpuParameterSet params;
    UniformCacheGLES uniformCache;
};

// The fixed-function inputs that are not in the state mirror.
struct FixedFunctionInputsGLES
{
    int stageCount;        // texture-combiner stages of the current pass
    int fogMode;           // the device's fog mode, -1 unknown
    int alphaTest;         // the current blend record's compare function
    bool hasAlphaTestQCOM; // the test then runs in GL, not in the program
};

// The key of the current state. Reports "Unsupported color material mode"
// for a colour-material mode other than 0, 1 or 2 while lighting is on.
FixedFunctionKey BuildFixedFunctionKeyGLES(const GLStateMirror& state, const FixedFunctionInputsGLES& inputs);

// The generated shaders and programs by key. The device owns one, so a new
// device never meets the names of an old context.
class FixedFunctionCacheGLES
{
public:
    FixedFunctionCacheGLES();
    // Forgets what is left without GL calls; the device clears it first.
    ~FixedFunctionCacheGLES();

    // The program of a key, made on first use; null when its shaders failed
    // to compile or link (the failure is cached and not retried).
    FFProgramGLES* Find(const FixedFunctionKey& key);

    // Empties the cache. At device destruction the GL objects are deleted;
    // after a lost context they are only forgotten, since a new context may
    // already have handed out the same names.
    void Clear(bool deleteGLObjects);

    // Vertex shaders, fragment shaders, programs (a failed key counts).
    size_t GetVertexShaderCount() const;
    size_t GetFragmentShaderCount() const;
    size_t GetProgramCount() const;

private:
    FixedFunctionCacheGLES(const FixedFunctionCacheGLES&) = delete;
    FixedFunctionCacheGLES& operator=(const FixedFunctionCacheGLES&) = delete;

    struct Tables;
    Tables* m_Tables; // owned
};
