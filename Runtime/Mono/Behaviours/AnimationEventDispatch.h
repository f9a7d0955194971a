#pragma once
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"

struct AnimationEvent;
struct AnimatorStateInfo;
struct AnimatorClipInfo;
struct BehaviourMessageArguments;
class Object;
class AnimationState;
namespace Orvix
{
class Component;
}

// Animation events reach scripts here: the legacy animation state and the
// Animator hand every event they cross to FireAnimationEvent. Main thread.

// Calls the event's method on every script component of the player's game
// object, in component order, with the one argument the method's parameter
// asks for (float, int, string, enum, an engine object or a new script
// AnimationEvent). A missing method is passed over silently; a signature it
// cannot serve is reported and not called. False only when the game object
// is not active in the hierarchy.
bool FireAnimationEvent(AnimationEvent& event, Orvix::Component& player, AnimationState* state,
                        const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo);

// A new script AnimationEvent with the event's fields and, from its run-time
// fields, who fired it and the Animator's state and clip information; null
// without a managed runtime. The firing legacy state's own script object is
// left null.
ScriptingObjectPtr AnimationEventToScript(const AnimationEvent& event);
// The first seven fields of a script AnimationEvent; the object reference is
// the native object behind the script object (none for null or a script
// object without one). A null script event leaves `event` alone.
void AnimationEventFromScript(ScriptingObjectPtr scriptEvent, AnimationEvent& event);

// The Animator's form of FireAnimationEvent (no legacy state), which the
// animation clip calls for every event it crosses; installed with the module.
void FireAnimatorAnimationEvent(AnimationEvent& event, Orvix::Component& player, const AnimatorStateInfo* stateInfo,
                                const AnimatorClipInfo* clipInfo);

// State-machine behaviours, for the Animator (installed with the module): the
// call of one cached message method with the message's arguments (the
// Animator; the state information and layer, or the state machine's path
// hash), false when it did not run or raised (logged); and whether a
// behaviour is shared by all Animators rather than copied for each.
bool CallStateMachineBehaviourMethod(Object& behaviour, int cacheEntry, const BehaviourMessageArguments& arguments);
bool IsSharedStateMachineBehaviour(Object& behaviour);
