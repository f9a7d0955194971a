// Internal calls of OrvixEngine.PhysicMaterial and of the colliders'
// material properties. A managed material whose native material is gone
// raises the null-reference exception.

#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Physics3D/Collider.h"
#include "Runtime/Physics3D/PhysicMaterial.h"
#include "Runtime/Scene/ScriptingHelpers.h"

namespace
{
PhysicMaterial* PhysicMaterialOrRaise(ScriptingObjectPtr self)
{
    return dynamic_cast<PhysicMaterial*>(ScriptingObjectToObjectOrRaise(self));
}

Collider* MaterialColliderOrRaise(ScriptingObjectPtr self)
{
    return dynamic_cast<Collider*>(ScriptingObjectToObjectOrRaise(self));
}

PPtr<PhysicMaterial> MaterialReference(ScriptingObjectPtr managed)
{
    return PPtr<PhysicMaterial>(dynamic_cast<PhysicMaterial*>(ScriptingObjectToObject(managed)));
}
}

void PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString text = name != nullptr ? ICallStringToCpp(name) : EngineString("");
    if (PhysicMaterial* material = PhysicMaterial::Create(text.c_str()))
        BindScriptingObject(self, material);
    ORVIX_ICALL_GUARD_END
}

#define MATERIAL_FLOAT(Name)                                                          \
    float PhysicMaterial_Get_Custom_Prop##Name(ScriptingObjectPtr self)               \
    {                                                                                 \
        PhysicMaterial* material = PhysicMaterialOrRaise(self);                             \
        return material != nullptr ? material->Get##Name() : 0.0f;                    \
    }                                                                                 \
    void PhysicMaterial_Set_Custom_Prop##Name(ScriptingObjectPtr self, float value)   \
    {                                                                                 \
        if (PhysicMaterial* material = PhysicMaterialOrRaise(self))                         \
            material->Set##Name(value);                                               \
    }
MATERIAL_FLOAT(DynamicFriction)
MATERIAL_FLOAT(StaticFriction)
MATERIAL_FLOAT(Bounciness)
MATERIAL_FLOAT(DynamicFriction2)
MATERIAL_FLOAT(StaticFriction2)
#undef MATERIAL_FLOAT

int PhysicMaterial_Get_Custom_PropFrictionCombine(ScriptingObjectPtr self)
{
    PhysicMaterial* material = PhysicMaterialOrRaise(self);
    return material != nullptr ? material->GetFrictionCombine() : 0;
}

void PhysicMaterial_Set_Custom_PropFrictionCombine(ScriptingObjectPtr self, int value)
{
    if (PhysicMaterial* material = PhysicMaterialOrRaise(self))
        material->SetFrictionCombine(value);
}

int PhysicMaterial_Get_Custom_PropBounceCombine(ScriptingObjectPtr self)
{
    PhysicMaterial* material = PhysicMaterialOrRaise(self);
    return material != nullptr ? material->GetBounceCombine() : 0;
}

void PhysicMaterial_Set_Custom_PropBounceCombine(ScriptingObjectPtr self, int value)
{
    if (PhysicMaterial* material = PhysicMaterialOrRaise(self))
        material->SetBounceCombine(value);
}

void PhysicMaterial_CUSTOM_INTERNAL_get_frictionDirection2(ScriptingObjectPtr self, Vector3f* value)
{
    if (PhysicMaterial* material = PhysicMaterialOrRaise(self))
        *value = material->GetFrictionDirection2();
}

void PhysicMaterial_CUSTOM_INTERNAL_set_frictionDirection2(ScriptingObjectPtr self, const Vector3f* value)
{
    if (PhysicMaterial* material = PhysicMaterialOrRaise(self))
        material->SetFrictionDirection2(*value);
}

// --- OrvixEngine.Collider's material --------------------------------------------------------

ScriptingObjectPtr Collider_Get_Custom_PropMaterial(ScriptingObjectPtr self)
{
    Collider* collider = MaterialColliderOrRaise(self);
    return collider != nullptr ? ObjectToScriptingObject(collider->GetMaterialInstance()) : nullptr;
}

