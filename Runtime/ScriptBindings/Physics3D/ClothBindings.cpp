// Internal calls of OrvixEngine.Cloth.
#include <vector>

#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Physics3D/Cloth/Cloth.h"
#include "Runtime/Physics3D/Colliders/PrimitiveColliders.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// OrvixEngine.ClothSphereColliderPair: two references.
struct ManagedSpherePair
{
    ScriptingObjectPtr first;
    ScriptingObjectPtr second;
};
static_assert(sizeof(ManagedSpherePair) == 16, "ClothSphereColliderPair as the engine assembly lays it out on a 64-bit host");
static_assert(sizeof(ClothConstrainCoefficients) == 8, "ClothSkinningCoefficient is two floats");

ScriptingArrayPtr Vector3Array(const std::vector<Vector3f>& values)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    ScriptingArrayPtr array = ScriptingArrayNew(manager->GetCommonClasses().vector3, sizeof(Vector3f), values.size());
    for (size_t i = 0; array != nullptr && i < values.size(); ++i)
        *static_cast<Vector3f*>(GetScriptingArrayElementPtr(array, i, sizeof(Vector3f))) = values[i];
    return array;
}

template<class T>
PPtr<T> NativeReference(ScriptingObjectPtr managed)
{
    return PPtr<T>(managed != nullptr ? ObjectCast<T>(ScriptingObjectToObject(managed)) : nullptr);
}

ScriptingObjectPtr ManagedOf(Object* object) { return object != nullptr ? ObjectToScriptingObject(object) : nullptr; }
}

ORVIX_BINDING_GET(Cloth, Cloth_Get_Custom_PropSleepThreshold, float, native->GetSleepThreshold())
ORVIX_BINDING_SET(Cloth, Cloth_Set_Custom_PropSleepThreshold, float, native->SetSleepThreshold(value))
ORVIX_BINDING_GET(Cloth, Cloth_Get_Custom_PropBendingStiffness, float, native->GetBendingStiffness())
ORVIX_BINDING_SET(Cloth, Cloth_Set_Custom_PropBendingStiffness, float, native->SetBendingStiffness(value))
ORVIX_BINDING_GET(Cloth, Cloth_Get_Custom_PropStretchingStiffness, float, native->GetStretchingStiffness())
ORVIX_BINDING_SET(Cloth, Cloth_Set_Custom_PropStretchingStiffness, float, native->SetStretchingStiffness(value))
ORVIX_BINDING_GET(Cloth, Cloth_Get_Custom_PropDamping, float, native->GetDamping())
ORVIX_BINDING_SET(Cloth, Cloth_Set_Custom_PropDamping, float, native->SetDamping(value))
ORVIX_BINDING_GET_REF(Cloth, Cloth_CUSTOM_INTERNAL_get_externalAcceleration, Vector3f, native->GetExternalAcceleration())
ORVIX_BINDING_SET_REF(Cloth, Cloth_CUSTOM_INTERNAL_set_externalAcceleration, Vector3f, native->SetExternalAcceleration(*value))
ORVIX_BINDING_GET_REF(Cloth, Cloth_CUSTOM_INTERNAL_get_randomAcceleration, Vector3f, native->GetRandomAcceleration())
ORVIX_BINDING_SET_REF(Cloth, Cloth_CUSTOM_INTERNAL_set_randomAcceleration, Vector3f, native->SetRandomAcceleration(*value))
ORVIX_BINDING_GET(Cloth, Cloth_Get_Custom_PropUseGravity, bool, native->GetUseGravity())
ORVIX_BINDING_SET(Cloth, Cloth_Set_Custom_PropUseGravity, bool, native->SetUseGravity(value))
ORVIX_BINDING_GET(Cloth, Cloth_Get_Custom_PropSelfCollision, bool, (static_cast<void>(native), false))
ORVIX_BINDING_SET(Cloth, Cloth_Set_Custom_PropSelfCollision, bool, (static_cast<void>(native), static_cast<void>(value)))
ORVIX_BINDING_GET(Cloth, Cloth_Get_Custom_PropEnabled, bool, native->GetEnabled())
ORVIX_BINDING_SET(Cloth, Cloth_Set_Custom_PropEnabled, bool, native->SetEnabled(value))
ORVIX_BINDING_GET(Cloth, Cloth_Get_Custom_PropFriction, float, native->GetFriction())
ORVIX_BINDING_SET(Cloth, Cloth_Set_Custom_PropFriction, float, native->SetFriction(value))
ORVIX_BINDING_GET(Cloth, Cloth_Get_Custom_PropCollisionMassScale, float, native->GetCollisionMassScale())
ORVIX_BINDING_SET(Cloth, Cloth_Set_Custom_PropCollisionMassScale, float, native->SetCollisionMassScale(value))
ORVIX_BINDING_GET(Cloth, Cloth_Get_Custom_PropUseContinuousCollision, float, native->GetUseContinuousCollision() ? 1.0f : 0.0f)
ORVIX_BINDING_SET(Cloth, Cloth_Set_Custom_PropUseContinuousCollision, float, native->SetUseContinuousCollision(value != 0.0f))
ORVIX_BINDING_GET(Cloth, Cloth_Get_Custom_PropUseVirtualParticles, float, native->GetUseVirtualParticles() ? 1.0f : 0.0f)
ORVIX_BINDING_SET(Cloth, Cloth_Set_Custom_PropUseVirtualParticles, float, native->SetUseVirtualParticles(value != 0.0f))
ORVIX_BINDING_GET(Cloth, Cloth_Get_Custom_PropWorldVelocityScale, float, native->GetWorldVelocityScale())
ORVIX_BINDING_SET(Cloth, Cloth_Set_Custom_PropWorldVelocityScale, float, native->SetWorldVelocityScale(value))
ORVIX_BINDING_GET(Cloth, Cloth_Get_Custom_PropWorldAccelerationScale, float, native->GetWorldAccelerationScale())
ORVIX_BINDING_SET(Cloth, Cloth_Set_Custom_PropWorldAccelerationScale, float, native->SetWorldAccelerationScale(value))
// Carried as a bool: true is one iteration, false is refused by the range check and stored as one.
ORVIX_BINDING_GET(Cloth, Cloth_Get_Custom_PropSolverFrequency, bool, (native->GetSolverFrequency() & 0xFFu) != 0)
ORVIX_BINDING_SET(Cloth, Cloth_Set_Custom_PropSolverFrequency, bool, native->SetSolverFrequency(value ? 1u : 0u))

