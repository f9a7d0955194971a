#pragma once
#include <cstddef>

// Turns a parsed shader into its runtime shader: passes, programs and
// their variants, UsePass references and the fallback, then the filter of
// what the device cannot run.
namespace Glintor
{
class RuntimeShader;
struct ParserShader;
struct ShaderErrors;

// How a construction finds the other shaders it names (UsePass, Fallback).
// The shader assets answer with their runtime shader, parsing it first
// when needed and keeping the current shader name.
class ShaderNameResolver
{
public:
    virtual ~ShaderNameResolver() {}
    // Once per construction, before any lookup: a list that records what the
    // lookups resolve starts again empty.
    virtual void BeginConstruction() {}
    // `found` tells whether a shader of that name is known; a known shader
    // may still have no runtime shader (one being parsed itself, say).
    virtual const RuntimeShader* FindRuntimeShader(const char* name, bool& found) = 0;
    // The shader asset being built, for messages about its variants: its
    // instance ID (0 when the text belongs to none) and object name.
    virtual int GetAssetInstanceID() { return 0; }
    virtual const char* GetAssetName() { return ""; }
};

// Parses and builds. Null when the parse failed, when errors were found or
// when no subshader can run; `parsedOut` gets the parsed shader (or null),
// which the caller destroys. `resolver` may be null (nothing is found).
RuntimeShader* BuildShaderFromText(const char* text, size_t length, int rendererType, ShaderNameResolver* resolver,
                                   ParserShader*& parsedOut, ShaderErrors& errors);
RuntimeShader* CreateRuntimeShader(const ParserShader& parsed, int rendererType, ShaderNameResolver* resolver,
                                   ShaderErrors& errors);
}
