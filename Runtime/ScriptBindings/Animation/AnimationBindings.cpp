// Internal calls of OrvixEngine.Animation and OrvixEngine.AnimationState: the
// legacy animation component and the states it plays. A state's script
// object keeps the state's address in its first field and is made once per
// state; the state clears that field when it dies.

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

using ScriptingAnimationState = ScriptingRecordRef<ManagedClass::AnimationState, AnimationState>;

namespace
{
// The one script object of a state, made on first use.
ScriptingObjectPtr StateToScript(AnimationState* state)
{
    // A null state becomes a null script reference without an exception, which is how callers such
    // as GetState report that nothing was found. Without a scripting runtime there is nothing to
    // make an object with.
    if (state == nullptr || !IsScriptingRuntimeInstalled())
        return nullptr;
    IScriptingRuntime& runtime = GetScriptingRuntime();
    // A handle of 0 means that no script object was made for this state yet.
    if (state->GetScriptHandle() != 0)
    {
        // Handing back the existing object keeps its identity: two lookups of the same state give
        // the script the same reference, so comparing them works.
        if (ScriptingObjectPtr existing = runtime.GCHandleGetTarget(state->GetScriptHandle()))
            return existing;
    }
    ScriptingClassPtr klass = runtime.GetEngineClass("OrvixEngine", "AnimationState");
    // A missing class or a failed allocation leaves the state as it was, so a later call can try
    // again.
    ScriptingObjectPtr object = klass != nullptr ? runtime.ObjectNew(klass) : nullptr;
    if (object == nullptr)
        return nullptr;
    // The two are linked both ways: the object gets the state's address, which the AnimationState
    // calls below read, and the state gets a handle, through which the object can be found again
    // when the state dies.
    SetNativeHandleRecord(object, state);
    state->SetScriptHandle(runtime.GCHandleNew(object));
    return object;
}
}

// A dying state: its script object reads as destroyed from now on.
void ReleaseAnimationStateScript(uint32_t handle)
{
    // With the runtime gone there is no script object left to clear and no handle to give back.
    if (!IsScriptingRuntimeInstalled())
        return;
    IScriptingRuntime& runtime = GetScriptingRuntime();
    // The address is cleared before the handle is freed, because the handle is the only way to the
    // object here. A script may still hold that object; with a null address its later calls stop
    // at RecordOrRaise instead of reaching a dead state.
    SetNativeHandleRecord(runtime.GCHandleGetTarget(handle), nullptr);
    runtime.GCHandleFree(handle);
}

namespace
{
// Returns the string by value. Callers use Text(name).c_str() inside the call's argument list,
// where the temporary lives until the whole expression ends. The pointer is therefore good during
// the call but not after it, and must not be stored in a variable first.
EngineString Text(ScriptingStringPtr text) { return ScriptingStringToCpp(text); }
}

// --- Animation ---------------------------------------------------------------------------------
ORVIX_BINDING_GET(Animation, Animation_Get_Custom_PropClip, ScriptingRef<AnimationClip>, ObjectToScriptingObject(native->GetClip()))
ORVIX_BINDING_SET(Animation, Animation_Set_Custom_PropClip, ScriptingRef<AnimationClip>,
                  native->SetClip(ObjectCast<AnimationClip>(ScriptingObjectToObject(value))))
ORVIX_BINDING_GET(Animation, Animation_Get_Custom_PropPlayAutomatically, bool, native->GetPlayAutomatically())
ORVIX_BINDING_SET(Animation, Animation_Set_Custom_PropPlayAutomatically, bool, native->SetPlayAutomatically(value))
ORVIX_BINDING_GET(Animation, Animation_Get_Custom_PropWrapMode, ScriptingEnum<ManagedEnum::WrapMode>, native->GetWrapMode())
ORVIX_BINDING_SET(Animation, Animation_Set_Custom_PropWrapMode, ScriptingEnum<ManagedEnum::WrapMode>, native->SetWrapMode(value))
ORVIX_BINDING_GET(Animation, Animation_Get_Custom_PropIsPlaying, bool, native->IsPlaying())
ORVIX_BINDING_GET(Animation, Animation_Get_Custom_PropAnimatePhysics, bool, native->GetAnimatePhysics())
ORVIX_BINDING_SET(Animation, Animation_Set_Custom_PropAnimatePhysics, bool, native->SetAnimatePhysics(value))
ORVIX_BINDING_GET(Animation, Animation_Get_Custom_PropAnimateOnlyIfVisible, bool,
                  native->GetCullingType() == kAnimateWhenVisible)
