// Internal calls of OrvixEngine.AnimationCurve: a float curve that the
// managed object owns through its first field.

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

using ScriptingAnimationCurve = ScriptingRecordRef<ManagedClass::AnimationCurve, AnimationCurve>;

namespace
{
// The index check of the key calls: a negative index is refused before the
// curve is looked at, an index past the keys after.
AnimationCurve* CurveWithKeyOrRaise(ScriptingAnimationCurve self, int index, const char* message)
{
    // A negative index raises without touching self, so -1 on an object whose curve is gone still
    // reports the range error. The message is the name of the calling operation and goes through
    // "%s", so it is never read as a format itself.
    if (index < 0)
    {
        RaiseOutOfRangeException("%s", message);
        return nullptr;
    }
    AnimationCurve* curve = self.RecordOrRaise();
    // With 3 keys the indices 0 to 2 pass and 3 raises; an empty curve refuses every index. A
    // failed lookup skips this test and falls through to the return, so callers have one null
    // check for both kinds of failure and must not touch the curve after it.
    if (curve != nullptr && index >= curve->GetKeyCount())
    {
        RaiseOutOfRangeException("%s", message);
        return nullptr;
    }
    return curve;
}
}

// Replaces the keys and sorts them by time (equal times in no set order).
void AnimationCurve_CUSTOM_SetKeys(ScriptingAnimationCurve self, ScriptingArrayOf<KeyframeTpl<float>> keys)
{
    // A null array counts as an empty one and leaves the curve without keys. The element pointer
    // is taken only when there is an element 0 to point at; otherwise first stays null and the
    // range given to Assign is empty. The cast reads the managed elements as native Keyframe
    // values, so the two layouts must match field for field.
    const size_t count = keys != nullptr ? GetScriptingArrayLength(keys) : 0;
    const Keyframe* first = count != 0 ? static_cast<const Keyframe*>(GetScriptingArrayElementPtr(keys, 0, sizeof(Keyframe))) : nullptr;
    AnimationCurve* curve = self.RecordOrRaise();
    if (curve == nullptr)
        return;
    ORVIX_ICALL_GUARD_BEGIN
    curve->Assign(first, first + count);
    // One key is in order already, and an empty curve has no GetKey(0) to take the address of. The
    // sort runs over plain pointers, which relies on the curve holding its keys in one contiguous
    // block.
    if (count > 1)
    {
        Keyframe* sorted = &curve->GetKey(0);
        std::sort(sorted, sorted + count, [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    }
    // The sort moved keys through a raw pointer, which the curve cannot notice by itself. The
    // cache is therefore dropped last, when the keys have their final order; doing it before the
    // sort would allow results to be kept for the wrong order.
    curve->InvalidateCache();
    ORVIX_ICALL_GUARD_END
}

void AnimationCurve_CUSTOM_Init(ScriptingAnimationCurve self, ScriptingArrayOf<KeyframeTpl<float>> keys)
{
    // The new curve is attached to the managed object first, because SetKeys finds its curve
    // through self. With a null array the curve stays as its constructor made it.
    SetOwnedNativeHandleRecord(self, new AnimationCurve());
    if (keys != nullptr)
        AnimationCurve_CUSTOM_SetKeys(self, keys);
}

// The finalizer's release; the field is cleared so nothing can reach the freed curve.
void AnimationCurve_CUSTOM_Cleanup(ScriptingAnimationCurve self)
{
    DeleteNativeHandleRecord<AnimationCurve>(self);
}

float AnimationCurve_CUSTOM_Evaluate(ScriptingAnimationCurve self, float time)
{
    AnimationCurve* curve = self.RecordOrRaise();
    // RecordOrRaise has already dealt with the error when it gives null; the 0 only fills the
    // return value. The other calls here follow the same pattern with -1, null or a default key.
    return curve != nullptr ? curve->Evaluate(time) : 0.0f;
}

// A key of zero slopes; the new key and its neighbours are smoothed.
int AnimationCurve_CUSTOM_AddKey(ScriptingAnimationCurve self, float time, float value)
{
    AnimationCurve* curve = self.RecordOrRaise();
    if (curve == nullptr)
        return -1;
    ORVIX_ICALL_GUARD_BEGIN
    const int index = curve->AddKey(Keyframe(time, value));
    // An index of -1 means there is no new key to work on, and a lone key has no neighbour to take
    // a slope from, so it keeps the zero slopes it was made with.
    if (index != -1 && curve->GetKeyCount() >= 2)
    {
        // The range is the new key and one key on either side, cut off at the ends of the curve.
        // With 5 keys, a new key at index 2 smooths 1 to 3, at index 0 smooths 0 and 1, and at
        // index 4 smooths 3 and 4.
        for (int i = std::max(index - 1, 0); i <= std::min(index + 1, curve->GetKeyCount() - 1); ++i)
            curve->SmoothTangents(i, 0.0f);
    }
    return index;
    ORVIX_ICALL_GUARD_END
    return -1;
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal(ScriptingAnimationCurve self, const Keyframe* key)
{
    // The key is copied before the curve is looked up, so the insertion works on a local value and
    // not on the caller's memory. Unlike AddKey with time and value, this form smooths nothing:
    // the slopes given by the script are kept.
    const Keyframe copy = *key;
    AnimationCurve* curve = self.RecordOrRaise();
    if (curve == nullptr)
        return -1;
    ORVIX_ICALL_GUARD_BEGIN
    return curve->AddKey(copy);
    ORVIX_ICALL_GUARD_END
    return -1;
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey(ScriptingAnimationCurve self, int index, const Keyframe* key)
{
    // The index is checked first, so the key is read only when there is a key to move. The caller
    // gets the index that the curve's MoveKey returns, or -1 after an error.
    AnimationCurve* curve = CurveWithKeyOrRaise(self, index, "MoveKey");
    if (curve == nullptr)
        return -1;
    ORVIX_ICALL_GUARD_BEGIN
    return curve->MoveKey(index, *key);
    ORVIX_ICALL_GUARD_END
    return -1;
}

void AnimationCurve_CUSTOM_RemoveKey(ScriptingAnimationCurve self, int index)
{
    // RemoveKeys takes a range whose end is not included: removing key 2 passes 2 and 3. The check
    // has proved that index is below the key count, so index + 1 is at most that count.
    if (AnimationCurve* curve = CurveWithKeyOrRaise(self, index, "RemoveKey"))
        curve->RemoveKeys(index, index + 1);
}

int AnimationCurve_Get_Custom_PropLength(ScriptingAnimationCurve self)
{
    AnimationCurve* curve = self.RecordOrRaise();
    return curve != nullptr ? curve->GetKeyCount() : 0;
}

Keyframe AnimationCurve_CUSTOM_GetKey_Internal(ScriptingAnimationCurve self, int index)
{
    AnimationCurve* curve = CurveWithKeyOrRaise(self, index, "GetKey");
    // The key is returned by value, so a script that changes it changes a copy and has to go
    // through MoveKey or SetKeys to alter the curve.
    return curve != nullptr ? curve->GetKey(index) : Keyframe();
}

ScriptingArrayOf<KeyframeTpl<float>> AnimationCurve_CUSTOM_GetKeys(ScriptingAnimationCurve self)
{
    AnimationCurve* curve = self.RecordOrRaise();
    if (curve == nullptr)
        return nullptr;
    const size_t count = curve->GetKeyCount();
    ScriptingArrayPtr keys = ScriptingArrayNew(GetMonoManager().GetCommonClasses().keyframe, sizeof(Keyframe), count);
    // The keys are copied as one block, which needs the same matching layout as in SetKeys. An
    // empty curve gives an array of length 0 and skips the copy, since GetKey(0) would have no key
    // to refer to.
    if (keys != nullptr && count != 0)
        memcpy(GetScriptingArrayElementPtr(keys, 0, sizeof(Keyframe)), &curve->GetKey(0), count * sizeof(Keyframe));
    return keys;
}

void AnimationCurve_CUSTOM_SmoothTangents(ScriptingAnimationCurve self, int index, float weight)
{
    // Smooths this one key with the script's weight and leaves its neighbours alone, whereas
    // AddKey smooths up to three keys with weight 0.
    if (AnimationCurve* curve = CurveWithKeyOrRaise(self, index, "SmoothTangents"))
        curve->SmoothTangents(index, weight);
}

ScriptingEnum<ManagedEnum::WrapMode> AnimationCurve_Get_Custom_PropPreWrapMode(ScriptingAnimationCurve self)
{
    AnimationCurve* curve = self.RecordOrRaise();
    // The wrap mode of the managed side is the curve's infinity setting under another name. The
    // number passes through without translation in the getters and setters, so both enums must
    // agree on their values.
    return curve != nullptr ? curve->GetPreInfinity() : 0;
}

void AnimationCurve_Set_Custom_PropPreWrapMode(ScriptingAnimationCurve self, ScriptingEnum<ManagedEnum::WrapMode> mode)
{
    if (AnimationCurve* curve = self.RecordOrRaise())
        curve->SetPreInfinity(mode);
}

ScriptingEnum<ManagedEnum::WrapMode> AnimationCurve_Get_Custom_PropPostWrapMode(ScriptingAnimationCurve self)
{
    AnimationCurve* curve = self.RecordOrRaise();
    return curve != nullptr ? curve->GetPostInfinity() : 0;
}

void AnimationCurve_Set_Custom_PropPostWrapMode(ScriptingAnimationCurve self, ScriptingEnum<ManagedEnum::WrapMode> mode)
{
    if (AnimationCurve* curve = self.RecordOrRaise())
        curve->SetPostInfinity(mode);
}

void RegisterInternalCalls_OrvixEngineAnimationCurve()
{
    // Each string has to match the class and method name of the managed declaration, since that
    // text is what ties a script's call to its function. The parameters must agree as well. A new
    // binding needs its function above and an entry here; the table is static, so it outlives this
    // call.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.AnimationCurve::Init", &AnimationCurve_CUSTOM_Init),
        BindInternalCall("OrvixEngine.AnimationCurve::Cleanup", &AnimationCurve_CUSTOM_Cleanup),
        BindInternalCall("OrvixEngine.AnimationCurve::Evaluate", &AnimationCurve_CUSTOM_Evaluate),
        BindInternalCall("OrvixEngine.AnimationCurve::AddKey", &AnimationCurve_CUSTOM_AddKey),
        BindInternalCall("OrvixEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal",
                         &AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal),
        BindInternalCall("OrvixEngine.AnimationCurve::INTERNAL_CALL_MoveKey",
                         &AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey),
        BindInternalCall("OrvixEngine.AnimationCurve::RemoveKey", &AnimationCurve_CUSTOM_RemoveKey),
        BindInternalCall("OrvixEngine.AnimationCurve::get_length", &AnimationCurve_Get_Custom_PropLength),
        BindInternalCall("OrvixEngine.AnimationCurve::SetKeys", &AnimationCurve_CUSTOM_SetKeys),
        BindInternalCall("OrvixEngine.AnimationCurve::GetKey_Internal", &AnimationCurve_CUSTOM_GetKey_Internal),
        BindInternalCall("OrvixEngine.AnimationCurve::GetKeys", &AnimationCurve_CUSTOM_GetKeys),
        BindInternalCall("OrvixEngine.AnimationCurve::SmoothTangents", &AnimationCurve_CUSTOM_SmoothTangents),
        BindInternalCall("OrvixEngine.AnimationCurve::get_preWrapMode", &AnimationCurve_Get_Custom_PropPreWrapMode),
        BindInternalCall("OrvixEngine.AnimationCurve::set_preWrapMode", &AnimationCurve_Set_Custom_PropPreWrapMode),
        BindInternalCall("OrvixEngine.AnimationCurve::get_postWrapMode", &AnimationCurve_Get_Custom_PropPostWrapMode),
        BindInternalCall("OrvixEngine.AnimationCurve::set_postWrapMode", &AnimationCurve_Set_Custom_PropPostWrapMode),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
