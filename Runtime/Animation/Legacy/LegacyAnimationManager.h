#pragma once
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"

class Animation;

// Keeps the Animation components that should animate in two lists, one
// updated in the frame and one in each fixed step, and runs their update from
// the player loop. A component is in at most one list. Main thread.
class LegacyAnimationManager
{
public:
    LegacyAnimationManager();
    ~LegacyAnimationManager();

    // Appends the component to the physics-step or the frame list (leaving any other).
    void Add(Animation& animation, bool physics);
    bool IsInFrameList(Animation& animation);
    bool IsInPhysicsList(Animation& animation);
    // Updates the physics list inside a fixed step, else the frame list, at
    // the given time. A component removed during the pass before its turn is
    // skipped; one added during the pass waits for the next.
    void Update(double time, bool fixedStep);

private:
    LegacyAnimationManager(const LegacyAnimationManager&) = delete;
    LegacyAnimationManager& operator=(const LegacyAnimationManager&) = delete;
    static bool Contains(BehaviourListNode& list, BehaviourListNode& node);

    BehaviourListNode m_Frame;
    BehaviourListNode m_Physics;
};

// Null while the legacy animation is not started.
LegacyAnimationManager* GetLegacyAnimationManagerPtr();
// Creates the manager with its player-loop hooks; Stop deletes it and takes
// the hooks out.
void StartLegacyAnimation();
void StopLegacyAnimation();
// Both player-loop hooks: the current time of the TimeManager, the physics
// list inside a fixed step.
void UpdateLegacyAnimations();
// The clips' change hook: refreshes the range and events flag of every state
// playing the clip and marks it for rebinding; a clip going away (null)
// leaves its states without a clip.
void OnAnimationClipChanged(AnimationClip* clip, AnimationClipUserList& users);
