#include "Runtime/SceneRendering/RenderLoops/HiddenMaterials.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

Orvix::Material* GetHiddenMaterialForShader(const char* shaderName, int& cachedMaterialID)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->LookupShaderByName(shaderName) : nullptr;
    Orvix::Material* existing = ObjectCast<Orvix::Material>(Object::IDToPointer(cachedMaterialID));
    // A material whose shader was unloaded (or replaced under the same name)
    // could only draw with the error shader: it makes way for a new one.
    if (existing != nullptr && Object::IDToPointer(existing->GetShaderInstanceID()) != nullptr &&
        (shader == nullptr || existing->GetShaderInstanceID() == shader->GetInstanceID()))
        return existing;
    if (existing != nullptr)
        DestroySingleObject(existing);
    cachedMaterialID = 0;
    if (shader == nullptr)
        return nullptr;
    Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 61);
    cachedMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}
