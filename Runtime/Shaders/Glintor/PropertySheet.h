#pragma once
#include <map>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// The values draws read by property name. This holds what the parameter
// lookup needs (floats, vectors, matrices, compute buffers); textures come
// with the texture bindings.
namespace Glintor
{
struct GlobalShaderState;

// Where a lookup found its value.
enum ParamSource
{
    kParamFromSheet = 0,
    kParamFromGlobal = 1,
    kParamFromBuiltin = 2,
    kParamNoName = 3,
    kParamNotFound = 4
};

class PropertySheet
{
public:
    std::map<int, float> m_Floats;
    std::map<int, Vector4f> m_Vectors;
    std::map<int, Matrix4x4f> m_Matrices;
    std::map<int, int> m_Buffers; // 0: no buffer

    void SetFloat(int name, float value) { m_Floats[name] = value; }
    void SetVector(int name, const Vector4f& value) { m_Vectors[name] = value; }
    void SetMatrix(int name, const Matrix4x4f& value) { m_Matrices[name] = value; }
    void SetBuffer(int name, int handle) { m_Buffers[name] = handle; }

    // The material's sheet (may be null), then the global sheet, with
    // built-in names read from the current device. Never null.
    static const float* ResolveFloatParam(const PropertySheet* sheet, const GlobalShaderState& globals, int name,
                                          int& source);
    static const Vector4f* ResolveVectorParam(const PropertySheet* sheet, const GlobalShaderState& globals, int name,
                                              int& source);
    static const Matrix4x4f* ResolveMatrixParam(const PropertySheet* sheet, const GlobalShaderState& globals, int name,
                                                int& source);
    static const int* ResolveBufferParam(const PropertySheet* sheet, const GlobalShaderState& globals, int name,
                                         int& source);
};

// Keywords and property values set for every draw.
struct GlobalShaderState
{
    KeywordMask m_Keywords;
    PropertySheet m_Sheet;
};

GlobalShaderState& GetGlobalShaderState();
}
