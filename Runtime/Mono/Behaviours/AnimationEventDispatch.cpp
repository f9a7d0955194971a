/*
 * Calls script methods for animation events and for state machine behaviours. Firing an event
 * walks the components of the player's GameObject, looks up the event's function name on each
 * script behaviour and calls the method with at most one argument, picked by its parameter's type.
 * If that type is the script event class, the native event is copied into a new script object by
 * field name; a second converter does the reverse. The event's pointers to its state, state
 * information and clip are filled in just around each call, because the conversion reads them.
 * State machine behaviours take a separate path through a cached method.
 */
#include "Runtime/Mono/Behaviours/AnimationEventDispatch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include "Runtime/Animation/Clips/AnimationEvent.h"
#include "Runtime/Animation/Controllers/StateMachineBehaviourDispatch.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// Values of the script event's source field.
enum AnimationEventSourceCode
{
    kAnimationEventNoSource = 0,
    kAnimationEventFiredByLegacy = 1,
    kAnimationEventFiredByAnimator = 2
};

// The address of a named field inside a script object; null when the class has no such field.
char* AnimationEventFieldAddress(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name)
{
    // The offset counts from the start of the object, so klass must be the object's own class or
    // one it derives from.
    ScriptingFieldPtr field = ScriptingClassGetField(klass, name);
    return field != nullptr ? reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field) : nullptr;
}

// The bytes are copied with no check of the script field's type, so T must have the same size as
// that field. A field the class lacks is skipped silently.
template<class T>
void WriteAnimationEventField(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, const T& value)
{
    if (char* at = AnimationEventFieldAddress(object, klass, name))
        std::memcpy(at, &value, sizeof(T));
}

// References are stored through ScriptingStoreReference, not by the raw byte copy that plain
// values get.
void WriteAnimationEventReference(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name,
                                  ScriptingObjectPtr value)
{
    if (char* at = AnimationEventFieldAddress(object, klass, name))
        ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(at), value);
}

// A missing field gives T(), which is 0 for the float and integer fields read here, so a caller
// cannot tell it from a stored zero.
template<class T>
T ReadAnimationEventField(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name)
{
    T value = T();
    if (const char* at = AnimationEventFieldAddress(object, klass, name))
        std::memcpy(&value, at, sizeof(T));
    return value;
}

ScriptingObjectPtr ReadAnimationEventReference(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name)
{
    ScriptingObjectPtr value = nullptr;
    if (const char* at = AnimationEventFieldAddress(object, klass, name))
        std::memcpy(&value, at, sizeof(value));
    return value;
}

// An unset reference, or one whose object is gone, reaches the script as null.
ScriptingObjectPtr AnimationEventReferenceToScript(const PPtr<Object>& reference)
{
    Object* object = reference.Dereference();
    return object != nullptr ? ObjectToScriptingObject(object) : nullptr;
}

const char kAnimationEventSignatureError[] =
    "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the parameter "
    "can only be: string, float, int, enum, Object and AnimationEvent.";

// Adds the argument the method's one parameter asks for; false (nothing
// added) for a parameter type that an event cannot serve.
bool AddAnimationEventArgument(ScriptingInvocation& invocation, ScriptingClassPtr parameterClass, const AnimationEvent& event)
{
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    // Rejected before the comparisons, since a null class would match any common class that is
    // itself null; AnimationEventToScript allows for a null animationEvent class too.
    if (parameterClass == nullptr)
        return false;
    // The basic types and the event class must match exactly, while engine objects also match by
    // inheritance. An enum is a class of its own and not systemInt32, so it needs its own test,
    // but it is served from the same intParameter.
    if (parameterClass == common.systemSingle)
        invocation.AddFloat(event.floatParameter);
    else if (parameterClass == common.systemInt32)
        invocation.AddInt(event.intParameter);
    else if (parameterClass == common.systemString)
        invocation.AddString(event.data.c_str());
    else if (parameterClass == common.animationEvent)
        invocation.AddObject(AnimationEventToScript(event));
    else if (parameterClass == common.engineObject || ScriptingClassIsSubclassOf(parameterClass, common.engineObject))
        invocation.AddObject(AnimationEventReferenceToScript(event.objectReferenceParameter));
    else if (ScriptingClassIsEnum(parameterClass))
        invocation.AddInt(event.intParameter);
    else
        return false;
    return true;
}