void Collider_Set_Custom_PropMaterial(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    if (Collider* collider = MaterialColliderOrRaise(self))
        collider->SetMaterial(MaterialReference(value));
}

ScriptingObjectPtr Collider_Get_Custom_PropSharedMaterial(ScriptingObjectPtr self)
{
    Collider* collider = MaterialColliderOrRaise(self);
    return collider != nullptr ? ObjectToScriptingObject(collider->GetMaterialPPtr()) : nullptr;
}

void RegisterInternalCalls_OrvixEnginePhysicMaterial()
{
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.PhysicMaterial::Internal_CreateDynamicsMaterial",
         reinterpret_cast<const void*>(&PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial)},
        {"OrvixEngine.PhysicMaterial::get_dynamicFriction", reinterpret_cast<const void*>(&PhysicMaterial_Get_Custom_PropDynamicFriction)},
        {"OrvixEngine.PhysicMaterial::set_dynamicFriction", reinterpret_cast<const void*>(&PhysicMaterial_Set_Custom_PropDynamicFriction)},
        {"OrvixEngine.PhysicMaterial::get_staticFriction", reinterpret_cast<const void*>(&PhysicMaterial_Get_Custom_PropStaticFriction)},
        {"OrvixEngine.PhysicMaterial::set_staticFriction", reinterpret_cast<const void*>(&PhysicMaterial_Set_Custom_PropStaticFriction)},
        {"OrvixEngine.PhysicMaterial::get_bounciness", reinterpret_cast<const void*>(&PhysicMaterial_Get_Custom_PropBounciness)},
        {"OrvixEngine.PhysicMaterial::set_bounciness", reinterpret_cast<const void*>(&PhysicMaterial_Set_Custom_PropBounciness)},
        {"OrvixEngine.PhysicMaterial::get_dynamicFriction2", reinterpret_cast<const void*>(&PhysicMaterial_Get_Custom_PropDynamicFriction2)},
        {"OrvixEngine.PhysicMaterial::set_dynamicFriction2", reinterpret_cast<const void*>(&PhysicMaterial_Set_Custom_PropDynamicFriction2)},
        {"OrvixEngine.PhysicMaterial::get_staticFriction2", reinterpret_cast<const void*>(&PhysicMaterial_Get_Custom_PropStaticFriction2)},
        {"OrvixEngine.PhysicMaterial::set_staticFriction2", reinterpret_cast<const void*>(&PhysicMaterial_Set_Custom_PropStaticFriction2)},
        {"OrvixEngine.PhysicMaterial::get_frictionCombine", reinterpret_cast<const void*>(&PhysicMaterial_Get_Custom_PropFrictionCombine)},
        {"OrvixEngine.PhysicMaterial::set_frictionCombine", reinterpret_cast<const void*>(&PhysicMaterial_Set_Custom_PropFrictionCombine)},
        {"OrvixEngine.PhysicMaterial::get_bounceCombine", reinterpret_cast<const void*>(&PhysicMaterial_Get_Custom_PropBounceCombine)},
        {"OrvixEngine.PhysicMaterial::set_bounceCombine", reinterpret_cast<const void*>(&PhysicMaterial_Set_Custom_PropBounceCombine)},
        {"OrvixEngine.PhysicMaterial::INTERNAL_get_frictionDirection2",
         reinterpret_cast<const void*>(&PhysicMaterial_CUSTOM_INTERNAL_get_frictionDirection2)},
        {"OrvixEngine.PhysicMaterial::INTERNAL_set_frictionDirection2",
         reinterpret_cast<const void*>(&PhysicMaterial_CUSTOM_INTERNAL_set_frictionDirection2)},
        {"OrvixEngine.Collider::get_material", reinterpret_cast<const void*>(&Collider_Get_Custom_PropMaterial)},
        {"OrvixEngine.Collider::set_material", reinterpret_cast<const void*>(&Collider_Set_Custom_PropMaterial)},
        {"OrvixEngine.Collider::get_sharedMaterial", reinterpret_cast<const void*>(&Collider_Get_Custom_PropSharedMaterial)},
        {"OrvixEngine.Collider::set_sharedMaterial", reinterpret_cast<const void*>(&Collider_Set_Custom_PropMaterial)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