ORVIX_BINDING_SET(Animation, Animation_Set_Custom_PropAnimateOnlyIfVisible, bool,
                  native->SetCullingType(value ? kAnimateWhenVisible : kAnimateAlways))
ORVIX_BINDING_GET(Animation, Animation_Get_Custom_PropCullingType, ScriptingEnum<ManagedEnum::AnimationCullingType>, native->GetCullingType())
ORVIX_BINDING_SET(Animation, Animation_Set_Custom_PropCullingType, ScriptingEnum<ManagedEnum::AnimationCullingType>, native->SetCullingType(value))

void Animation_CUSTOM_INTERNAL_CALL_Stop(ScriptingRef<Animation> self)
{
    // The pattern of the calls without a result: NativeOrRaise gives the component or null, and on
    // null the call does nothing more, since reporting the problem is the helper's part.
    if (Animation* animation = NativeOrRaise<Animation>(self))
        animation->Stop();
}

void Animation_CUSTOM_Internal_StopByName(ScriptingRef<Animation> self, ScriptingStringPtr name)
{
    // Has its own name beside the Stop without arguments because the table at the end binds calls
    // by name alone, with no parameter types to tell two overloads apart. The rewind pair is split
    // the same way.
    if (Animation* animation = self.NativeOrRaise())
        animation->Stop(Text(name).c_str());
}

void Animation_CUSTOM_Internal_RewindByName(ScriptingRef<Animation> self, ScriptingStringPtr name)
{
    if (Animation* animation = self.NativeOrRaise())
        animation->Rewind(Text(name).c_str());
}

void Animation_CUSTOM_INTERNAL_CALL_Rewind(ScriptingRef<Animation> self)
{
    if (Animation* animation = NativeOrRaise<Animation>(self))
        animation->Rewind();
}

void Animation_CUSTOM_INTERNAL_CALL_Sample(ScriptingRef<Animation> self)
{
    if (Animation* animation = NativeOrRaise<Animation>(self))
        animation->Sample();
}

bool Animation_CUSTOM_IsPlaying(ScriptingRef<Animation> self, ScriptingStringPtr name)
{
    Animation* animation = self.NativeOrRaise();
    // The null test comes first, so the component is not touched when it is missing. False then
    // means either "not playing" or "no component".
    return animation != nullptr && animation->IsPlaying(Text(name).c_str());
}

bool Animation_CUSTOM_Play(ScriptingRef<Animation> self, ScriptingStringPtr name, ScriptingEnum<ManagedEnum::PlayMode> mode)
{
    Animation* animation = self.NativeOrRaise();
    // The result is the component's own answer on whether it played the name; a missing component
    // gives false as well. The mode goes through as the script sent it.
    return animation != nullptr && animation->Play(Text(name).c_str(), mode);
}

void Animation_CUSTOM_CrossFade(ScriptingRef<Animation> self, ScriptingStringPtr name, float fadeLength, ScriptingEnum<ManagedEnum::PlayMode> mode)
{
    // Fade length and mode are handed on unchecked, so any limits on them are up to the component.
    // Unlike CrossFadeQueued, this gives the script no state back.
    if (Animation* animation = self.NativeOrRaise())
        animation->CrossFade(Text(name).c_str(), fadeLength, mode);
}

void Animation_CUSTOM_Blend(ScriptingRef<Animation> self, ScriptingStringPtr name, float targetWeight, float fadeLength)
{
    // Neither the target weight nor the fade length is clamped here: a weight of 1.5 reaches the
    // component as 1.5.
    if (Animation* animation = self.NativeOrRaise())
        animation->Blend(Text(name).c_str(), targetWeight, fadeLength);
}

