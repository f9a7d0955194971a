// Internal calls of OrvixEngine.Transform. Value types travel by reference:
// Vector3 as three floats, Quaternion as four, Matrix4x4 as sixteen in
// column-major order.

#include <cmath>
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
// The cached wrapper when there is one: the hierarchy getters run every frame.
ScriptingObjectPtr TransformToScriptingObject(Transform* transform)
{
    // Null maps to null, so callers can hand over the result of GetParent or Find without testing
    // it first.
    if (transform == nullptr)
        return nullptr;
    if (ScriptingObjectPtr cached = transform->GetCachedScriptingObject())
        return cached;
    // Reached only when the transform has no cached wrapper. The general conversion is the slower
    // route that the check above spares the frequent callers.
    return ObjectToScriptingObject(transform);
}
}

// --- Pose ---------------------------------------------------------------------------------------
ORVIX_BINDING_GET_REF(Transform, Transform_CUSTOM_INTERNAL_get_position, Vector3f, native->GetPosition())
ORVIX_BINDING_SET_REF(Transform, Transform_CUSTOM_INTERNAL_set_position, Vector3f, native->SetPosition(*value))
ORVIX_BINDING_GET_REF(Transform, Transform_CUSTOM_INTERNAL_get_localPosition, Vector3f, native->GetLocalPosition())
ORVIX_BINDING_SET_REF(Transform, Transform_CUSTOM_INTERNAL_set_localPosition, Vector3f,
                  native->SetLocalPosition(*value))
ORVIX_BINDING_GET_REF(Transform, Transform_CUSTOM_INTERNAL_get_localEulerAngles, Vector3f,
                  native->GetLocalEulerAngles())
ORVIX_BINDING_SET_REF(Transform, Transform_CUSTOM_INTERNAL_set_localEulerAngles, Vector3f,
                  native->SetLocalEulerAngles(*value))
ORVIX_BINDING_GET_REF(Transform, Transform_CUSTOM_INTERNAL_get_rotation, Quaternionf, native->GetRotation())
ORVIX_BINDING_SET_REF(Transform, Transform_CUSTOM_INTERNAL_set_rotation, Quaternionf, native->SetRotation(*value))
ORVIX_BINDING_GET_REF(Transform, Transform_CUSTOM_INTERNAL_get_localRotation, Quaternionf, native->GetLocalRotation())
ORVIX_BINDING_SET_REF(Transform, Transform_CUSTOM_INTERNAL_set_localRotation, Quaternionf,
                  native->SetLocalRotation(*value))
ORVIX_BINDING_GET_REF(Transform, Transform_CUSTOM_INTERNAL_get_localScale, Vector3f, native->GetLocalScale())
ORVIX_BINDING_SET_REF(Transform, Transform_CUSTOM_INTERNAL_set_localScale, Vector3f, native->SetLocalScale(*value))
ORVIX_BINDING_GET_REF(Transform, Transform_CUSTOM_INTERNAL_get_lossyScale, Vector3f, native->GetWorldScaleLossy())
ORVIX_BINDING_GET_REF(Transform, Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix, Matrix4x4f,
                  native->GetWorldToLocalMatrix())
ORVIX_BINDING_GET_REF(Transform, Transform_CUSTOM_INTERNAL_get_localToWorldMatrix, Matrix4x4f,
                  native->GetLocalToWorldMatrix())

// --- Hierarchy ----------------------------------------------------------------------------------
ORVIX_BINDING_GET(Transform, Transform_Get_Custom_PropParentInternal, ScriptingRef<Transform>,
                  TransformToScriptingObject(native->GetParent()))

// A null or destroyed parent makes the transform a root.
ORVIX_BINDING_SET(Transform, Transform_Set_Custom_PropParentInternal, ScriptingRef<Transform>,
                  (void)native->SetParent(value.Native(), kWorldPositionStays))

