#pragma once
#include <string>

// Metal programs for a shader's "!!GLES3" programs, made at build time with
// glslangValidator (GLSL to SPIR-V) and spirv-cross (SPIR-V to the Metal
// shading language, and the reflection the parameter layout comes from).

// One stage of one "!!GLES3" program in the Metal language: `program` is the
// whole program text ("metal_vs" or "metal_fs", a line end, the source) and
// `directives` the sub-program directives that lay out its parameters
// (vertex channel bindings, the constant buffer and its values, textures).
struct MetalStageProgram
{
    std::string program;
    std::string directives;
};

// Translates the text of a "!!GLES3" program (after the prefix) for one
// stage. False with `problem` set when a tool fails or the program uses
// something a Metal program of ours cannot carry.
bool TranslateGLES3Program(const std::string& glsl, bool vertex, MetalStageProgram& out, std::string& problem);

// The shader text with, after every SubShader that holds "!!GLES3"
// programs, a copy of it whose program blocks hold the Metal programs
// instead. A device takes the first SubShader it supports, so the OpenGL ES
// device keeps the original and the Metal device, which finds no program of
// its own there, takes the copy. The text is returned unchanged when it has
// no "!!GLES3" program.
bool AddMetalPrograms(const std::string& shaderText, std::string& out, std::string& problem);