ScriptingRef<ManagedClass::AnimationState> Animation_CUSTOM_CrossFadeQueued(ScriptingRef<Animation> self, ScriptingStringPtr name, float fadeLength,
                                                    ScriptingEnum<ManagedEnum::QueueMode> queue, ScriptingEnum<ManagedEnum::PlayMode> mode)
{
    Animation* animation = self.NativeOrRaise();
    // The state that comes back from queueing gets its script object here, made at this moment if
    // it has none. If the component returns no state, the script receives null and no exception.
    return animation != nullptr ? StateToScript(animation->CrossFadeQueued(Text(name).c_str(), fadeLength, queue, mode))
                                : nullptr;
}

ScriptingRef<ManagedClass::AnimationState> Animation_CUSTOM_PlayQueued(ScriptingRef<Animation> self, ScriptingStringPtr name, ScriptingEnum<ManagedEnum::QueueMode> queue, ScriptingEnum<ManagedEnum::PlayMode> mode)
{
    Animation* animation = self.NativeOrRaise();
    // The same path as CrossFadeQueued but without a fade length.
    return animation != nullptr ? StateToScript(animation->PlayQueued(Text(name).c_str(), queue, mode)) : nullptr;
}

void Animation_CUSTOM_AddClip(ScriptingRef<Animation> self, ScriptingRef<AnimationClip> clip, ScriptingStringPtr newName,
                              int firstFrame, int lastFrame, bool addLoopFrame)
{
    // The component is checked before the clip, and a failure returns at once, so one bad call
    // does not go on to raise a second time for the clip.
    Animation* animation = self.NativeOrRaise();
    if (animation == nullptr)
        return;
    // A missing clip raises too, and nothing is added. The frame range and the loop flag are
    // passed on as given, without a check that the first frame comes before the last.
    AnimationClip* native = NativeOrRaise<AnimationClip>(clip);
    if (native != nullptr)
        animation->AddClip(native, Text(newName).c_str(), firstFrame, lastFrame, addLoopFrame);
}

void Animation_CUSTOM_RemoveClip(ScriptingRef<Animation> self, ScriptingRef<AnimationClip> clip)
{
    Animation* animation = self.NativeOrRaise();
    if (animation == nullptr)
        return;
    // Removes by clip object; the clip has to be alive, as a missing one raises and leaves the
    // component unchanged.
    if (AnimationClip* native = NativeOrRaise<AnimationClip>(clip))
        animation->RemoveClip(native);
}

int Animation_CUSTOM_GetClipCount(ScriptingRef<Animation> self)
{
    Animation* animation = self.NativeOrRaise();
    // A missing component counts as having no clips, so a script loop over the count would not run
    // at all.
    return animation != nullptr ? animation->GetClipCount() : 0;
}

void Animation_CUSTOM_RemoveClip2(ScriptingRef<Animation> self, ScriptingStringPtr name)
{
    // Removes by name instead of by clip. The 2 in the call's name keeps it apart from RemoveClip
    // in the table, where each name stands for one function.
    if (Animation* animation = self.NativeOrRaise())
        animation->RemoveClip(Text(name).c_str());
}

bool Animation_CUSTOM_PlayDefaultAnimation(ScriptingRef<Animation> self, ScriptingEnum<ManagedEnum::PlayMode> mode)
{
    Animation* animation = self.NativeOrRaise();
    // Takes no clip name; which animation is the default one is left to the component, and only
    // the play mode comes from the script.
    return animation != nullptr && animation->PlayDefaultAnimation(mode);
}

void Animation_CUSTOM_INTERNAL_CALL_SyncLayer(ScriptingRef<Animation> self, int layer)
{
    if (Animation* animation = NativeOrRaise<Animation>(self))
        animation->SyncLayer(layer);
}

ScriptingRef<ManagedClass::AnimationState> Animation_CUSTOM_GetState(ScriptingRef<Animation> self, ScriptingStringPtr name)
{
    Animation* animation = self.NativeOrRaise();
    // An unknown name for which the component has no state gives a plain null, so scripts can use
    // this to test whether a state exists. GetStateAtIndex differs: it raises when there is no
    // state.
    return animation != nullptr ? StateToScript(animation->GetState(Text(name).c_str())) : nullptr;
}

