#pragma once

// How materials reach their shader asset: the one place that turns a
// shader's instance ID into what a material needs of it.
namespace Glintor
{
class RuntimeShader;
}

// The runtime shader of the shader asset; null when the ID names no
// loaded shader or its text did not build.
const Glintor::RuntimeShader* ResolveMaterialRuntimeShader(int shaderInstanceID);
// The shader asset's name; "" when there is none.
const char* GetMaterialShaderName(int shaderInstanceID);
// The instance ID of the shader found by name; 0 when none.
int FindMaterialShaderByName(const char* name);
