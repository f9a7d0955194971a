// Internal calls of OrvixEngine.Motion and OrvixEngine.AnimationClip.

#include <vector>
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/ClipSampling.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/Behaviours/AnimationEventDispatch.h"
#include "Runtime/Mono/Behaviours/MonoScript.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

namespace
{
// Gives the managed class that GetEventsInternal needs for its result array. The class is read
// from the MonoManager's table of common classes, so the answer is null while there is no manager,
// and the caller must be ready for that.
ScriptingClassPtr AnimationEventClass()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().animationEvent : nullptr;
}
}

// --- Motion -----------------------------------------------------------------------------------
ORVIX_BINDING_GET(Motion, Motion_Get_Custom_PropAverageDuration, float, native->GetAverageDuration())
ORVIX_BINDING_GET(Motion, Motion_Get_Custom_PropAverageAngularSpeed, float, native->GetAverageAngularSpeed())
ORVIX_BINDING_GET_REF(Motion, Motion_CUSTOM_INTERNAL_get_averageSpeed, Vector3f, native->GetAverageSpeed())
ORVIX_BINDING_GET(Motion, Motion_Get_Custom_PropApparentSpeed, float, native->GetApparentSpeed())
ORVIX_BINDING_GET(Motion, Motion_Get_Custom_PropIsLooping, bool, native->IsLooping())
ORVIX_BINDING_GET(Motion, Motion_Get_Custom_PropLegacy, bool, native->IsLegacy())
ORVIX_BINDING_GET(Motion, Motion_Get_Custom_PropIsHumanMotion, bool, native->IsHumanMotion())
ORVIX_BINDING_GET(Motion, Motion_Get_Custom_PropIsAnimatorMotion, bool, false)

// No motion can be retargeted in this build.
bool Motion_CUSTOM_ValidateIfRetargetable(ScriptingRef<Motion> self, bool)
{
    // Called only for its side effect: a destroyed Motion raises the null-reference exception
    // here. The returned pointer is dropped because the answer is false either way. Without this
    // call a script holding a dead Motion would get a plain false and no exception.
    self.NativeOrRaise();
    return false;
}

// --- AnimationClip ----------------------------------------------------------------------------
void AnimationClip_CUSTOM_Internal_CreateAnimationClip(ScriptingRef<AnimationClip> self)
{
    // Builds the native half of a clip whose managed half already exists. The order matters: the
    // clip gets its instance ID, is reset, is tied to the managed object and only then is woken.
    AnimationClip* clip = NewObjectWithLabel<AnimationClip>(kMemBaseObject);
    // The null test stands first, so AssignNewInstanceID is never handed a null clip. If either
    // step fails, the function returns without raising anything, and self stays without a native
    // clip.
    if (clip == nullptr || Object::AssignNewInstanceID(clip) == nullptr)
        return;
    // Reset comes before the binding, so the managed object is never tied to a clip that has not
    // been reset.
    clip->Reset();
    BindScriptingObject(self, clip);
    // The wake-up runs last, when the clip has both its instance ID and its managed object, so
    // whatever it sets off can already find either one.
    clip->OnCreatedOrLoaded(kAwakeInstantiated);
}

// Poses a GameObject from the clip at one time. The time goes through as given, with no wrapping
// or clamping here; the clip's own wrap mode is passed beside it for the sampler to apply.
void AnimationClip_CUSTOM_SampleAnimation(ScriptingRef<AnimationClip> self, ScriptingRef<Orvix::GameObject> go, float time)
{
    // The GameObject is resolved before the clip, so when both are gone the exception is about the
    // GameObject and the clip is not looked up. The body tests for null and returns by itself, as
    // the other bodies do after a raise.
    Orvix::GameObject* gameObject = NativeOrRaise<Orvix::GameObject>(go);
    if (gameObject == nullptr)
        return;
    if (AnimationClip* clip = self.NativeOrRaise())
        SampleAnimation(*gameObject, *clip, time, clip->GetWrapMode());
}