ScriptingRef<ManagedClass::AnimationState> Animation_CUSTOM_GetStateAtIndex(ScriptingRef<Animation> self, int index)
{
    Animation* animation = self.NativeOrRaise();
    if (animation == nullptr)
        return nullptr;
    // The index is not compared with the state count here. The component's null answer is taken as
    // the sign that the index is out of range.
    AnimationState* state = animation->GetStateAtIndex(index);
    if (state == nullptr)
    {
        // A wrong index is reported as an exception, since StateToScript would otherwise turn the
        // null state into a silent null.
        RaiseOrvixException("Animation State out of bounds!");
        return nullptr;
    }
    return StateToScript(state);
}

int Animation_CUSTOM_GetStateCount(ScriptingRef<Animation> self)
{
    Animation* animation = self.NativeOrRaise();
    // The counterpart of GetStateAtIndex: scripts that walk the states take the upper limit from
    // here, and a missing component gives 0 and so no steps.
    return animation != nullptr ? animation->GetStateCount() : 0;
}

// The component keeps no bounds: zero centre and extents; setting only checks the object.
void Animation_CUSTOM_INTERNAL_get_localBounds(ScriptingRef<Animation> self, AABB* value)
{
    // The result goes out through the pointer and is written only when the component exists;
    // otherwise the caller's value stays as it was.
    if (self.NativeOrRaise() != nullptr)
        *value = AABB(Vector3f::zero, Vector3f::zero);
}

void Animation_CUSTOM_INTERNAL_set_localBounds(ScriptingRef<Animation> self, const AABB*)
{
    // Called just for its check, so the result is dropped. The bounds argument has no name because
    // it is not used: a script that sets bounds and reads them back still gets zeros.
    self.NativeOrRaise();
}

// --- AnimationState ----------------------------------------------------------------------------

bool AnimationState_Get_Custom_PropEnabled(ScriptingAnimationState self)
{
    // The pattern of all the state accessors below: RecordOrRaise takes the address kept in the
    // script object, which is null once ReleaseAnimationStateScript has cleared it. A getter then
    // returns a neutral value and a setter does nothing.
    AnimationState* native = self.RecordOrRaise();
    return native != nullptr ? native->GetEnabled() : false;
}

void AnimationState_Set_Custom_PropEnabled(ScriptingAnimationState self, bool value)
{
    if (AnimationState* native = self.RecordOrRaise())
        native->SetEnabled(value);
}

float AnimationState_Get_Custom_PropWeight(ScriptingAnimationState self)
{
    AnimationState* native = self.RecordOrRaise();
    // The 0 for a missing state is also a weight that a live state can have, so the number alone
    // does not tell the two apart.
    return native != nullptr ? native->GetWeight() : 0.0f;
}

void AnimationState_Set_Custom_PropWeight(ScriptingAnimationState self, float value)
{
    // Passed on without clamping to 0..1; a limit, if wanted, belongs in the state so that native
    // callers get it too.
    if (AnimationState* native = self.RecordOrRaise())
        native->SetWeight(value);
}

ScriptingEnum<ManagedEnum::WrapMode> AnimationState_Get_Custom_PropWrapMode(ScriptingAnimationState self)
{
    AnimationState* native = self.RecordOrRaise();
    // The 0 is just the neutral enum value for a missing state, not a wrap mode read from
    // anywhere.
    return native != nullptr ? native->GetWrapMode() : 0;
}

void AnimationState_Set_Custom_PropWrapMode(ScriptingAnimationState self, ScriptingEnum<ManagedEnum::WrapMode> value)
{
    if (AnimationState* native = self.RecordOrRaise())
        native->SetWrapMode(value);
}

float AnimationState_Get_Custom_PropTime(ScriptingAnimationState self)
{
    AnimationState* native = self.RecordOrRaise();
    // Time and normalized time are two separate questions to the state. This layer does not
    // convert one into the other and stores neither.
    return native != nullptr ? native->GetTime() : 0.0f;
}

