/*
 * Finds or creates a material for a named shader and keeps its instance ID in the caller's
 * variable for reuse.
 */
#include "Runtime/SceneRendering/HiddenMaterials.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

Orvix::Material* GetHiddenMaterialForShader(const char* shaderName, int& cachedMaterialID)
{
    // If the ID no longer leads to a material, a new one is made.
    if (Orvix::Material* existing = ObjectCast<Orvix::Material>(Object::IDToPointer(cachedMaterialID)))
        return existing;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->LookupShaderByName(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 61);
    // A failed creation stores 0.
    cachedMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}
