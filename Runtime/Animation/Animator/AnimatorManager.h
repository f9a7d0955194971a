#pragma once
#include <cstddef>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

class Animator;

// Keeps the listed Animators and advances them from the player loop: the
// normal list once per frame, the physics list once per fixed step, each in
// a first pass (evaluate, events, messages, root motion) and a second pass
// (IK and write-back). The lists are unordered: removal moves the last entry
// into the freed place.
class AnimatorManager
{
public:
    AnimatorManager();

    // Listed only while enabled, active and given a controller.
    void AddAnimator(Animator& animator);
    void RemoveAnimator(Animator& animator);
    size_t GetNormalCount() const { return m_Normal.size(); }
    size_t GetPhysicsCount() const { return m_Physics.size(); }

    void FixedUpdateFirstPass();
    void FixedUpdateSecondPass();
    void UpdateFirstPass();
    void UpdateSecondPass();

    // Frame passes run with time moving, or paused (scale 0) with real time moving.
    static bool ShouldUpdateNormal(float deltaTime, float timeScale, float unscaledDeltaTime);
    static void UpdateAnimators(Animator* const* animators, size_t count, float deltaTime, bool firstPass,
                                bool secondPass, float unscaledDeltaTime);

private:
    void UpdateNormal(bool firstPass, bool secondPass);

    dynamic_array<Animator*> m_Normal;
    dynamic_array<Animator*> m_Physics;
};

// The one manager, created with the Animator class and installed in the
// player loop's animation phases; null before.
AnimatorManager* GetAnimatorManagerPtr();
void CreateAnimatorManager();
void DestroyAnimatorManager();