void AnimationState_Set_Custom_PropTime(ScriptingAnimationState self, float value)
{
    if (AnimationState* native = self.RecordOrRaise())
        native->SetTime(value);
}

float AnimationState_Get_Custom_PropNormalizedTime(ScriptingAnimationState self)
{
    AnimationState* native = self.RecordOrRaise();
    return native != nullptr ? native->GetNormalizedTime() : 0.0f;
}

void AnimationState_Set_Custom_PropNormalizedTime(ScriptingAnimationState self, float value)
{
    // The value is handed over as it is, with no wrapping into 0..1 here, so 2.25 arrives as 2.25.
    if (AnimationState* native = self.RecordOrRaise())
        native->SetNormalizedTime(value);
}

float AnimationState_Get_Custom_PropSpeed(ScriptingAnimationState self)
{
    AnimationState* native = self.RecordOrRaise();
    return native != nullptr ? native->GetSpeed() : 0.0f;
}

void AnimationState_Set_Custom_PropSpeed(ScriptingAnimationState self, float value)
{
    if (AnimationState* native = self.RecordOrRaise())
        native->SetSpeed(value);
}

float AnimationState_Get_Custom_PropNormalizedSpeed(ScriptingAnimationState self)
{
    AnimationState* native = self.RecordOrRaise();
    // As with the two times, the state answers for both speed and normalized speed; neither is
    // worked out from the other here.
    return native != nullptr ? native->GetNormalizedSpeed() : 0.0f;
}

void AnimationState_Set_Custom_PropNormalizedSpeed(ScriptingAnimationState self, float value)
{
    if (AnimationState* native = self.RecordOrRaise())
        native->SetNormalizedSpeed(value);
}

float AnimationState_Get_Custom_PropLength(ScriptingAnimationState self)
{
    AnimationState* native = self.RecordOrRaise();
    // Scripts can only read the length: the table binds a getter for it and no setter.
    return native != nullptr ? native->GetLength() : 0.0f;
}

int AnimationState_Get_Custom_PropLayer(ScriptingAnimationState self)
{
    AnimationState* native = self.RecordOrRaise();
    // Layer 0 is returned for a missing state, though it can be a real layer as well.
    return native != nullptr ? native->GetLayer() : 0;
}

void AnimationState_Set_Custom_PropLayer(ScriptingAnimationState self, int value)
{
    if (AnimationState* native = self.RecordOrRaise())
        native->SetLayer(value);
}

ScriptingObjectPtr AnimationState_Get_Custom_PropClip(ScriptingAnimationState self)
{
    AnimationState* native = self.RecordOrRaise();
    // A clip is an engine object, so it is wrapped by ObjectToScriptingObject like the clip of the
    // component. StateToScript is only for states, which are plain records known by their address.
    // The clip of a state has no setter in the table.
    return native != nullptr ? ObjectToScriptingObject(native->GetClip()) : nullptr;
}

ScriptingStringPtr AnimationState_Get_Custom_PropName(ScriptingAnimationState self)
{
    AnimationState* native = self.RecordOrRaise();
    // Each read makes a new script string from the native name, so a script that needs the name
    // often does better to keep it. A missing state gives null, not an empty string.
    return native != nullptr ? ScriptingStringNew(native->GetName().c_str()) : nullptr;
}

void AnimationState_Set_Custom_PropName(ScriptingAnimationState self, ScriptingStringPtr value)
{
    // Changes the name on the state alone; whether lookups by name follow is decided by the
    // component, not here.
    if (AnimationState* native = self.RecordOrRaise())
        native->SetName(Text(value).c_str());
}

ScriptingEnum<ManagedEnum::AnimationBlendMode> AnimationState_Get_Custom_PropBlendMode(ScriptingAnimationState self)
{
    AnimationState* native = self.RecordOrRaise();
    return native != nullptr ? native->GetBlendMode() : 0;
}

void AnimationState_Set_Custom_PropBlendMode(ScriptingAnimationState self, ScriptingEnum<ManagedEnum::AnimationBlendMode> value)
{
    if (AnimationState* native = self.RecordOrRaise())
        native->SetBlendMode(value);
}

