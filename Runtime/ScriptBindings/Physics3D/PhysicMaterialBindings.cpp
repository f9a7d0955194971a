// Internal calls of OrvixEngine.PhysicMaterial and of the colliders'
// material properties. A managed material whose native material is gone
// raises the null-reference exception.

#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Physics3D/Colliders/Collider.h"
#include "Runtime/Physics3D/Materials/PhysicMaterial.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
PPtr<PhysicMaterial> MaterialReference(ScriptingObjectPtr managed)
{
    return PPtr<PhysicMaterial>(ObjectCast<PhysicMaterial>(ScriptingObjectToObject(managed)));
}
}

void PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial(ScriptingRef<PhysicMaterial> self, ScriptingStringPtr name)
{
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString text = name != nullptr ? ICallStringToCpp(name) : EngineString("");
    if (PhysicMaterial* material = PhysicMaterial::Create(text.c_str()))
        BindScriptingObject(self, material);
    ORVIX_ICALL_GUARD_END
}

ORVIX_BINDING_GET(PhysicMaterial, PhysicMaterial_Get_Custom_PropDynamicFriction, float, native->GetDynamicFriction())
ORVIX_BINDING_SET(PhysicMaterial, PhysicMaterial_Set_Custom_PropDynamicFriction, float,
                  native->SetDynamicFriction(value))
ORVIX_BINDING_GET(PhysicMaterial, PhysicMaterial_Get_Custom_PropStaticFriction, float, native->GetStaticFriction())
ORVIX_BINDING_SET(PhysicMaterial, PhysicMaterial_Set_Custom_PropStaticFriction, float, native->SetStaticFriction(value))
ORVIX_BINDING_GET(PhysicMaterial, PhysicMaterial_Get_Custom_PropBounciness, float, native->GetBounciness())
ORVIX_BINDING_SET(PhysicMaterial, PhysicMaterial_Set_Custom_PropBounciness, float, native->SetBounciness(value))
ORVIX_BINDING_GET(PhysicMaterial, PhysicMaterial_Get_Custom_PropDynamicFriction2, float, native->GetDynamicFriction2())
ORVIX_BINDING_SET(PhysicMaterial, PhysicMaterial_Set_Custom_PropDynamicFriction2, float,
                  native->SetDynamicFriction2(value))
ORVIX_BINDING_GET(PhysicMaterial, PhysicMaterial_Get_Custom_PropStaticFriction2, float, native->GetStaticFriction2())
ORVIX_BINDING_SET(PhysicMaterial, PhysicMaterial_Set_Custom_PropStaticFriction2, float,
                  native->SetStaticFriction2(value))
ORVIX_BINDING_GET(PhysicMaterial, PhysicMaterial_Get_Custom_PropFrictionCombine, ScriptingEnum<ManagedEnum::PhysicMaterialCombine>, native->GetFrictionCombine())
ORVIX_BINDING_SET(PhysicMaterial, PhysicMaterial_Set_Custom_PropFrictionCombine, ScriptingEnum<ManagedEnum::PhysicMaterialCombine>, native->SetFrictionCombine(value))
ORVIX_BINDING_GET(PhysicMaterial, PhysicMaterial_Get_Custom_PropBounceCombine, ScriptingEnum<ManagedEnum::PhysicMaterialCombine>, native->GetBounceCombine())
ORVIX_BINDING_SET(PhysicMaterial, PhysicMaterial_Set_Custom_PropBounceCombine, ScriptingEnum<ManagedEnum::PhysicMaterialCombine>, native->SetBounceCombine(value))
ORVIX_BINDING_GET_REF(PhysicMaterial, PhysicMaterial_CUSTOM_INTERNAL_get_frictionDirection2, Vector3f,
                  native->GetFrictionDirection2())
ORVIX_BINDING_SET_REF(PhysicMaterial, PhysicMaterial_CUSTOM_INTERNAL_set_frictionDirection2, Vector3f,
                  native->SetFrictionDirection2(*value))