// In these macros `native` is the fetched object and `value` the incoming argument, which is a
// pointer in the REF forms, hence *value for the bounds. Start and stop time are the two halves of
// one GetRange pair, while the length is asked for separately and not worked out here as stop
// minus start. The function names must agree with the registration table at the end.
ORVIX_BINDING_GET(AnimationClip, AnimationClip_Get_Custom_PropLength, float, native->GetLength())
ORVIX_BINDING_GET(AnimationClip, AnimationClip_Get_Custom_PropStartTime, float, native->GetRange().first)
ORVIX_BINDING_GET(AnimationClip, AnimationClip_Get_Custom_PropStopTime, float, native->GetRange().second)
ORVIX_BINDING_GET(AnimationClip, AnimationClip_Get_Custom_PropFrameRate, float, native->GetSampleRate())
ORVIX_BINDING_SET(AnimationClip, AnimationClip_Set_Custom_PropFrameRate, float, native->SetSampleRate(value))
ORVIX_BINDING_GET(AnimationClip, AnimationClip_Get_Custom_PropWrapMode, ScriptingEnum<ManagedEnum::WrapMode>, native->GetWrapMode())
ORVIX_BINDING_SET(AnimationClip, AnimationClip_Set_Custom_PropWrapMode, ScriptingEnum<ManagedEnum::WrapMode>, native->SetWrapMode(value))
ORVIX_BINDING_GET_REF(AnimationClip, AnimationClip_CUSTOM_INTERNAL_get_localBounds, AABB, native->GetBounds())
ORVIX_BINDING_SET_REF(AnimationClip, AnimationClip_CUSTOM_INTERNAL_set_localBounds, AABB, native->SetBounds(*value))
ORVIX_BINDING_GET(AnimationClip, AnimationClip_Get_Custom_PropLegacy, bool, native->IsLegacy())
ORVIX_BINDING_SET(AnimationClip, AnimationClip_Set_Custom_PropLegacy, bool, native->SetLegacy(value))
ORVIX_BINDING_GET(AnimationClip, AnimationClip_Get_Custom_PropHumanMotion, bool, native->IsHumanMotion())

void AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves(ScriptingRef<AnimationClip> self)
{
    // When the clip is gone the exception has already been raised inside the condition, so there
    // is no else branch.
    if (AnimationClip* clip = NativeOrRaise<AnimationClip>(self))
        clip->ClearCurves();
}

// The type names the nearest engine class among itself and its bases (-1
// when none); a script type also names its script.
void AnimationClip_CUSTOM_SetCurve(ScriptingRef<AnimationClip> self, ScriptingStringPtr relativePath, ScriptingRef<ManagedClass::Type> type,
                                   ScriptingStringPtr propertyName, ScriptingRef<ManagedClass::AnimationCurve> curve)
{
    // Failures are tested in a fixed order: the type, then the script, then the clip. A null type
    // therefore raises its exception even when the clip is destroyed too.
    if (type == nullptr)
    {
        RaiseNullException("(null)");
        return;
    }
    // Two steps lead from the managed Type to the native ID: Type to class, then class to engine
    // class ID. A Type without a class gives -1, the same value as a class with no engine base. -1
    // is not turned away here; it goes on to SetCurve.
    ScriptingClassPtr klass = GetScriptingRuntime().SystemTypeToClass(type);
    const int classID = klass != nullptr ? ClassIDOfScriptingClass(klass) : -1;
    // A script type needs its script; without one the clip is not looked at.
    int scriptID = 0;
    // Different script classes share the one ID ClassID_MonoBehaviour, so the ID alone cannot tell
    // them apart; the MonoScript's instance ID does. For a Transform curve, classID is Transform's
    // ID and scriptID stays 0. For a script class, classID is ClassID_MonoBehaviour and scriptID
    // is that script's instance ID.
    if (classID == ClassID_MonoBehaviour)
    {
        MonoManager* manager = GetMonoManagerPtr();
        // Having no MonoManager ends the same way as having no matching script: script is null and
        // the error below is logged.
        MonoScript* script = manager != nullptr ? manager->FindScriptByClass(klass) : nullptr;
        if (script == nullptr)
        {
            // This is a log entry and not an exception, so the calling script carries on with the
            // clip unchanged.
            ReportMessageAtLine("The script class couldn't be found", kLogModeError, __LINE__);
            return;
        }
        scriptID = script->GetInstanceID();
    }
    AnimationClip* clip = self.NativeOrRaise();
    if (clip == nullptr)
        return;
    // A null managed curve is accepted. It travels on as a null pointer, and SetCurve decides what
    // that means. Otherwise the native curve is reached through the managed object's handle
    // record.
    const AnimationCurve* native = curve != nullptr ? static_cast<const AnimationCurve*>(GetNativeHandleRecord(curve)) : nullptr;
    // Both c_str() pointers belong to temporary strings that live until the end of the call
    // statement. They are good during SetCurve but must not be used after it.
    ORVIX_ICALL_GUARD_BEGIN
    clip->SetCurve(ScriptingStringToCpp(relativePath).c_str(), classID, scriptID,
                   ScriptingStringToCpp(propertyName).c_str(), native);
    ORVIX_ICALL_GUARD_END
}

void AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity(ScriptingRef<AnimationClip> self)
{
    if (AnimationClip* clip = NativeOrRaise<AnimationClip>(self))
        clip->EnsureQuaternionContinuity();
}

// A null event has no fields to read: it raises NullReferenceException
// before the clip is touched.
void AnimationClip_CUSTOM_AddEventInternal(ScriptingRef<AnimationClip> self, ScriptingObjectPtr scriptEvent)
{
    if (scriptEvent == nullptr)
    {
        RaiseNullException("The event is null");
        return;
    }
    // The event's fields are read from the managed object before the clip is resolved, so a
    // destroyed clip is noticed only after the conversion.
    AnimationEvent event;
    AnimationEventFromScript(scriptEvent, event);
    if (AnimationClip* clip = self.NativeOrRaise())
    {
        // The event is a local of this function, so the reference given to AddEvent is good only
        // until the function returns.
        ORVIX_ICALL_GUARD_BEGIN
        clip->AddEvent(event);
        ORVIX_ICALL_GUARD_END
    }
}

// Every element is converted before the clip is looked at, so a null
// element leaves the clip's events as they were.
void AnimationClip_CUSTOM_SetEventsInternal(ScriptingRef<AnimationClip> self, ScriptingArrayPtr scriptEvents)
{
    // A null array counts as an empty one: the loop does not run, and SetEvents is called with a
    // size of 0.
    const size_t count = scriptEvents != nullptr ? GetScriptingArrayLength(scriptEvents) : 0;
    // The vector gets its full size up front so that each events[i] already exists when
    // AnimationEventFromScript fills it. Take three elements with the second one null: element 0
    // is converted, index 1 raises "Element 1 is null", and the function returns. The vector is
    // then discarded and the clip is not touched.
    std::vector<AnimationEvent> events(count);
    for (size_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr element = ScriptingArrayGetObject(scriptEvents, i);
        if (element == nullptr)
        {
            // The cast is needed because %d reads an int from the variable arguments, and i is a
            // size_t.
            RaiseNullException("Element %d is null", static_cast<int>(i));
            return;
        }
        AnimationEventFromScript(element, events[i]);
    }
    if (AnimationClip* clip = self.NativeOrRaise())
    {
        ORVIX_ICALL_GUARD_BEGIN
        clip->SetEvents(events.data(), events.size());
        ORVIX_ICALL_GUARD_END
    }
}

// Builds a new managed array with one managed event for each native one, in the clip's order. A
// clip without events gives an array of length 0. Null means that the clip is gone, the event
// class is unavailable or the array could not be made.
ScriptingArrayPtr AnimationClip_CUSTOM_GetEventsInternal(ScriptingRef<AnimationClip> self)
{
    // The clip is resolved before the class is tested, so a destroyed clip raises its exception
    // even while the class is unavailable. A missing class alone returns null without an exception
    // being raised here.
    AnimationClip* clip = self.NativeOrRaise();
    ScriptingClassPtr klass = AnimationEventClass();
    if (clip == nullptr || klass == nullptr)
        return nullptr;
    const std::vector<AnimationEvent>& events = clip->GetEvents();
    // The element size is that of a pointer because the array holds references to managed event
    // objects and not the event data itself.
    ScriptingArrayPtr array = ScriptingArrayNew(klass, sizeof(void*), events.size());
    // The array test sits in the loop condition: if the allocation failed, the loop is skipped and
    // the null array is returned as it is.
    for (size_t i = 0; array != nullptr && i < events.size(); ++i)
        ScriptingArraySetElement(array, i, AnimationEventToScript(events[i]));
    return array;
}