void AnimationState_CUSTOM_AddMixingTransform(ScriptingAnimationState self, ScriptingRef<Transform> mix, bool recursive)
{
    // The state is checked before the transform, in the same order as AddClip, so a destroyed
    // state ends the call before the second argument is looked at.
    AnimationState* state = self.RecordOrRaise();
    if (state == nullptr)
        return;
    // A missing transform raises and leaves the state's mixing set unchanged. The recursive flag
    // is passed on for the state to act on.
    if (Transform* transform = NativeOrRaise<Transform>(mix))
        state->AddMixingTransform(transform, recursive);
}

void AnimationState_CUSTOM_RemoveMixingTransform(ScriptingAnimationState self, ScriptingRef<Transform> mix)
{
    AnimationState* state = self.RecordOrRaise();
    if (state == nullptr)
        return;
    // Takes no recursive flag, unlike adding: the state is given just this one transform.
    if (Transform* transform = NativeOrRaise<Transform>(mix))
        state->RemoveMixingTransform(transform);
}

void RegisterInternalCalls_OrvixEngineAnimation()
{
    // Ties each script-side name to its native function, so a name has to match the script
    // declaration letter for letter. Properties with both accessors go through
    // ORVIX_BIND_PROPERTY; the read-only ones (isPlaying, length and the clip of a state) are
    // bound singly under their get_ name. Being static, the table outlives this call.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.Animation", "clip", Animation_Get_Custom_PropClip, Animation_Set_Custom_PropClip),
        ORVIX_BIND_PROPERTY("OrvixEngine.Animation", "playAutomatically", Animation_Get_Custom_PropPlayAutomatically,
                            Animation_Set_Custom_PropPlayAutomatically),
        ORVIX_BIND_PROPERTY("OrvixEngine.Animation", "wrapMode", Animation_Get_Custom_PropWrapMode,
                            Animation_Set_Custom_PropWrapMode),
        BindInternalCall("OrvixEngine.Animation::INTERNAL_CALL_Stop", &Animation_CUSTOM_INTERNAL_CALL_Stop),
        BindInternalCall("OrvixEngine.Animation::Internal_StopByName", &Animation_CUSTOM_Internal_StopByName),
        BindInternalCall("OrvixEngine.Animation::Internal_RewindByName", &Animation_CUSTOM_Internal_RewindByName),
        BindInternalCall("OrvixEngine.Animation::INTERNAL_CALL_Rewind", &Animation_CUSTOM_INTERNAL_CALL_Rewind),
        BindInternalCall("OrvixEngine.Animation::INTERNAL_CALL_Sample", &Animation_CUSTOM_INTERNAL_CALL_Sample),
        BindInternalCall("OrvixEngine.Animation::get_isPlaying", &Animation_Get_Custom_PropIsPlaying),
        BindInternalCall("OrvixEngine.Animation::IsPlaying", &Animation_CUSTOM_IsPlaying),
        BindInternalCall("OrvixEngine.Animation::Play", &Animation_CUSTOM_Play),
        BindInternalCall("OrvixEngine.Animation::CrossFade", &Animation_CUSTOM_CrossFade),
        BindInternalCall("OrvixEngine.Animation::Blend", &Animation_CUSTOM_Blend),
        BindInternalCall("OrvixEngine.Animation::CrossFadeQueued", &Animation_CUSTOM_CrossFadeQueued),
        BindInternalCall("OrvixEngine.Animation::PlayQueued", &Animation_CUSTOM_PlayQueued),
        BindInternalCall("OrvixEngine.Animation::AddClip", &Animation_CUSTOM_AddClip),
        BindInternalCall("OrvixEngine.Animation::RemoveClip", &Animation_CUSTOM_RemoveClip),
        BindInternalCall("OrvixEngine.Animation::GetClipCount", &Animation_CUSTOM_GetClipCount),
        BindInternalCall("OrvixEngine.Animation::RemoveClip2", &Animation_CUSTOM_RemoveClip2),
        BindInternalCall("OrvixEngine.Animation::PlayDefaultAnimation", &Animation_CUSTOM_PlayDefaultAnimation),
        BindInternalCall("OrvixEngine.Animation::INTERNAL_CALL_SyncLayer", &Animation_CUSTOM_INTERNAL_CALL_SyncLayer),
        BindInternalCall("OrvixEngine.Animation::GetState", &Animation_CUSTOM_GetState),
        BindInternalCall("OrvixEngine.Animation::GetStateAtIndex", &Animation_CUSTOM_GetStateAtIndex),
        BindInternalCall("OrvixEngine.Animation::GetStateCount", &Animation_CUSTOM_GetStateCount),
        ORVIX_BIND_PROPERTY("OrvixEngine.Animation", "animatePhysics", Animation_Get_Custom_PropAnimatePhysics,
                            Animation_Set_Custom_PropAnimatePhysics),
        ORVIX_BIND_PROPERTY("OrvixEngine.Animation", "animateOnlyIfVisible", Animation_Get_Custom_PropAnimateOnlyIfVisible,
                            Animation_Set_Custom_PropAnimateOnlyIfVisible),
        ORVIX_BIND_PROPERTY("OrvixEngine.Animation", "cullingType", Animation_Get_Custom_PropCullingType,
                            Animation_Set_Custom_PropCullingType),
        BindInternalCall("OrvixEngine.Animation::INTERNAL_get_localBounds", &Animation_CUSTOM_INTERNAL_get_localBounds),
        BindInternalCall("OrvixEngine.Animation::INTERNAL_set_localBounds", &Animation_CUSTOM_INTERNAL_set_localBounds),

        ORVIX_BIND_PROPERTY("OrvixEngine.AnimationState", "enabled", AnimationState_Get_Custom_PropEnabled,
                            AnimationState_Set_Custom_PropEnabled),
        ORVIX_BIND_PROPERTY("OrvixEngine.AnimationState", "weight", AnimationState_Get_Custom_PropWeight,
                            AnimationState_Set_Custom_PropWeight),
        ORVIX_BIND_PROPERTY("OrvixEngine.AnimationState", "wrapMode", AnimationState_Get_Custom_PropWrapMode,
                            AnimationState_Set_Custom_PropWrapMode),
        ORVIX_BIND_PROPERTY("OrvixEngine.AnimationState", "time", AnimationState_Get_Custom_PropTime,
                            AnimationState_Set_Custom_PropTime),
        ORVIX_BIND_PROPERTY("OrvixEngine.AnimationState", "normalizedTime", AnimationState_Get_Custom_PropNormalizedTime,
                            AnimationState_Set_Custom_PropNormalizedTime),
        ORVIX_BIND_PROPERTY("OrvixEngine.AnimationState", "speed", AnimationState_Get_Custom_PropSpeed,
                            AnimationState_Set_Custom_PropSpeed),
        ORVIX_BIND_PROPERTY("OrvixEngine.AnimationState", "normalizedSpeed", AnimationState_Get_Custom_PropNormalizedSpeed,
                            AnimationState_Set_Custom_PropNormalizedSpeed),
        BindInternalCall("OrvixEngine.AnimationState::get_length", &AnimationState_Get_Custom_PropLength),
        ORVIX_BIND_PROPERTY("OrvixEngine.AnimationState", "layer", AnimationState_Get_Custom_PropLayer,
                            AnimationState_Set_Custom_PropLayer),
        BindInternalCall("OrvixEngine.AnimationState::get_clip", &AnimationState_Get_Custom_PropClip),
        BindInternalCall("OrvixEngine.AnimationState::AddMixingTransform", &AnimationState_CUSTOM_AddMixingTransform),
        BindInternalCall("OrvixEngine.AnimationState::RemoveMixingTransform", &AnimationState_CUSTOM_RemoveMixingTransform),
        ORVIX_BIND_PROPERTY("OrvixEngine.AnimationState", "name", AnimationState_Get_Custom_PropName,
                            AnimationState_Set_Custom_PropName),
        ORVIX_BIND_PROPERTY("OrvixEngine.AnimationState", "blendMode", AnimationState_Get_Custom_PropBlendMode,
                            AnimationState_Set_Custom_PropBlendMode),
    };
    // The count comes from the array itself, so a new row needs no other change here.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
