// Internal calls of OrvixEngine.Transform. Value types travel by reference:
// Vector3 as three floats, Quaternion as four, Matrix4x4 as sixteen in
// column-major order.

#include <cmath>
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/ScriptingHelpers.h"
#include "Runtime/Scene/Transform.h"

namespace
{
Transform* TransformOrRaise(ScriptingObjectPtr self)
{
    return static_cast<Transform*>(ScriptingObjectToObjectOrRaise(self));
}

// The cached wrapper when there is one: the hierarchy getters run every frame.
ScriptingObjectPtr TransformToScriptingObject(Transform* transform)
{
    if (transform == nullptr)
        return nullptr;
    if (ScriptingObjectPtr cached = transform->GetCachedScriptingObject())
        return cached;
    return ObjectToScriptingObject(transform);
}
}

// --- Pose ---------------------------------------------------------------------------------------
void Transform_CUSTOM_INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value)
{
    if (Transform* t = TransformOrRaise(self))
        *value = t->GetPosition();
}

void Transform_CUSTOM_INTERNAL_set_position(ScriptingObjectPtr self, const Vector3f* value)
{
    if (Transform* t = TransformOrRaise(self))
        t->SetPosition(*value);
}

void Transform_CUSTOM_INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value)
{
    if (Transform* t = TransformOrRaise(self))
        *value = t->GetLocalPosition();
}

void Transform_CUSTOM_INTERNAL_set_localPosition(ScriptingObjectPtr self, const Vector3f* value)
{
    if (Transform* t = TransformOrRaise(self))
        t->SetLocalPosition(*value);
}

void Transform_CUSTOM_INTERNAL_get_localEulerAngles(ScriptingObjectPtr self, Vector3f* value)
{
    if (Transform* t = TransformOrRaise(self))
        *value = t->GetLocalEulerAngles();
}

void Transform_CUSTOM_INTERNAL_set_localEulerAngles(ScriptingObjectPtr self, const Vector3f* value)
{
    if (Transform* t = TransformOrRaise(self))
        t->SetLocalEulerAngles(*value);
}

void Transform_CUSTOM_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value)
{
    if (Transform* t = TransformOrRaise(self))
        *value = t->GetRotation();
}

void Transform_CUSTOM_INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    if (Transform* t = TransformOrRaise(self))
        t->SetRotation(*value);
}

void Transform_CUSTOM_INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value)
{
    if (Transform* t = TransformOrRaise(self))
        *value = t->GetLocalRotation();
}

void Transform_CUSTOM_INTERNAL_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    if (Transform* t = TransformOrRaise(self))
        t->SetLocalRotation(*value);
}

void Transform_CUSTOM_INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value)
{
    if (Transform* t = TransformOrRaise(self))
        *value = t->GetLocalScale();
}

void Transform_CUSTOM_INTERNAL_set_localScale(ScriptingObjectPtr self, const Vector3f* value)
{
    if (Transform* t = TransformOrRaise(self))
        t->SetLocalScale(*value);
}

void Transform_CUSTOM_INTERNAL_get_lossyScale(ScriptingObjectPtr self, Vector3f* value)
{
    if (Transform* t = TransformOrRaise(self))
        *value = t->GetWorldScaleLossy();
}

void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    if (Transform* t = TransformOrRaise(self))
        *value = t->GetWorldToLocalMatrix();
}

void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    if (Transform* t = TransformOrRaise(self))
        *value = t->GetLocalToWorldMatrix();
}

// --- Hierarchy ----------------------------------------------------------------------------------
ScriptingObjectPtr Transform_Get_Custom_PropParentInternal(ScriptingObjectPtr self)
{
    Transform* t = TransformOrRaise(self);
    return t != nullptr ? TransformToScriptingObject(t->GetParent()) : nullptr;
}

// A null or destroyed parent makes the transform a root.
void Transform_Set_Custom_PropParentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    if (Transform* t = TransformOrRaise(self))
        (void)t->SetParent(static_cast<Transform*>(ScriptingObjectToObject(parent)), kWorldPositionStays);
}

void Transform_CUSTOM_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, bool worldPositionStays)
{
    if (Transform* t = TransformOrRaise(self))
        (void)t->SetParent(static_cast<Transform*>(ScriptingObjectToObject(parent)),
                           worldPositionStays ? kWorldPositionStays : kLocalPositionStays);
}

ScriptingObjectPtr Transform_Get_Custom_PropRoot(ScriptingObjectPtr self)
{
    Transform* t = TransformOrRaise(self);
    return t != nullptr ? TransformToScriptingObject(&t->GetRoot()) : nullptr;
}

int Transform_Get_Custom_PropChildCount(ScriptingObjectPtr self)
{
    Transform* t = TransformOrRaise(self);
    return t != nullptr ? static_cast<int>(t->GetChildrenCount()) : 0;
}