void Transform_CUSTOM_SetParent(ScriptingRef<Transform> self, ScriptingRef<Transform> parent, bool worldPositionStays)
{
    // The two references are treated differently. A bad self raises and nothing is moved, while
    // parent is read with Native(), which does not go through the raising path, so a null parent
    // reaches SetParent as a request to detach. The result of SetParent is dropped, so a refused
    // move is not reported to the script from here. The flag picks which pose is kept; the parent
    // property above has no such choice and passes kWorldPositionStays.
    if (Transform* t = self.NativeOrRaise())
        (void)t->SetParent(parent.Native(),
                           worldPositionStays ? kWorldPositionStays : kLocalPositionStays);
}

// GetRoot returns a reference, so its address is not null and the null branch of the helper plays
// no part here. The child count is narrowed from an unsigned size to int because that is what the
// managed side receives.
ORVIX_BINDING_GET(Transform, Transform_Get_Custom_PropRoot, ScriptingRef<Transform>,
                  TransformToScriptingObject(&native->GetRoot()))
ORVIX_BINDING_GET(Transform, Transform_Get_Custom_PropChildCount, int, static_cast<int>(native->GetChildrenCount()))

ScriptingRef<Transform> Transform_CUSTOM_GetChild(ScriptingRef<Transform> self, int index)
{
    Transform* t = self.NativeOrRaise();
    // The null test is needed after NativeOrRaise: the code does not count on the raise leaving
    // the function, so it returns by itself before touching t.
    if (t == nullptr)
        return nullptr;
    // The sign is tested before the cast because a negative int turns into a huge size_t. With
    // three children the indices 0, 1 and 2 pass, while -1 and 3 raise. A transform without
    // children rejects every index.
    if (index < 0 || static_cast<size_t>(index) >= t->GetChildrenCount())
    {
        // The return after the raise keeps the bad index away from GetChild below, which gets no
        // other range check from this function.
        RaiseOrvixException("Transform child out of bounds");
        return nullptr;
    }
    // GetChild returns a reference to the native child. Its address goes through the wrapper
    // helper, so repeated walks over the children can reuse cached wrappers.
    return TransformToScriptingObject(&t->GetChild(static_cast<size_t>(index)));
}

// Moves the children out one by one, each with kWorldPositionStays, and changes nothing about
// self's own parent.
void Transform_CUSTOM_DetachChildren(ScriptingRef<Transform> self)
{
    Transform* t = self.NativeOrRaise();
    if (t == nullptr)
        return;
    // The loop takes child 0 each time instead of counting an index up, because a successful
    // SetParent shortens the list and the next child moves to the front. With three children it
    // runs three times; a rising index would skip one after each removal.
    while (t->GetChildrenCount() > 0)
    {
        // A refused move leaves the count as it was, so without this break the loop would try the
        // same child forever. The children not yet handled then stay attached.
        if (!t->GetChild(0).SetParent(nullptr, kWorldPositionStays))
            break;
    }
}

void Transform_CUSTOM_SetAsFirstSibling(ScriptingRef<Transform> self)
{
    // Index 0 is the front of the parent's child list, the same numbering that GetChild uses.
    if (Transform* t = self.NativeOrRaise())
        t->SetSiblingIndex(0);
}

void Transform_CUSTOM_SetAsLastSibling(ScriptingRef<Transform> self)
{
    // This is the largest 32-bit signed int, used as an index past any real sibling. It saves
    // looking up the sibling count here, but it depends on SetSiblingIndex taking an index beyond
    // the end as the last place. Keep that in mind when changing SetSiblingIndex.
    if (Transform* t = self.NativeOrRaise())
        t->SetSiblingIndex(0x7FFFFFFF);
}

void Transform_CUSTOM_SetSiblingIndex(ScriptingRef<Transform> self, int index)
{
    // Unlike GetChild, this does no range check and raises nothing for an odd index. Negative or
    // too large values go to the native method as they are.
    if (Transform* t = self.NativeOrRaise())
        t->SetSiblingIndex(index);
}

int Transform_CUSTOM_GetSiblingIndex(ScriptingRef<Transform> self)
{
    Transform* t = self.NativeOrRaise();
    // The 0 for an unusable self is only a filler beside the raised exception. It is also the
    // valid index of a first sibling, so it cannot serve as an error mark.
    return t != nullptr ? t->GetSiblingIndex() : 0;
}

