#include "Runtime/Shaders/MaterialShader.h"

#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
Shader* ShaderOf(int shaderInstanceID)
{
    return shaderInstanceID != 0 ? PPtr<Shader>(shaderInstanceID).Dereference() : nullptr;
}
}

// A shader whose text did not build answers the error shader's runtime
// shader itself, so its materials draw magenta like the shader's own passes.
const Glintor::RuntimeShader* ResolveMaterialRuntimeShader(int shaderInstanceID)
{
    Shader* shader = ShaderOf(shaderInstanceID);
    if (shader == nullptr)
        return nullptr;
    shader->EnsureParsed();
    return shader->GetRuntimeShader();
}

const char* GetMaterialShaderName(int shaderInstanceID)
{
    Shader* shader = ShaderOf(shaderInstanceID);
    return shader != nullptr ? shader->GetName() : "";
}

int FindMaterialShaderByName(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->LookupShaderByName(name) : nullptr;
    if (shader == nullptr)
        shader = GetErrorShader();
    return shader != nullptr ? shader->GetInstanceID() : 0;
}