ScriptingObjectPtr Transform_CUSTOM_GetChild(ScriptingObjectPtr self, int index)
{
    Transform* t = TransformOrRaise(self);
    if (t == nullptr)
        return nullptr;
    if (index < 0 || static_cast<size_t>(index) >= t->GetChildrenCount())
    {
        RaiseOrvixException("Transform child out of bounds");
        return nullptr;
    }
    return TransformToScriptingObject(&t->GetChild(static_cast<size_t>(index)));
}

void Transform_CUSTOM_DetachChildren(ScriptingObjectPtr self)
{
    Transform* t = TransformOrRaise(self);
    if (t == nullptr)
        return;
    while (t->GetChildrenCount() > 0)
    {
        if (!t->GetChild(0).SetParent(nullptr, kWorldPositionStays))
            break;
    }
}

void Transform_CUSTOM_SetAsFirstSibling(ScriptingObjectPtr self)
{
    if (Transform* t = TransformOrRaise(self))
        t->SetSiblingIndex(0);
}

void Transform_CUSTOM_SetAsLastSibling(ScriptingObjectPtr self)
{
    if (Transform* t = TransformOrRaise(self))
        t->SetSiblingIndex(0x7FFFFFFF);
}

void Transform_CUSTOM_SetSiblingIndex(ScriptingObjectPtr self, int index)
{
    if (Transform* t = TransformOrRaise(self))
        t->SetSiblingIndex(index);
}

int Transform_CUSTOM_GetSiblingIndex(ScriptingObjectPtr self)
{
    Transform* t = TransformOrRaise(self);
    return t != nullptr ? t->GetSiblingIndex() : 0;
}

ScriptingObjectPtr Transform_CUSTOM_Find(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Transform* t = TransformOrRaise(self);
    if (t == nullptr)
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString path = ICallStringToCpp(name);
    return TransformToScriptingObject(t->Find(path.c_str()));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

bool Transform_CUSTOM_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform* t = TransformOrRaise(self);
    if (t == nullptr)
        return false;
    Transform* other = static_cast<Transform*>(ScriptingObjectToObjectOrRaise(parent));
    return other != nullptr && t->IsChildOf(*other);
}

bool Transform_Get_Custom_PropHasChanged(ScriptingObjectPtr self)
{
    Transform* t = TransformOrRaise(self);
    return t != nullptr && t->GetHasChanged();
}

void Transform_Set_Custom_PropHasChanged(ScriptingObjectPtr self, bool value)
{
    if (Transform* t = TransformOrRaise(self))
        t->SetHasChanged(value);
}