void CallAnimationEventMethod(MonoBehaviour& behaviour, const ScriptingMethod& method, const AnimationEvent& event)
{
    ScriptingInvocation invocation(method);
    invocation.object = behaviour.GetInstance();
    invocation.logContext = &behaviour;
    const int parameterCount = ScriptingMethodGetParamCount(method.method);
    // The parameter's type is read only when there is exactly one parameter. Two or more make this
    // false without touching the invocation, and the method is then reported instead of called.
    const bool served =
        parameterCount == 0 ||
        (parameterCount == 1 &&
         AddAnimationEventArgument(invocation, ScriptingClassFromType(ScriptingMethodGetParamType(method.method, 0)), event));
    if (!served)
    {
        // snprintf cuts the message at 1023 characters plus the terminator, so long function or
        // class names shorten the text and cannot overrun it.
        char text[1024];
        snprintf(text, sizeof(text), kAnimationEventSignatureError, event.functionName.c_str(),
                 behaviour.GetScriptClassName().c_str());
        ErrorStringWithContext(text, behaviour.GetInstanceID());
        return;
    }

    // A script must not destroy objects outright while the animation system walks them.
    const bool destroyImmediateWasDisallowed = GetDestroyImmediateDisallowed();
    SetDestroyImmediateDisallowed(true);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // Puts back the earlier value instead of false, so calls can nest: if a method called under
    // the guard fires another event, the inner call saves true and restores true, and the outer
    // call stays guarded until its own restore.
    SetDestroyImmediateDisallowed(destroyImmediateWasDisallowed);
    // A returned object may be an enumerator, which lets an event method run as a coroutine. This
    // comes after the flag is restored, so the guard covers the Invoke alone.
    if (exception == nullptr && result != nullptr)
        behaviour.StartCoroutineIfEnumerator(method, result);
}
}

// Returns null without a manager, without the script event class or when the object cannot be
// created; AddAnimationEventArgument then passes that null on as the argument.
ScriptingObjectPtr AnimationEventToScript(const AnimationEvent& event)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetCommonClasses().animationEvent : nullptr;
    if (klass == nullptr)
        return nullptr;
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    if (object == nullptr)
        return nullptr;

    WriteAnimationEventField(object, klass, "m_Time", event.time);
    WriteAnimationEventReference(object, klass, "m_FunctionName",
                                 reinterpret_cast<ScriptingObjectPtr>(ScriptingStringFromEngineString(event.functionName)));
    WriteAnimationEventReference(object, klass, "m_StringParameter",
                                 reinterpret_cast<ScriptingObjectPtr>(ScriptingStringFromEngineString(event.data)));
    WriteAnimationEventReference(object, klass, "m_ObjectReferenceParameter",
                                 AnimationEventReferenceToScript(event.objectReferenceParameter));
    WriteAnimationEventField(object, klass, "m_FloatParameter", event.floatParameter);
    WriteAnimationEventField(object, klass, "m_IntParameter", event.intParameter);
    WriteAnimationEventField(object, klass, "m_MessageOptions", event.messageOptions);

    // The legacy state is tested first because both pointers can be set: an event with a state and
    // a clip gets 1, one with just a clip gets 2, one with neither gets 0.
    const int32_t source = event.eventState != nullptr ? kAnimationEventFiredByLegacy
                           : event.eventClipInfo != nullptr ? kAnimationEventFiredByAnimator
                                                            : kAnimationEventNoSource;
    WriteAnimationEventField(object, klass, "m_Source", source);
    // The state information: the script value may be laid out wider than the
    // Animator's 28 bytes; what is not copied stays zero.
    char* stateInfoAt = AnimationEventFieldAddress(object, klass, "m_AnimatorStateInfo");
    char* clipInfoAt = AnimationEventFieldAddress(object, klass, "m_AnimatorClipInfo");
    // The gap between the two fields caps the copy so that it cannot run into the clip field. With
    // 28 bytes of state information and a gap of 36, 28 are copied; with a gap of 24, only 24. If
    // the clip field does not come after the state field, the gap means nothing and the copy is
    // skipped.
    if (stateInfoAt != nullptr && clipInfoAt != nullptr && event.eventStateInfo != nullptr && clipInfoAt > stateInfoAt)
        std::memcpy(stateInfoAt, event.eventStateInfo,
                    std::min<size_t>(sizeof(AnimatorStateInfo), static_cast<size_t>(clipInfoAt - stateInfoAt)));
    if (clipInfoAt != nullptr && event.eventClipInfo != nullptr)
    {
        // Works on a copy because the caller's clip information is const. An ID that no longer
        // resolves to an object becomes 0, so the script gets no stale ID.
        AnimatorClipInfo clip = *event.eventClipInfo;
        if (Object::IDToPointer(clip.m_ClipInstanceID) == nullptr)
            clip.m_ClipInstanceID = 0;
        std::memcpy(clipInfoAt, &clip, sizeof(clip));
    }
    return object;
}