ScriptingRef<Transform> Transform_CUSTOM_Find(ScriptingRef<Transform> self, ScriptingStringPtr name)
{
    Transform* t = self.NativeOrRaise();
    if (t == nullptr)
        return nullptr;
    // The string conversion and the search sit between the guard macros, and the return after the
    // closing macro gives the function a result on the path that does not leave through the return
    // inside.
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString path = ICallStringToCpp(name);
    // The pointer from c_str() belongs to path, so path has to live until Find is done. A search
    // without a match yields null, which the helper passes to the script as null and not as an
    // error.
    return TransformToScriptingObject(t->Find(path.c_str()));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

bool Transform_CUSTOM_IsChildOf(ScriptingRef<Transform> self, ScriptingRef<Transform> parent)
{
    Transform* t = self.NativeOrRaise();
    if (t == nullptr)
        return false;
    // Here the argument takes the raising conversion, so a null parent is an error, whereas
    // SetParent accepts it. The static_cast makes no check at run time; it leans on the parameter
    // being declared as a reference to a Transform.
    Transform* other = static_cast<Transform*>(ScriptingObjectToObjectOrRaise(parent));
    // IsChildOf takes a reference, so other must be tested before it is dereferenced. After a
    // raise the answer is false.
    return other != nullptr && t->IsChildOf(*other);
}

ORVIX_BINDING_GET(Transform, Transform_Get_Custom_PropHasChanged, bool, native->GetHasChanged())
ORVIX_BINDING_SET(Transform, Transform_Set_Custom_PropHasChanged, bool, native->SetHasChanged(value))

// --- Conversions and rotations --------------------------------------------------------------------
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(ScriptingRef<Transform> self, const Vector3f& v)
{
    // The conversion functions below share one shape: resolve self, then either call the native
    // method of the same name or return a default-constructed vector next to the raised exception.
    // The input vector is read only, and the result comes back by value.
    Transform* t = NativeOrRaise<Transform>(self);
    return t != nullptr ? t->TransformDirection(v) : Vector3f();
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(ScriptingRef<Transform> self, const Vector3f& v)
{
    Transform* t = NativeOrRaise<Transform>(self);
    return t != nullptr ? t->InverseTransformDirection(v) : Vector3f();
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformVector(ScriptingRef<Transform> self, const Vector3f& v)
{
    Transform* t = NativeOrRaise<Transform>(self);
    return t != nullptr ? t->TransformVector(v) : Vector3f();
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformVector(ScriptingRef<Transform> self, const Vector3f& v)
{
    Transform* t = NativeOrRaise<Transform>(self);
    return t != nullptr ? t->InverseTransformVector(v) : Vector3f();
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(ScriptingRef<Transform> self, const Vector3f& v)
{
    Transform* t = NativeOrRaise<Transform>(self);
    return t != nullptr ? t->TransformPoint(v) : Vector3f();
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(ScriptingRef<Transform> self, const Vector3f& v)
{
    Transform* t = NativeOrRaise<Transform>(self);
    return t != nullptr ? t->InverseTransformPoint(v) : Vector3f();
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal(ScriptingRef<Transform> self, const Vector3f& axis, float angle)
{
    // The axis goes on exactly as the script gave it, with no length test or normalizing here.
    // That differs from RotateAroundLocal below, so the two should not be merged without moving
    // that step. Two managed names in the table lead to this function.
    if (Transform* t = NativeOrRaise<Transform>(self))
        t->RotateAround(axis, angle);
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(ScriptingRef<Transform> self, const Vector3f& axis, float angle)
{
    Transform* t = NativeOrRaise<Transform>(self);
    if (t == nullptr)
        return;
    // The squared length serves twice: it is compared without a square root, and the root is taken
    // only when the axis is going to be used.
    const float squaredLength = SqrMagnitude(axis);
    // The limit applies to the square, so axes shorter than about 0.00316 are ignored without an
    // exception, and the division can't meet a zero length. An axis of (0, 3, 4) has the square 25
    // and the root 5, and is passed on as (0, 0.6, 0.8).
    if (squaredLength > 0.00001f)
        t->RotateAroundLocal(axis / std::sqrt(squaredLength), angle);
}

// Turns the transform towards a world position in two attempts: first with the up vector, then by
// direction alone. If both fail, the rotation stays as it was and nothing is raised.
void Transform_CUSTOM_INTERNAL_CALL_LookAt(ScriptingRef<Transform> self, const Vector3f& worldPosition, const Vector3f& worldUp)
{
    Transform* t = NativeOrRaise<Transform>(self);
    if (t == nullptr)
        return;
    // The direction runs from the transform to the target and is not normalized yet; its length is
    // the distance between them.
    const Vector3f forward = worldPosition - t->GetPosition();
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    // Success writes the result into rotation and ends the call. A false return means no rotation
    // came out of this direction and up vector, and the code below tries again without worldUp.
    if (LookRotationToQuaternion(forward, worldUp, rotation))
    {
        t->SetRotation(rotation);
        return;
    }
    const float length = Magnitude(forward);
    // This limit is on the plain length, not on the square as in RotateAroundLocal. A target at
    // the transform's own position gives length 0, so the division is skipped and the rotation is
    // left alone.
    if (length > 0.00001f)
    {
        Matrix3x3f m;
        // Builds the rotation that carries the +Z axis onto the direction. Both vectors have
        // length 1: a target 5 units straight up gives (0, 5, 0) / 5 = (0, 1, 0). Since worldUp is
        // not used, the roll around the direction is whatever this rotation yields.
        m.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
        MatrixToQuaternion(m, rotation);
        t->SetRotation(rotation);
    }
}

void RegisterInternalCalls_OrvixEngineTransform()
{
    // Several managed names may share one function: get_childCount and GetChildCount do, and so do
    // RotateAroundInternal and RotateAround. Changing such a function's signature or behaviour
    // therefore affects both names. The strings have to match the managed declarations letter for
    // letter, which the C++ compiler can't check.
    static const InternalCallEntry kEntries[] = {
        BindQuickInternalCall("OrvixEngine.Transform::INTERNAL_get_position", &Transform_CUSTOM_INTERNAL_get_position),
        BindQuickInternalCall("OrvixEngine.Transform::INTERNAL_set_position", &Transform_CUSTOM_INTERNAL_set_position),
        BindQuickInternalCall("OrvixEngine.Transform::INTERNAL_get_localPosition",
                         &Transform_CUSTOM_INTERNAL_get_localPosition),
        BindQuickInternalCall("OrvixEngine.Transform::INTERNAL_set_localPosition",
                         &Transform_CUSTOM_INTERNAL_set_localPosition),
        BindQuickInternalCall("OrvixEngine.Transform::INTERNAL_get_localEulerAngles",
                         &Transform_CUSTOM_INTERNAL_get_localEulerAngles),
        BindQuickInternalCall("OrvixEngine.Transform::INTERNAL_set_localEulerAngles",
                         &Transform_CUSTOM_INTERNAL_set_localEulerAngles),
        BindQuickInternalCall("OrvixEngine.Transform::INTERNAL_get_rotation", &Transform_CUSTOM_INTERNAL_get_rotation),
        BindQuickInternalCall("OrvixEngine.Transform::INTERNAL_set_rotation", &Transform_CUSTOM_INTERNAL_set_rotation),
        BindQuickInternalCall("OrvixEngine.Transform::INTERNAL_get_localRotation",
                         &Transform_CUSTOM_INTERNAL_get_localRotation),
        BindQuickInternalCall("OrvixEngine.Transform::INTERNAL_set_localRotation",
                         &Transform_CUSTOM_INTERNAL_set_localRotation),
        BindQuickInternalCall("OrvixEngine.Transform::INTERNAL_get_localScale", &Transform_CUSTOM_INTERNAL_get_localScale),
        BindQuickInternalCall("OrvixEngine.Transform::INTERNAL_set_localScale", &Transform_CUSTOM_INTERNAL_set_localScale),
        BindQuickInternalCall("OrvixEngine.Transform::INTERNAL_get_lossyScale", &Transform_CUSTOM_INTERNAL_get_lossyScale),
        BindQuickInternalCall("OrvixEngine.Transform::INTERNAL_get_worldToLocalMatrix",
                         &Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix),
        BindQuickInternalCall("OrvixEngine.Transform::INTERNAL_get_localToWorldMatrix",
                         &Transform_CUSTOM_INTERNAL_get_localToWorldMatrix),
        BindQuickInternalCall("OrvixEngine.Transform::get_parentInternal", &Transform_Get_Custom_PropParentInternal),
        BindQuickInternalCall("OrvixEngine.Transform::set_parentInternal", &Transform_Set_Custom_PropParentInternal),
        BindInternalCall("OrvixEngine.Transform::SetParent", &Transform_CUSTOM_SetParent),
        BindQuickInternalCall("OrvixEngine.Transform::get_root", &Transform_Get_Custom_PropRoot),
        BindQuickInternalCall("OrvixEngine.Transform::get_childCount", &Transform_Get_Custom_PropChildCount),
        BindQuickInternalCall("OrvixEngine.Transform::GetChildCount", &Transform_Get_Custom_PropChildCount),
        BindQuickInternalCall("OrvixEngine.Transform::GetChild", &Transform_CUSTOM_GetChild),
        BindInternalCall("OrvixEngine.Transform::DetachChildren", &Transform_CUSTOM_DetachChildren),
        BindInternalCall("OrvixEngine.Transform::SetAsFirstSibling", &Transform_CUSTOM_SetAsFirstSibling),
        BindInternalCall("OrvixEngine.Transform::SetAsLastSibling", &Transform_CUSTOM_SetAsLastSibling),
        BindInternalCall("OrvixEngine.Transform::SetSiblingIndex", &Transform_CUSTOM_SetSiblingIndex),
        BindQuickInternalCall("OrvixEngine.Transform::GetSiblingIndex", &Transform_CUSTOM_GetSiblingIndex),
        BindInternalCall("OrvixEngine.Transform::Find", &Transform_CUSTOM_Find),
        BindQuickInternalCall("OrvixEngine.Transform::IsChildOf", &Transform_CUSTOM_IsChildOf),
        BindInternalCall("OrvixEngine.Transform::get_hasChanged", &Transform_Get_Custom_PropHasChanged),
        BindInternalCall("OrvixEngine.Transform::set_hasChanged", &Transform_Set_Custom_PropHasChanged),
        BindInternalCall("OrvixEngine.Transform::INTERNAL_CALL_TransformDirection",
                         &Transform_CUSTOM_INTERNAL_CALL_TransformDirection),
        BindInternalCall("OrvixEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
                         &Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection),
        BindInternalCall("OrvixEngine.Transform::INTERNAL_CALL_TransformVector",
                         &Transform_CUSTOM_INTERNAL_CALL_TransformVector),
        BindInternalCall("OrvixEngine.Transform::INTERNAL_CALL_InverseTransformVector",
                         &Transform_CUSTOM_INTERNAL_CALL_InverseTransformVector),
        BindInternalCall("OrvixEngine.Transform::INTERNAL_CALL_TransformPoint",
                         &Transform_CUSTOM_INTERNAL_CALL_TransformPoint),
        BindInternalCall("OrvixEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
                         &Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint),
        BindInternalCall("OrvixEngine.Transform::INTERNAL_CALL_RotateAroundInternal",
                         &Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal),
        BindInternalCall("OrvixEngine.Transform::INTERNAL_CALL_RotateAround",
                         &Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal),
        BindInternalCall("OrvixEngine.Transform::INTERNAL_CALL_RotateAroundLocal",
                         &Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal),
        BindInternalCall("OrvixEngine.Transform::INTERNAL_CALL_LookAt", &Transform_CUSTOM_INTERNAL_CALL_LookAt),
    };
    // Passes the first entry and the number of entries, computed from the array size, so the table
    // can grow without a separate constant.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
