#pragma once
#include "Runtime/Core/Utilities/Strings/EngineString.h"

struct FixedFunctionKey;

// GLSL text of a vertex and of a fragment program that behave like the
// fixed-function state a key describes. `glslVersion` is the device's feature
// level: 300 and above writes "#version 300 es" programs, below that the
// OpenGL ES 2.0 form. `transformInUniformBlock` keeps the matrices in the
// "_ffTransform" block. The generators touch no GL state and never fail:
// unknown combiner operations and sources become neutral expressions.
EngineString GenerateFFVertexProgram(const FixedFunctionKey& key, int glslVersion, bool transformInUniformBlock);
EngineString GenerateFFFragmentProgram(const FixedFunctionKey& key, int glslVersion);
