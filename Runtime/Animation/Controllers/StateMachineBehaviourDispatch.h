#pragma once
#include "Runtime/Core/Startup/EngineService.h"
#include <cstdint>

struct StateMachineBehaviourVectorDescription;
struct AnimatorStateInfo;
class Object;

// What the dispatcher needs of an Animator and its scripts: whether the
// Animator is still there (a behaviour may destroy or disable it), how many
// behaviours it holds, and the call of one behaviour's cached message method.
class StateMachineBehaviourInvoker
{
public:
    virtual ~StateMachineBehaviourInvoker() {}
    virtual bool IsAnimatorValid() = 0;
    virtual uint32_t GetBehaviourCount() = 0;
    // Calls the method in `cacheEntry` of the script class's message cache on
    // behaviour `index`. False when the behaviour is missing, not ready,
    // disabled, lacks the method, or the method raised (which the invoker logs).
    virtual bool InvokeBehaviour(uint32_t index, int cacheEntry) = 0;
    // Instance ID of the Animator for messages; 0 for none.
    virtual int32_t GetContextInstanceID() = 0;
};

// The message-cache entry of one message bit (OnStateEnter 21 ... OnStateMachineExit 27); -1 for anything else.
int GetBehaviourMessageCacheEntry(int32_t message);

// Sends `message` to the behaviours registered for (stateID, layerIndex):
// true when at least one method ran without raising. A value that is not a
// single known bit is reported as a warning and calls nothing.
bool DispatchBehaviourMessage(const StateMachineBehaviourVectorDescription& description, uint32_t stateID,
                              int32_t layerIndex, int32_t message, StateMachineBehaviourInvoker& invoker);

// The arguments of one message: the Animator, and either the state's
// information and layer (state messages) or the state machine's path hash
// (OnStateMachineEnter and OnStateMachineExit, whose `stateInfo` is null).
struct BehaviourMessageArguments
{
    Object* animator;
    const AnimatorStateInfo* stateInfo;
    int32_t layerOrPathHash;
};

// Runs the method in `cacheEntry` of the script class's message cache on the
// behaviour object: false when it has no script instance, is not ready or
// disabled, lacks the method, or the method raised (which the call logs).
// The scripting module installs it; without one no behaviour runs.
typedef bool (*BehaviourMethodCall)(Object& behaviour, int cacheEntry, const BehaviourMessageArguments& arguments);
EngineHookSlot<BehaviourMethodCall>& GetBehaviourMethodCallHook();
BehaviourMethodCall GetBehaviourMethodCall();

// Whether a behaviour object is one all Animators share (its script class
// carries the shared attribute) rather than a template each Animator copies.
// Installed by the scripting module; without one every behaviour is shared.
typedef bool (*BehaviourSharedQuery)(Object& behaviour);
EngineHookSlot<BehaviourSharedQuery>& GetBehaviourSharedQueryHook();
BehaviourSharedQuery GetBehaviourSharedQuery();
