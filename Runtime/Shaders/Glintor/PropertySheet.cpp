#include "Runtime/Shaders/Glintor/PropertySheet.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ShaderPropertyName.h"

namespace Glintor
{
namespace
{
const float kZeroFloat = 0.0f;
const Vector4f kZeroVector(0.0f, 0.0f, 0.0f, 0.0f);
const Matrix4x4f kIdentityMatrix;
const int kNoBuffer = 0;

// Built-in names read the device's block; without a device (or with an
// index outside the block) the default stands in.
const Vector4f* BuiltinVector(int name)
{
    const int index = FastPropertyName::GetBuiltinIndex(name);
    if (FastPropertyName::GetBuiltinKind(name) != FastPropertyName::kBuiltinKindVector || !IsGfxDevicePresent() ||
        index >= kBuiltinVectorCount)
        return nullptr;
    return &GetGfxDevice().GetBuiltinParamValues().vectors[index];
}

const Matrix4x4f* BuiltinMatrix(int name)
{
    const int index = FastPropertyName::GetBuiltinIndex(name);
    if (FastPropertyName::GetBuiltinKind(name) != FastPropertyName::kBuiltinKindMatrix || !IsGfxDevicePresent() ||
        index >= kBuiltinMatrixCount)
        return nullptr;
    return &GetGfxDevice().GetBuiltinParamValues().matrices[index];
}

// The sheet, then the global sheet; source 4 and null when neither has it.
template<class Map>
const typename Map::mapped_type* FindInSheets(const PropertySheet* sheet, const Map PropertySheet::*member,
                                              const GlobalShaderState& globals, int name, int& source)
{
    if (sheet != nullptr)
    {
        typename Map::const_iterator it = (sheet->*member).find(name);
        if (it != (sheet->*member).end())
        {
            source = kParamFromSheet;
            return &it->second;
        }
    }
    typename Map::const_iterator it = (globals.m_Sheet.*member).find(name);
    if (it != (globals.m_Sheet.*member).end())
    {
        source = kParamFromGlobal;
        return &it->second;
    }
    source = kParamNotFound;
    return nullptr;
}
}

const float* PropertySheet::ResolveFloatParam(const PropertySheet* sheet, const GlobalShaderState& globals, int name,
                                              int& source)
{
    if (name == -1)
    {
        source = kParamNoName;
        return &kZeroFloat;
    }
    if (FastPropertyName::IsBuiltin(name))
    {
        source = kParamFromBuiltin;
        const Vector4f* v = BuiltinVector(name);
        return v != nullptr ? &v->x : &kZeroFloat;
    }
    const float* found = FindInSheets(sheet, &PropertySheet::m_Floats, globals, name, source);
    return found != nullptr ? found : &kZeroFloat;
}

const Vector4f* PropertySheet::ResolveVectorParam(const PropertySheet* sheet, const GlobalShaderState& globals,
                                                  int name, int& source)
{
    if (name == -1)
    {
        source = kParamNoName;
        return &kZeroVector;
    }
    if (FastPropertyName::IsBuiltin(name))
    {
        source = kParamFromBuiltin;
        const Vector4f* v = BuiltinVector(name);
        return v != nullptr ? v : &kZeroVector;
    }
    const Vector4f* found = FindInSheets(sheet, &PropertySheet::m_Vectors, globals, name, source);
    return found != nullptr ? found : &kZeroVector;
}

const Matrix4x4f* PropertySheet::ResolveMatrixParam(const PropertySheet* sheet, const GlobalShaderState& globals,
                                                    int name, int& source)
{
    if (name == -1)
    {
        source = kParamNoName;
        return &kIdentityMatrix;
    }
    if (FastPropertyName::IsBuiltin(name))
    {
        source = kParamFromBuiltin;
        const Matrix4x4f* m = BuiltinMatrix(name);
        return m != nullptr ? m : &kIdentityMatrix;
    }
    const Matrix4x4f* found = FindInSheets(sheet, &PropertySheet::m_Matrices, globals, name, source);
    return found != nullptr ? found : &kIdentityMatrix;
}

const int* PropertySheet::ResolveBufferParam(const PropertySheet* sheet, const GlobalShaderState& globals, int name,
                                             int& source)
{
    if (name == -1)
    {
        source = kParamNoName;
        return &kNoBuffer;
    }
    // An entry without a buffer does not hide the global one.
    if (sheet != nullptr)
    {
        std::map<int, int>::const_iterator it = sheet->m_Buffers.find(name);
        if (it != sheet->m_Buffers.end() && it->second != 0)
        {
            source = kParamFromSheet;
            return &it->second;
        }
    }
    std::map<int, int>::const_iterator it = globals.m_Sheet.m_Buffers.find(name);
    if (it != globals.m_Sheet.m_Buffers.end() && it->second != 0)
    {
        source = kParamFromGlobal;
        return &it->second;
    }
    source = kParamNotFound;
    return &kNoBuffer;
}

GlobalShaderState& GetGlobalShaderState()
{
    static GlobalShaderState state;
    return state;
}
}