// Ties the managed method names to the functions above. Mono finds an internal call by this text,
// so a row's string must match the managed declaration exactly; a spelling mistake still builds
// and shows up only when a script makes the call.
void RegisterInternalCalls_OrvixEngineAnimationClip()
{
    // Being static, the table is built once, on the first call, and stays in memory after the
    // function returns.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Motion::get_averageDuration", &Motion_Get_Custom_PropAverageDuration),
        BindInternalCall("OrvixEngine.Motion::get_averageAngularSpeed", &Motion_Get_Custom_PropAverageAngularSpeed),
        BindInternalCall("OrvixEngine.Motion::INTERNAL_get_averageSpeed", &Motion_CUSTOM_INTERNAL_get_averageSpeed),
        BindInternalCall("OrvixEngine.Motion::get_apparentSpeed", &Motion_Get_Custom_PropApparentSpeed),
        BindInternalCall("OrvixEngine.Motion::get_isLooping", &Motion_Get_Custom_PropIsLooping),
        BindInternalCall("OrvixEngine.Motion::get_legacy", &Motion_Get_Custom_PropLegacy),
        BindInternalCall("OrvixEngine.Motion::get_isHumanMotion", &Motion_Get_Custom_PropIsHumanMotion),
        BindInternalCall("OrvixEngine.Motion::ValidateIfRetargetable", &Motion_CUSTOM_ValidateIfRetargetable),
        BindInternalCall("OrvixEngine.Motion::get_isAnimatorMotion", &Motion_Get_Custom_PropIsAnimatorMotion),

        BindInternalCall("OrvixEngine.AnimationClip::SampleAnimation", &AnimationClip_CUSTOM_SampleAnimation),
        BindInternalCall("OrvixEngine.AnimationClip::Internal_CreateAnimationClip",
                         &AnimationClip_CUSTOM_Internal_CreateAnimationClip),
        BindInternalCall("OrvixEngine.AnimationClip::get_length", &AnimationClip_Get_Custom_PropLength),
        BindInternalCall("OrvixEngine.AnimationClip::get_startTime", &AnimationClip_Get_Custom_PropStartTime),
        BindInternalCall("OrvixEngine.AnimationClip::get_stopTime", &AnimationClip_Get_Custom_PropStopTime),
        BindInternalCall("OrvixEngine.AnimationClip::get_frameRate", &AnimationClip_Get_Custom_PropFrameRate),
        BindInternalCall("OrvixEngine.AnimationClip::set_frameRate", &AnimationClip_Set_Custom_PropFrameRate),
        BindInternalCall("OrvixEngine.AnimationClip::INTERNAL_CALL_ClearCurves", &AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves),
        BindInternalCall("OrvixEngine.AnimationClip::SetCurve", &AnimationClip_CUSTOM_SetCurve),
        BindInternalCall("OrvixEngine.AnimationClip::INTERNAL_CALL_EnsureQuaternionContinuity",
                         &AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity),
        BindInternalCall("OrvixEngine.AnimationClip::get_wrapMode", &AnimationClip_Get_Custom_PropWrapMode),
        BindInternalCall("OrvixEngine.AnimationClip::set_wrapMode", &AnimationClip_Set_Custom_PropWrapMode),
        BindInternalCall("OrvixEngine.AnimationClip::INTERNAL_get_localBounds", &AnimationClip_CUSTOM_INTERNAL_get_localBounds),
        BindInternalCall("OrvixEngine.AnimationClip::INTERNAL_set_localBounds", &AnimationClip_CUSTOM_INTERNAL_set_localBounds),
        BindInternalCall("OrvixEngine.AnimationClip::get_legacy", &AnimationClip_Get_Custom_PropLegacy),
        BindInternalCall("OrvixEngine.AnimationClip::set_legacy", &AnimationClip_Set_Custom_PropLegacy),
        BindInternalCall("OrvixEngine.AnimationClip::get_humanMotion", &AnimationClip_Get_Custom_PropHumanMotion),
        BindInternalCall("OrvixEngine.AnimationClip::AddEventInternal", &AnimationClip_CUSTOM_AddEventInternal),
        BindInternalCall("OrvixEngine.AnimationClip::SetEventsInternal", &AnimationClip_CUSTOM_SetEventsInternal),
        BindInternalCall("OrvixEngine.AnimationClip::GetEventsInternal", &AnimationClip_CUSTOM_GetEventsInternal),
    };
    // The count is the table's size in bytes divided by the size of one entry, so a new row needs
    // no other change.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
