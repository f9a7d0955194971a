#pragma once
#include <cstdint>
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceGLES/IncludesGLES.h"

class GfxDeviceGLES;
class GlslGpuProgramGLES;
class GpuParameterSet;
class VertexDeclarationGLES;
struct BuiltinShaderParamValues;

// Per-draw work between GLSL programs and GL: a program's parameter values
// through a cache of what each uniform location last received, and the
// vertex attributes pointed at a declaration's buffers.

// The last value sent to each uniform location, 16 bytes a slot, all bytes
// 0xFF at first so that the first value sent always differs.
struct UniformCacheGLES
{
    uint8_t* slots;
    int count;
};

// Sized one past the highest location of a single-vector parameter and the
// two minimum counts (-1 for none).
void CreateUniformCache(UniformCacheGLES& cache, const GpuParameterSet& params, int minimumCount, int secondMinimumCount);
void DestroyUniformCache(UniformCacheGLES& cache);

// Sends the first `columns` words of the value unless the slot holds the same
// bits. Kind 0 sends floats, kinds 1 (int) and 2 (bool) integers truncated
// toward zero.
void SetUniformVector(UniformCacheGLES& cache, int kind, int location, const float* value, int columns);

// The global value parameters: from the value stream (advancing the cursor)
// or, without one, from the device's built-in values. Matrices are not cached.
void ApplyValueParams(UniformCacheGLES& cache, const GpuParameterSet& params, const BuiltinShaderParamValues& builtins,
                      const uint8_t** cursor);

// Uses the program and gives it the prepared values: global values, the
// uniform-block values, then the textures.
void ApplyProgram(GfxDeviceGLES& device, GlslGpuProgramGLES& program, const GpuParameterSet& params, const uint8_t* values);

// Points the GL vertex attributes at the streams for the declaration and
// the pass's channel assignment.
void SetupVertexInputs(GfxDeviceGLES& device, const VertexInputBindings& bindings, const VertexDeclarationGLES& declaration,
                       const VertexStreamSource* streams, int streamCount);
