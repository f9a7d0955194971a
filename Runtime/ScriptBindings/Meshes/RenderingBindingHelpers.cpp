/*
 * Gives the rendering bindings their common steps for handing native objects and data to scripts:
 * making a mesh, copying integers into a managed array, and finishing or discarding a texture. The
 * mesh and texture paths both end in OnCreatedOrLoaded once the object is set up; a failure
 * returns before that hook.
 */
#include "Runtime/ScriptBindings/Meshes/RenderingBindingHelpers.h"

#include <cstring>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

Mesh* CreateMeshFromCode(AwakeFromLoadMode mode, MemLabelIdentifier label)
{
    Mesh* mesh = NewObjectWithLabel<Mesh>(label);
    if (mesh == nullptr || Object::AssignNewInstanceID(mesh) == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->OnCreatedOrLoaded(mode);
    return mesh;
}

ScriptingArrayPtr IntVectorToScriptingArray(const std::vector<uint32_t>& values, ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, sizeof(uint32_t), values.size());
    // An empty vector's data() may be null and an empty array has no element 0, so the copy is
    // skipped.
    if (array != nullptr && !values.empty())
        std::memcpy(GetScriptingArrayElementPtr(array, 0, sizeof(uint32_t)), values.data(), values.size() * sizeof(uint32_t));
    return array;
}

void FinishTextureFromScript(ScriptingObjectPtr mono, Object* texture, bool initialised)
{
    if (!initialised)
    {
        DestroyObjectWithChecks(texture);
        RaiseOrvixException("Failed to create texture because of invalid parameters.");
        return;
    }
    BindScriptingObject(mono, texture);
    texture->OnCreatedOrLoaded(kAwakeInstantiated);
}