void Cloth_CUSTOM_INTERNAL_CALL_ClearTransformMotion(ScriptingRef<Cloth> self)
{
    if (Cloth* native = NativeOrRaise<Cloth>(self))
        native->ClearTransformMotion();
}

void Cloth_CUSTOM_SetEnabledFading(ScriptingRef<Cloth> self, bool enabled, float time)
{
    if (Cloth* native = self.NativeOrRaise())
        native->SetEnabledFading(enabled, time);
}

ScriptingArrayOf<Vector3f> Cloth_Get_Custom_PropVertices(ScriptingRef<Cloth> self)
{
    Cloth* native = self.NativeOrRaise();
    return native != nullptr ? Vector3Array(native->GetParticlePositions()) : nullptr;
}

ScriptingArrayOf<Vector3f> Cloth_Get_Custom_PropNormals(ScriptingRef<Cloth> self)
{
    Cloth* native = self.NativeOrRaise();
    return native != nullptr ? Vector3Array(native->GetParticleNormals()) : nullptr;
}

ScriptingArrayPtr Cloth_Get_Custom_PropCoefficients(ScriptingRef<Cloth> self)
{
    Cloth* native = self.NativeOrRaise();
    MonoManager* manager = GetMonoManagerPtr();
    if (native == nullptr || manager == nullptr)
        return nullptr;
    const std::vector<ClothConstrainCoefficients>& values = native->GetCoefficients();
    ScriptingArrayPtr array =
        ScriptingArrayNew(manager->GetEngineClass("ClothSkinningCoefficient", false), sizeof(ClothConstrainCoefficients), values.size());
    for (size_t i = 0; array != nullptr && i < values.size(); ++i)
        *static_cast<ClothConstrainCoefficients*>(GetScriptingArrayElementPtr(array, i, sizeof(ClothConstrainCoefficients))) = values[i];
    return array;
}