// A null script event leaves the native one untouched; otherwise every field read here is
// overwritten. The source, state information and clip are not read back, so the event's three
// pointers keep their values.
void AnimationEventFromScript(ScriptingObjectPtr scriptEvent, AnimationEvent& event)
{
    if (scriptEvent == nullptr)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(scriptEvent);
    event.time = ReadAnimationEventField<float>(scriptEvent, klass, "m_Time");
    event.functionName = ScriptingStringToCpp(
        reinterpret_cast<ScriptingStringPtr>(ReadAnimationEventReference(scriptEvent, klass, "m_FunctionName")));
    event.data = ScriptingStringToCpp(
        reinterpret_cast<ScriptingStringPtr>(ReadAnimationEventReference(scriptEvent, klass, "m_StringParameter")));
    ScriptingObjectPtr reference = ReadAnimationEventReference(scriptEvent, klass, "m_ObjectReferenceParameter");
    Object* native = reference != nullptr ? static_cast<Object*>(GetScriptingObjectCachedPtr(reference)) : nullptr;
    // The reference is kept as an instance ID, 0 when the script object is null or has no native
    // object behind it.
    event.objectReferenceParameter.SetInstanceID(native != nullptr ? native->GetInstanceID() : 0);
    event.floatParameter = ReadAnimationEventField<float>(scriptEvent, klass, "m_FloatParameter");
    event.intParameter = ReadAnimationEventField<int32_t>(scriptEvent, klass, "m_IntParameter");
    event.messageOptions = ReadAnimationEventField<int32_t>(scriptEvent, klass, "m_MessageOptions");
}

// True means that the GameObject was active and its components were visited, even if none had the
// method. False means that nothing was called.
bool FireAnimationEvent(AnimationEvent& event, Orvix::Component& player, AnimationState* state,
                        const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo)
{
    Orvix::GameObject* go = player.GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy())
        return false;
    // Taken before any script runs, because go may dangle after a call and its ID could not be
    // read then.
    const int goInstanceID = go->GetInstanceID();
    // The count is read again after every component: methods may add components, which are visited too.
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(go->GetComponentAtIndex(i));
        // Skips native components and behaviours without a script instance. Whether a behaviour is
        // enabled is not checked here, unlike in CallStateMachineBehaviourMethod.
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        const ScriptingMethod method = behaviour->FindMessageMethod(event.functionName.c_str());
        if (method.method == nullptr)
            continue;
        // Set for each call from the parameters, which keep their values when the fields are
        // cleared below. Outside the call the fields are null, so the event does not hold on to
        // data that belongs to the caller.
        event.eventState = state;
        event.eventStateInfo = stateInfo;
        event.eventClipInfo = clipInfo;
        CallAnimationEventMethod(*behaviour, method, event);
        event.eventState = nullptr;
        event.eventStateInfo = nullptr;
        event.eventClipInfo = nullptr;
        // Looks the object up by ID and leaves before the loop condition can use go again.
        if (Object::IDToPointer(goInstanceID) == nullptr)
            break; // destroyed through a path that outright destruction does not guard
    }
    return true;
}

void FireAnimatorAnimationEvent(AnimationEvent& event, Orvix::Component& player, const AnimatorStateInfo* stateInfo,
                                const AnimatorClipInfo* clipInfo)
{
    // A legacy state hands itself along in the event.
    FireAnimationEvent(event, player, event.eventState, stateInfo, clipInfo);
}

// False covers both a method that was not called and one that threw; true means that it ran
// without an exception.
bool CallStateMachineBehaviourMethod(Object& object, int cacheEntry, const BehaviourMessageArguments& arguments)
{
    MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(&object);
    MonoScriptCache* cache = behaviour != nullptr ? behaviour->GetScriptCache() : nullptr;
    if (cache == nullptr || behaviour->GetInstance() == nullptr || !behaviour->GetEnabled())
        return false;
    const ScriptingMethod& method = cache->GetMethod(cacheEntry);
    if (method.method == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.object = behaviour->GetInstance();
    invocation.logContext = behaviour;
    invocation.AddObject(arguments.animator != nullptr ? ObjectToScriptingObject(arguments.animator) : nullptr);
    // The state information goes by value: each behaviour gets its own copy.
    AnimatorStateInfo stateInfo;
    if (arguments.stateInfo != nullptr)
    {
        // The copy is declared outside this block so that the address given to AddStruct is still
        // valid at Invoke. Without state information the argument is left out, not passed as null:
        // the method then gets the animator and the integer, two arguments instead of three.
        stateInfo = *arguments.stateInfo;
        invocation.AddStruct(&stateInfo);
    }
    invocation.AddInt(arguments.layerOrPathHash);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return exception == nullptr;
}

bool IsSharedStateMachineBehaviour(Object& object)
{
    MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(&object);
    MonoScriptCache* cache = behaviour != nullptr ? behaviour->GetScriptCache() : nullptr;
    // Only script behaviours are copied.
    return cache == nullptr || cache->isSharedBetweenAnimators;
}
