#include "Runtime/Shaders/MaterialShader.h"

// The shader assets are not registered yet: no ID resolves, so every
// material draws with the error shader.
const Glintor::RuntimeShader* ResolveMaterialRuntimeShader(int /*shaderInstanceID*/)
{
    return nullptr;
}

const char* GetMaterialShaderName(int /*shaderInstanceID*/)
{
    return "";
}

int FindMaterialShaderByName(const char* /*name*/)
{
    return 0;
}