void Cloth_Set_Custom_PropCoefficients(ScriptingRef<Cloth> self, ScriptingArrayPtr value)
{
    Cloth* native = self.NativeOrRaise();
    if (native == nullptr)
        return;
    const size_t count = value != nullptr ? GetScriptingArrayLength(value) : 0;
    std::vector<ClothConstrainCoefficients> copy(count);
    for (size_t i = 0; i < count; ++i)
        copy[i] = *static_cast<const ClothConstrainCoefficients*>(GetScriptingArrayElementPtr(value, i, sizeof(ClothConstrainCoefficients)));
    native->SetCoefficients(copy.data(), copy.size());
}

ScriptingArrayPtr Cloth_Get_Custom_PropCapsuleColliders(ScriptingRef<Cloth> self)
{
    Cloth* native = self.NativeOrRaise();
    MonoManager* manager = GetMonoManagerPtr();
    if (native == nullptr || manager == nullptr)
        return nullptr;
    const std::vector<PPtr<CapsuleCollider>>& colliders = native->GetCapsuleColliders();
    ScriptingArrayPtr array = ScriptingArrayNew(manager->GetEngineClass("CapsuleCollider", false), sizeof(ScriptingObjectPtr), colliders.size());
    for (size_t i = 0; array != nullptr && i < colliders.size(); ++i)
        ScriptingStoreReference(static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementPtr(array, i, sizeof(ScriptingObjectPtr))),
                                ManagedOf(static_cast<CapsuleCollider*>(colliders[i])));
    return array;
}

void Cloth_Set_Custom_PropCapsuleColliders(ScriptingRef<Cloth> self, ScriptingArrayPtr value)
{
    Cloth* native = self.NativeOrRaise();
    if (native == nullptr)
        return;
    if (value == nullptr)
    {
        RaiseNullException("capsuleColliders array is null");
        return;
    }
    std::vector<PPtr<CapsuleCollider>> colliders(GetScriptingArrayLength(value));
    for (size_t i = 0; i < colliders.size(); ++i)
        colliders[i] = NativeReference<CapsuleCollider>(*static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementPtr(value, i, sizeof(ScriptingObjectPtr))));
    native->SetCapsuleColliders(colliders);
}

ScriptingArrayPtr Cloth_Get_Custom_PropSphereColliders(ScriptingRef<Cloth> self)
{
    Cloth* native = self.NativeOrRaise();
    MonoManager* manager = GetMonoManagerPtr();
    if (native == nullptr || manager == nullptr)
        return nullptr;
    const std::vector<ClothSpherePair>& pairs = native->GetSphereColliders();
    ScriptingArrayPtr array = ScriptingArrayNew(manager->GetCommonClasses().clothSphereColliderPair, sizeof(ManagedSpherePair), pairs.size());
    for (size_t i = 0; array != nullptr && i < pairs.size(); ++i)
    {
        ManagedSpherePair* out = static_cast<ManagedSpherePair*>(GetScriptingArrayElementPtr(array, i, sizeof(ManagedSpherePair)));
        ScriptingStoreReference(&out->first, ManagedOf(static_cast<SphereCollider*>(pairs[i].first)));
        ScriptingStoreReference(&out->second, ManagedOf(static_cast<SphereCollider*>(pairs[i].second)));
    }
    return array;
}

void Cloth_Set_Custom_PropSphereColliders(ScriptingRef<Cloth> self, ScriptingArrayPtr value)
{
    Cloth* native = self.NativeOrRaise();
    if (native == nullptr)
        return;
    if (value == nullptr)
    {
        RaiseNullException("sphereColliders array is null");
        return;
    }
    std::vector<ClothSpherePair> pairs(GetScriptingArrayLength(value));
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        const ManagedSpherePair* in = static_cast<const ManagedSpherePair*>(GetScriptingArrayElementPtr(value, i, sizeof(ManagedSpherePair)));
        pairs[i].first = NativeReference<SphereCollider>(in->first);
        pairs[i].second = NativeReference<SphereCollider>(in->second);
    }
    native->SetSphereColliders(pairs);
}

