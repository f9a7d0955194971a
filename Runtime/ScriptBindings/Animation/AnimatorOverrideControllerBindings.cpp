// Internal calls of OrvixEngine.RuntimeAnimatorController and
// AnimatorOverrideController. Clips travel as references: an argument whose
// native object is gone counts as null.

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controllers/AnimatorOverrideController.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

namespace
{
// A null name matches no clip (an empty name could match an unnamed one).
EngineString NameArgument(ScriptingStringPtr name, bool& present)
{
    // Callers test present, not the text, because the returned string is empty both for a null
    // name and for a name of zero length.
    present = name != nullptr;
    return present ? ScriptingStringToUtf8(name) : EngineString();
}

// Gives null when the clip class cannot be found, so callers must check the array before filling
// it. A length of zero still asks for an array, which keeps an empty clip list distinct from a
// failure.
ScriptingArrayPtr NewClipArray(size_t length)
{
    ScriptingClassPtr klass = GetScriptingClassOfClassID(ClassID_AnimationClip);
    return klass != nullptr ? ScriptingArrayNew(klass, sizeof(void*), length) : nullptr;
}

// The clip that plays for `original`: its stored override when it has an
// entry (null when unset or gone), else the original itself.
AnimationClip* OverrideOf(const AnimatorOverrideController& controller, const PPtr<AnimationClip>& original)
{
    // The first matching entry wins. ClipListArray runs this scan once per original, so 50
    // originals against 50 entries cost up to 2500 comparisons.
    for (const AnimationClipOverride& entry : controller.GetOverrides())
    {
        // Matching by instance ID needs neither clip to be dereferenced, so an entry is found even
        // when its original no longer loads. A match ends the search whatever it holds: an entry
        // pairing A with null gives null, while A without an entry gives A.
        if (entry.m_OriginalClip.GetInstanceID() == original.GetInstanceID())
            return entry.m_OverrideClip.Dereference();
    }
    return original.Dereference();
}
}

void AnimatorOverrideController_CUSTOM_Internal_CreateAnimationSet(ScriptingRef<AnimatorOverrideController> self)
{
    AnimatorOverrideController* controller = NewObjectWithLabel<AnimatorOverrideController>(kMemAnimation);
    // The null test comes first so that AssignNewInstanceID never receives a null controller. Both
    // failures return before the binding step, leaving self unbound.
    if (controller == nullptr || Object::AssignNewInstanceID(controller) == nullptr)
        return;
    // The order matters: the controller has its instance ID and has been reset before script code
    // can reach it through self, and the binding is in place by the time OnCreatedOrLoaded runs.
    controller->Reset();
    BindScriptingObject(self, controller);
    controller->OnCreatedOrLoaded(kAwakeInstantiated);
}

// These macros define the getter and setter whose addresses are registered at the end. The names
// native and value are supplied by the macros, not declared here.
ORVIX_BINDING_GET(AnimatorOverrideController, AnimatorOverrideController_Get_Custom_PropRuntimeAnimatorController,
                  ScriptingRef<RuntimeAnimatorController>, ObjectToScriptingObject(native->GetSourceController()))
ORVIX_BINDING_SET(AnimatorOverrideController, AnimatorOverrideController_Set_Custom_PropRuntimeAnimatorController,
                  ScriptingRef<RuntimeAnimatorController>,
                  native->SetSourceController(ObjectCast<RuntimeAnimatorController>(ScriptingObjectToObject(value))))

ScriptingRef<AnimationClip> AnimatorOverrideController_CUSTOM_Internal_GetClipByName(ScriptingRef<AnimatorOverrideController> self, ScriptingStringPtr name,
                                                                            bool effective)
{
    // self is resolved before the name is examined, so a missing controller is reported even if
    // the name is null too. A null name alone just gives a null result.
    AnimatorOverrideController* controller = self.NativeOrRaise();
    bool present = false;
    const EngineString text = NameArgument(name, present);
    if (controller == nullptr || !present)
        return nullptr;
    return ObjectToScriptingObject(controller->GetClipByName(text.c_str(), effective));
}

void AnimatorOverrideController_CUSTOM_Internal_SetClipByName(ScriptingRef<AnimatorOverrideController> self, ScriptingStringPtr name,
                                                              ScriptingRef<AnimationClip> clip)
{
    AnimatorOverrideController* controller = self.NativeOrRaise();
    bool present = false;
    const EngineString text = NameArgument(name, present);
    // Only a missing controller or a null name drops the call. A null or destroyed clip is still
    // passed on, as null.
    if (controller != nullptr && present)
        controller->SetClipByName(text.c_str(), clip.Native());
}

// By clip: the clip's name stands for the first original of that name.
ScriptingRef<AnimationClip> AnimatorOverrideController_CUSTOM_Internal_GetClip(ScriptingRef<AnimatorOverrideController> self, ScriptingRef<AnimationClip> original,
                                                                      bool effective)
{
    AnimatorOverrideController* controller = self.NativeOrRaise();
    // Native, unlike NativeOrRaise above, is used for the argument because a missing original is
    // an ordinary case that gives null.
    AnimationClip* clip = original.Native();
    if (controller == nullptr || clip == nullptr)
        return nullptr;
    // Only the name is passed on, so the clip's identity is lost: with two originals called
    // "Walk", asking for the second gives the same answer as asking for the first. OverrideOf
    // compares instance IDs instead and does tell them apart.
    return ObjectToScriptingObject(controller->GetClipByName(clip->GetName(), effective));
}