// --- Conversions and rotations --------------------------------------------------------------------
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(ScriptingObjectPtr self, const Vector3f& v)
{
    Transform* t = TransformOrRaise(self);
    return t != nullptr ? t->TransformDirection(v) : Vector3f();
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(ScriptingObjectPtr self, const Vector3f& v)
{
    Transform* t = TransformOrRaise(self);
    return t != nullptr ? t->InverseTransformDirection(v) : Vector3f();
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformVector(ScriptingObjectPtr self, const Vector3f& v)
{
    Transform* t = TransformOrRaise(self);
    return t != nullptr ? t->TransformVector(v) : Vector3f();
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformVector(ScriptingObjectPtr self, const Vector3f& v)
{
    Transform* t = TransformOrRaise(self);
    return t != nullptr ? t->InverseTransformVector(v) : Vector3f();
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(ScriptingObjectPtr self, const Vector3f& v)
{
    Transform* t = TransformOrRaise(self);
    return t != nullptr ? t->TransformPoint(v) : Vector3f();
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f& v)
{
    Transform* t = TransformOrRaise(self);
    return t != nullptr ? t->InverseTransformPoint(v) : Vector3f();
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal(ScriptingObjectPtr self, const Vector3f& axis, float angle)
{
    if (Transform* t = TransformOrRaise(self))
        t->RotateAround(axis, angle);
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(ScriptingObjectPtr self, const Vector3f& axis, float angle)
{
    Transform* t = TransformOrRaise(self);
    if (t == nullptr)
        return;
    const float squaredLength = SqrMagnitude(axis);
    if (squaredLength > 0.00001f)
        t->RotateAroundLocal(axis / std::sqrt(squaredLength), angle);
}

void Transform_CUSTOM_INTERNAL_CALL_LookAt(ScriptingObjectPtr self, const Vector3f& worldPosition, const Vector3f& worldUp)
{
    Transform* t = TransformOrRaise(self);
    if (t == nullptr)
        return;
    const Vector3f forward = worldPosition - t->GetPosition();
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    if (LookRotationToQuaternion(forward, worldUp, rotation))
    {
        t->SetRotation(rotation);
        return;
    }
    const float length = Magnitude(forward);
    if (length > 0.00001f)
    {
        Matrix3x3f m;
        m.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
        MatrixToQuaternion(m, rotation);
        t->SetRotation(rotation);
    }
}

void RegisterInternalCalls_OrvixEngineTransform()
{
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.Transform::INTERNAL_get_position", reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_position)},
        {"OrvixEngine.Transform::INTERNAL_set_position", reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_set_position)},
        {"OrvixEngine.Transform::INTERNAL_get_localPosition",
         reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_localPosition)},
        {"OrvixEngine.Transform::INTERNAL_set_localPosition",
         reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_set_localPosition)},
        {"OrvixEngine.Transform::INTERNAL_get_localEulerAngles",
         reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_localEulerAngles)},
        {"OrvixEngine.Transform::INTERNAL_set_localEulerAngles",
         reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_set_localEulerAngles)},
        {"OrvixEngine.Transform::INTERNAL_get_rotation", reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_rotation)},
        {"OrvixEngine.Transform::INTERNAL_set_rotation", reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_set_rotation)},
        {"OrvixEngine.Transform::INTERNAL_get_localRotation",
         reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_localRotation)},
        {"OrvixEngine.Transform::INTERNAL_set_localRotation",
         reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_set_localRotation)},
        {"OrvixEngine.Transform::INTERNAL_get_localScale", reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_localScale)},
        {"OrvixEngine.Transform::INTERNAL_set_localScale", reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_set_localScale)},
        {"OrvixEngine.Transform::INTERNAL_get_lossyScale", reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_lossyScale)},
        {"OrvixEngine.Transform::INTERNAL_get_worldToLocalMatrix",
         reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix)},
        {"OrvixEngine.Transform::INTERNAL_get_localToWorldMatrix",
         reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_get_localToWorldMatrix)},
        {"OrvixEngine.Transform::get_parentInternal", reinterpret_cast<const void*>(&Transform_Get_Custom_PropParentInternal)},
        {"OrvixEngine.Transform::set_parentInternal", reinterpret_cast<const void*>(&Transform_Set_Custom_PropParentInternal)},
        {"OrvixEngine.Transform::SetParent", reinterpret_cast<const void*>(&Transform_CUSTOM_SetParent)},
        {"OrvixEngine.Transform::get_root", reinterpret_cast<const void*>(&Transform_Get_Custom_PropRoot)},
        {"OrvixEngine.Transform::get_childCount", reinterpret_cast<const void*>(&Transform_Get_Custom_PropChildCount)},
        {"OrvixEngine.Transform::GetChildCount", reinterpret_cast<const void*>(&Transform_Get_Custom_PropChildCount)},
        {"OrvixEngine.Transform::GetChild", reinterpret_cast<const void*>(&Transform_CUSTOM_GetChild)},
        {"OrvixEngine.Transform::DetachChildren", reinterpret_cast<const void*>(&Transform_CUSTOM_DetachChildren)},
        {"OrvixEngine.Transform::SetAsFirstSibling", reinterpret_cast<const void*>(&Transform_CUSTOM_SetAsFirstSibling)},
        {"OrvixEngine.Transform::SetAsLastSibling", reinterpret_cast<const void*>(&Transform_CUSTOM_SetAsLastSibling)},
        {"OrvixEngine.Transform::SetSiblingIndex", reinterpret_cast<const void*>(&Transform_CUSTOM_SetSiblingIndex)},
        {"OrvixEngine.Transform::GetSiblingIndex", reinterpret_cast<const void*>(&Transform_CUSTOM_GetSiblingIndex)},
        {"OrvixEngine.Transform::Find", reinterpret_cast<const void*>(&Transform_CUSTOM_Find)},
        {"OrvixEngine.Transform::IsChildOf", reinterpret_cast<const void*>(&Transform_CUSTOM_IsChildOf)},
        {"OrvixEngine.Transform::get_hasChanged", reinterpret_cast<const void*>(&Transform_Get_Custom_PropHasChanged)},
        {"OrvixEngine.Transform::set_hasChanged", reinterpret_cast<const void*>(&Transform_Set_Custom_PropHasChanged)},
        {"OrvixEngine.Transform::INTERNAL_CALL_TransformDirection",
         reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_TransformDirection)},
        {"OrvixEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
         reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection)},
        {"OrvixEngine.Transform::INTERNAL_CALL_TransformVector",
         reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_TransformVector)},
        {"OrvixEngine.Transform::INTERNAL_CALL_InverseTransformVector",
         reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_InverseTransformVector)},
        {"OrvixEngine.Transform::INTERNAL_CALL_TransformPoint",
         reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_TransformPoint)},
        {"OrvixEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
         reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint)},
        {"OrvixEngine.Transform::INTERNAL_CALL_RotateAroundInternal",
         reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal)},
        {"OrvixEngine.Transform::INTERNAL_CALL_RotateAround",
         reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal)},
        {"OrvixEngine.Transform::INTERNAL_CALL_RotateAroundLocal",
         reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal)},
        {"OrvixEngine.Transform::INTERNAL_CALL_LookAt", reinterpret_cast<const void*>(&Transform_CUSTOM_INTERNAL_CALL_LookAt)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
