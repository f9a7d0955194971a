// Internal calls of OrvixEngine.Renderer and OrvixEngine.MeshRenderer: the
// enabled flag, the materials and the sorting order. A managed renderer
// whose native renderer is gone raises the null-reference exception.

#include <algorithm>
#include <vector>

#include "Runtime/Meshes/Renderer.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/ScriptingHelpers.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// A new array of every slot's material: the renderer's own instances, or the
// materials as stored.
ScriptingArrayPtr MaterialSlotsToScriptingArray(ScriptingObjectPtr self, bool instantiate)
{
    Renderer* renderer = NativeOrRaise<Renderer>(self);
    if (renderer == nullptr)
        return nullptr;
    std::vector<ScriptingObjectPtr> materials;
    for (int i = 0; i < renderer->GetMaterialCount(); ++i)
    {
        Orvix::Material* material =
            instantiate ? renderer->GetAndInstantiateMaterial(i) : renderer->GetMaterial(i).Dereference();
        materials.push_back(ObjectToScriptingObject(material));
    }
    return CreateScriptingArray(materials.data(), materials.size(), GetScriptingClassOfClassID(ClassID_Material));
}

// set_materials and set_sharedMaterials: the slots become the array's materials.
void SetMaterialsFromArray(ScriptingObjectPtr self, ScriptingArrayPtr array)
{
    Renderer* renderer = NativeOrRaise<Renderer>(self);
    if (renderer == nullptr)
        return;
    if (array == nullptr)
    {
        RaiseNullException("material array is null");
        return;
    }
    const size_t count = GetScriptingArrayLength(array);
    renderer->SetMaterialCount(static_cast<int>(count));
    for (size_t i = 0; i < count; ++i)
        renderer->SetMaterial(PPtr<Orvix::Material>(ScriptingObjectToInstanceID(ScriptingArrayGetObject(array, i))), static_cast<int>(i));
}
}

ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropEnabled, bool, native->GetEnabled())
ORVIX_BINDING_SET(Renderer, Renderer_Set_Custom_PropEnabled, bool, native->SetEnabled(value))

ScriptingObjectPtr Renderer_Get_Custom_PropMaterial(ScriptingObjectPtr self)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Renderer* renderer = NativeOrRaise<Renderer>(self))
        return ObjectToScriptingObject(renderer->GetAndInstantiateMaterial(0));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

// material and sharedMaterial set slot 0 alike; no copy is made.
void Renderer_Set_Custom_PropMaterial(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    ORVIX_ICALL_GUARD_BEGIN
    Renderer* renderer = NativeOrRaise<Renderer>(self);
    if (renderer == nullptr)
        return;
    renderer->SetMaterialCount(std::max(renderer->GetMaterialCount(), 1));
    const int instanceID = value != nullptr ? GetInstanceIDFromScriptingObject(value) : 0;
    renderer->SetMaterial(PPtr<Orvix::Material>(instanceID), 0);
    ORVIX_ICALL_GUARD_END
}

ScriptingObjectPtr Renderer_Get_Custom_PropSharedMaterial(ScriptingObjectPtr self)
{
    ORVIX_ICALL_GUARD_BEGIN
    Renderer* renderer = NativeOrRaise<Renderer>(self);
    if (renderer == nullptr || renderer->GetMaterialCount() == 0)
        return nullptr;
    return ObjectToScriptingObject(renderer->GetMaterial(0).Dereference());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingArrayPtr Renderer_Get_Custom_PropMaterials(ScriptingObjectPtr self)
{
    ORVIX_ICALL_GUARD_BEGIN
    return MaterialSlotsToScriptingArray(self, true);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingArrayPtr Renderer_Get_Custom_PropSharedMaterials(ScriptingObjectPtr self)
{
    ORVIX_ICALL_GUARD_BEGIN
    return MaterialSlotsToScriptingArray(self, false);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void Renderer_Set_Custom_PropMaterials(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    ORVIX_ICALL_GUARD_BEGIN
    SetMaterialsFromArray(self, value);
    ORVIX_ICALL_GUARD_END
}

ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropSortingOrder, int, native->GetSortingOrder())

// The low 16 bits, sign-extended.
ORVIX_BINDING_SET(Renderer, Renderer_Set_Custom_PropSortingOrder, int,
                  native->SetSortingOrder(static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF))))

void RegisterInternalCalls_OrvixEngineRenderer()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Renderer::get_enabled", &Renderer_Get_Custom_PropEnabled),
        BindInternalCall("OrvixEngine.Renderer::set_enabled", &Renderer_Set_Custom_PropEnabled),
        BindInternalCall("OrvixEngine.Renderer::get_material", &Renderer_Get_Custom_PropMaterial),
        BindInternalCall("OrvixEngine.Renderer::set_material", &Renderer_Set_Custom_PropMaterial),
        BindInternalCall("OrvixEngine.Renderer::get_sharedMaterial", &Renderer_Get_Custom_PropSharedMaterial),
        BindInternalCall("OrvixEngine.Renderer::set_sharedMaterial", &Renderer_Set_Custom_PropMaterial),
        BindInternalCall("OrvixEngine.Renderer::get_materials", &Renderer_Get_Custom_PropMaterials),
        BindInternalCall("OrvixEngine.Renderer::set_materials", &Renderer_Set_Custom_PropMaterials),
        BindInternalCall("OrvixEngine.Renderer::get_sharedMaterials", &Renderer_Get_Custom_PropSharedMaterials),
        BindInternalCall("OrvixEngine.Renderer::set_sharedMaterials", &Renderer_Set_Custom_PropMaterials),
        BindInternalCall("OrvixEngine.Renderer::get_sortingOrder", &Renderer_Get_Custom_PropSortingOrder),
        BindInternalCall("OrvixEngine.Renderer::set_sortingOrder", &Renderer_Set_Custom_PropSortingOrder),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