void AnimatorOverrideController_CUSTOM_Internal_SetClip(ScriptingRef<AnimatorOverrideController> self, ScriptingRef<AnimationClip> original,
                                                        ScriptingRef<AnimationClip> replacement)
{
    AnimatorOverrideController* controller = self.NativeOrRaise();
    AnimationClip* clip = original.Native();
    // The two clips are treated differently: without an original there is no name to look up and
    // nothing happens, while a missing replacement is forwarded as null.
    if (controller != nullptr && clip != nullptr)
        controller->SetClipByName(clip->GetName(), replacement.Native());
}

namespace
{
// One element per clip of the overridden controller, in its order.
ScriptingArrayPtr ClipListArray(ScriptingRef<AnimatorOverrideController> self, bool overrides)
{
    AnimatorOverrideController* controller = self.NativeOrRaise();
    if (controller == nullptr)
        return nullptr;
    // Held by value, so the loop walks its own vector even if the controller's list changes while
    // clips are being dereferenced.
    const AnimationClipVector originals = controller->GetOriginalClipList();
    ScriptingArrayPtr array = NewClipArray(originals.size());
    // Testing the array in the loop condition skips the fill when no array could be made, and null
    // is returned.
    for (size_t i = 0; array != nullptr && i < originals.size(); ++i)
    {
        // Both modes walk the same originals, so index i in one result pairs with index i in the
        // other while the list is unchanged. With originals Walk and Run and one entry replacing
        // Run by Sprint, the results are Walk, Run and Walk, Sprint.
        AnimationClip* clip = overrides ? OverrideOf(*controller, originals[i]) : originals[i].Dereference();
        ScriptingArraySetElement(array, i, ObjectToScriptingObject(clip));
    }
    return array;
}
}

// The controller's clip list in order; an entry that does not load is null.
ScriptingArrayOf<AnimationClip> RuntimeAnimatorController_Get_Custom_PropAnimationClips(ScriptingRef<RuntimeAnimatorController> self)
{
    RuntimeAnimatorController* controller = self.NativeOrRaise();
    if (controller == nullptr)
        return nullptr;
    const AnimationClipVector& clips = controller->GetAnimationClips();
    ScriptingArrayPtr array = NewClipArray(clips.size());
    // Null clips are stored rather than skipped, so array positions stay equal to positions in the
    // controller's list.
    for (size_t i = 0; array != nullptr && i < clips.size(); ++i)
        ScriptingArraySetElement(array, i, ObjectToScriptingObject(clips[i].Dereference()));
    return array;
}

ScriptingArrayOf<AnimationClip> AnimatorOverrideController_CUSTOM_GetOriginalClips(ScriptingRef<AnimatorOverrideController> self)
{
    return ClipListArray(self, false);
}

ScriptingArrayOf<AnimationClip> AnimatorOverrideController_CUSTOM_GetOverrideClips(ScriptingRef<AnimatorOverrideController> self)
{
    return ClipListArray(self, true);
}

void RegisterInternalCalls_OrvixEngineAnimatorOverrideController()
{
    // Each string must match the script-side type and method exactly, since the compiler cannot
    // check it against the function beside it.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.RuntimeAnimatorController::get_animationClips",
                         &RuntimeAnimatorController_Get_Custom_PropAnimationClips),
        BindInternalCall("OrvixEngine.AnimatorOverrideController::Internal_CreateAnimationSet",
                         &AnimatorOverrideController_CUSTOM_Internal_CreateAnimationSet),
        BindInternalCall("OrvixEngine.AnimatorOverrideController::get_runtimeAnimatorController",
                         &AnimatorOverrideController_Get_Custom_PropRuntimeAnimatorController),
        BindInternalCall("OrvixEngine.AnimatorOverrideController::set_runtimeAnimatorController",
                         &AnimatorOverrideController_Set_Custom_PropRuntimeAnimatorController),
        BindInternalCall("OrvixEngine.AnimatorOverrideController::Internal_GetClipByName",
                         &AnimatorOverrideController_CUSTOM_Internal_GetClipByName),
        BindInternalCall("OrvixEngine.AnimatorOverrideController::Internal_SetClipByName",
                         &AnimatorOverrideController_CUSTOM_Internal_SetClipByName),
        BindInternalCall("OrvixEngine.AnimatorOverrideController::Internal_GetClip",
                         &AnimatorOverrideController_CUSTOM_Internal_GetClip),
        BindInternalCall("OrvixEngine.AnimatorOverrideController::Internal_SetClip",
                         &AnimatorOverrideController_CUSTOM_Internal_SetClip),
        BindInternalCall("OrvixEngine.AnimatorOverrideController::GetOriginalClips",
                         &AnimatorOverrideController_CUSTOM_GetOriginalClips),
        BindInternalCall("OrvixEngine.AnimatorOverrideController::GetOverrideClips",
                         &AnimatorOverrideController_CUSTOM_GetOverrideClips),
    };
    // The count is derived from the array, so a new row is registered without further edits. This
    // works only while kEntries is a true array, not a pointer.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