void RegisterInternalCalls_OrvixEngineCloth()
{
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.Cloth", "sleepThreshold", Cloth_Get_Custom_PropSleepThreshold, Cloth_Set_Custom_PropSleepThreshold),
        ORVIX_BIND_PROPERTY("OrvixEngine.Cloth", "bendingStiffness", Cloth_Get_Custom_PropBendingStiffness, Cloth_Set_Custom_PropBendingStiffness),
        ORVIX_BIND_PROPERTY("OrvixEngine.Cloth", "stretchingStiffness", Cloth_Get_Custom_PropStretchingStiffness,
                            Cloth_Set_Custom_PropStretchingStiffness),
        ORVIX_BIND_PROPERTY("OrvixEngine.Cloth", "damping", Cloth_Get_Custom_PropDamping, Cloth_Set_Custom_PropDamping),
        BindInternalCall("OrvixEngine.Cloth::INTERNAL_get_externalAcceleration", &Cloth_CUSTOM_INTERNAL_get_externalAcceleration),
        BindInternalCall("OrvixEngine.Cloth::INTERNAL_set_externalAcceleration", &Cloth_CUSTOM_INTERNAL_set_externalAcceleration),
        BindInternalCall("OrvixEngine.Cloth::INTERNAL_get_randomAcceleration", &Cloth_CUSTOM_INTERNAL_get_randomAcceleration),
        BindInternalCall("OrvixEngine.Cloth::INTERNAL_set_randomAcceleration", &Cloth_CUSTOM_INTERNAL_set_randomAcceleration),
        ORVIX_BIND_PROPERTY("OrvixEngine.Cloth", "useGravity", Cloth_Get_Custom_PropUseGravity, Cloth_Set_Custom_PropUseGravity),
        ORVIX_BIND_PROPERTY("OrvixEngine.Cloth", "selfCollision", Cloth_Get_Custom_PropSelfCollision, Cloth_Set_Custom_PropSelfCollision),
        ORVIX_BIND_PROPERTY("OrvixEngine.Cloth", "enabled", Cloth_Get_Custom_PropEnabled, Cloth_Set_Custom_PropEnabled),
        BindInternalCall("OrvixEngine.Cloth::get_vertices", &Cloth_Get_Custom_PropVertices),
        BindInternalCall("OrvixEngine.Cloth::get_normals", &Cloth_Get_Custom_PropNormals),
        ORVIX_BIND_PROPERTY("OrvixEngine.Cloth", "friction", Cloth_Get_Custom_PropFriction, Cloth_Set_Custom_PropFriction),
        ORVIX_BIND_PROPERTY("OrvixEngine.Cloth", "collisionMassScale", Cloth_Get_Custom_PropCollisionMassScale,
                            Cloth_Set_Custom_PropCollisionMassScale),
        ORVIX_BIND_PROPERTY("OrvixEngine.Cloth", "useContinuousCollision", Cloth_Get_Custom_PropUseContinuousCollision,
                            Cloth_Set_Custom_PropUseContinuousCollision),
        ORVIX_BIND_PROPERTY("OrvixEngine.Cloth", "useVirtualParticles", Cloth_Get_Custom_PropUseVirtualParticles,
                            Cloth_Set_Custom_PropUseVirtualParticles),
        BindInternalCall("OrvixEngine.Cloth::INTERNAL_CALL_ClearTransformMotion", &Cloth_CUSTOM_INTERNAL_CALL_ClearTransformMotion),
        ORVIX_BIND_PROPERTY("OrvixEngine.Cloth", "coefficients", Cloth_Get_Custom_PropCoefficients, Cloth_Set_Custom_PropCoefficients),
        ORVIX_BIND_PROPERTY("OrvixEngine.Cloth", "worldVelocityScale", Cloth_Get_Custom_PropWorldVelocityScale,
                            Cloth_Set_Custom_PropWorldVelocityScale),
        ORVIX_BIND_PROPERTY("OrvixEngine.Cloth", "worldAccelerationScale", Cloth_Get_Custom_PropWorldAccelerationScale,
                            Cloth_Set_Custom_PropWorldAccelerationScale),
        BindInternalCall("OrvixEngine.Cloth::SetEnabledFading", &Cloth_CUSTOM_SetEnabledFading),
        ORVIX_BIND_PROPERTY("OrvixEngine.Cloth", "solverFrequency", Cloth_Get_Custom_PropSolverFrequency, Cloth_Set_Custom_PropSolverFrequency),
        ORVIX_BIND_PROPERTY("OrvixEngine.Cloth", "capsuleColliders", Cloth_Get_Custom_PropCapsuleColliders, Cloth_Set_Custom_PropCapsuleColliders),
        ORVIX_BIND_PROPERTY("OrvixEngine.Cloth", "sphereColliders", Cloth_Get_Custom_PropSphereColliders, Cloth_Set_Custom_PropSphereColliders),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