// --- OrvixEngine.Collider's material --------------------------------------------------------

ORVIX_BINDING_GET(Collider, Collider_Get_Custom_PropMaterial, ScriptingRef<PhysicMaterial>,
                  ObjectToScriptingObject(native->GetMaterialInstance()))
ORVIX_BINDING_SET(Collider, Collider_Set_Custom_PropMaterial, ScriptingRef<PhysicMaterial>,
                  native->SetMaterial(MaterialReference(value)))
ORVIX_BINDING_GET(Collider, Collider_Get_Custom_PropSharedMaterial, ScriptingRef<PhysicMaterial>,
                  ObjectToScriptingObject(native->GetMaterialPPtr()))

void RegisterInternalCalls_OrvixEnginePhysicMaterial()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.PhysicMaterial::Internal_CreateDynamicsMaterial",
                         &PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial),
        BindInternalCall("OrvixEngine.PhysicMaterial::get_dynamicFriction",
                         &PhysicMaterial_Get_Custom_PropDynamicFriction),
        BindInternalCall("OrvixEngine.PhysicMaterial::set_dynamicFriction",
                         &PhysicMaterial_Set_Custom_PropDynamicFriction),
        BindInternalCall("OrvixEngine.PhysicMaterial::get_staticFriction",
                         &PhysicMaterial_Get_Custom_PropStaticFriction),
        BindInternalCall("OrvixEngine.PhysicMaterial::set_staticFriction",
                         &PhysicMaterial_Set_Custom_PropStaticFriction),
        BindInternalCall("OrvixEngine.PhysicMaterial::get_bounciness", &PhysicMaterial_Get_Custom_PropBounciness),
        BindInternalCall("OrvixEngine.PhysicMaterial::set_bounciness", &PhysicMaterial_Set_Custom_PropBounciness),
        BindInternalCall("OrvixEngine.PhysicMaterial::get_dynamicFriction2",
                         &PhysicMaterial_Get_Custom_PropDynamicFriction2),
        BindInternalCall("OrvixEngine.PhysicMaterial::set_dynamicFriction2",
                         &PhysicMaterial_Set_Custom_PropDynamicFriction2),
        BindInternalCall("OrvixEngine.PhysicMaterial::get_staticFriction2",
                         &PhysicMaterial_Get_Custom_PropStaticFriction2),
        BindInternalCall("OrvixEngine.PhysicMaterial::set_staticFriction2",
                         &PhysicMaterial_Set_Custom_PropStaticFriction2),
        BindInternalCall("OrvixEngine.PhysicMaterial::get_frictionCombine",
                         &PhysicMaterial_Get_Custom_PropFrictionCombine),
        BindInternalCall("OrvixEngine.PhysicMaterial::set_frictionCombine",
                         &PhysicMaterial_Set_Custom_PropFrictionCombine),
        BindInternalCall("OrvixEngine.PhysicMaterial::get_bounceCombine", &PhysicMaterial_Get_Custom_PropBounceCombine),
        BindInternalCall("OrvixEngine.PhysicMaterial::set_bounceCombine", &PhysicMaterial_Set_Custom_PropBounceCombine),
        BindInternalCall("OrvixEngine.PhysicMaterial::INTERNAL_get_frictionDirection2",
                         &PhysicMaterial_CUSTOM_INTERNAL_get_frictionDirection2),
        BindInternalCall("OrvixEngine.PhysicMaterial::INTERNAL_set_frictionDirection2",
                         &PhysicMaterial_CUSTOM_INTERNAL_set_frictionDirection2),
        BindInternalCall("OrvixEngine.Collider::get_material", &Collider_Get_Custom_PropMaterial),
        BindInternalCall("OrvixEngine.Collider::set_material", &Collider_Set_Custom_PropMaterial),
        BindInternalCall("OrvixEngine.Collider::get_sharedMaterial", &Collider_Get_Custom_PropSharedMaterial),
        BindInternalCall("OrvixEngine.Collider::set_sharedMaterial", &Collider_Set_Custom_PropMaterial),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
