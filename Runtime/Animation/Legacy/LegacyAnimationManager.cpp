/*
 * Keeps the registered Animation components in two circular lists, one for frame updates and one
 * for fixed steps, and updates the list that matches the current time step. StartLegacyAnimation
 * creates the manager and hooks one callback into both phases; StopLegacyAnimation undoes this.
 * Clip changes are passed on to the states that use the clip.
 */
#include "Runtime/Animation/Legacy/LegacyAnimationManager.h"

#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Player/FramePhases.h"

namespace
{
LegacyAnimationManager* s_Manager = nullptr;

const FramePhase kUpdatePhases[] = {kFramePhaseFixedAnimation, kFramePhaseAnimation};
}

LegacyAnimationManager::LegacyAnimationManager()
{
    m_Frame.MakeEmptyList();
    m_Physics.MakeEmptyList();
}

// The nodes belong to the components, so they are unlinked here or they would keep pointing at
// list heads that are gone.
LegacyAnimationManager::~LegacyAnimationManager()
{
    while (!m_Frame.IsEmptyList())
        m_Frame.next->Unlink();
    while (!m_Physics.IsEmptyList())
        m_Physics.next->Unlink();
}

void LegacyAnimationManager::Add(Animation& animation, bool physics)
{
    // Inserting before the head of a circular list appends at its end, so components update in the
    // order they were added.
    animation.GetManagerNode().InsertBefore(physics ? m_Physics : m_Frame);
}

bool LegacyAnimationManager::Contains(BehaviourListNode& list, BehaviourListNode& node)
{
    for (BehaviourListNode* n = list.next; n != &list; n = n->next)
        if (n == &node)
            return true;
    return false;
}

bool LegacyAnimationManager::IsInFrameList(Animation& animation) { return Contains(m_Frame, animation.GetManagerNode()); }

bool LegacyAnimationManager::IsInPhysicsList(Animation& animation)
{
    return Contains(m_Physics, animation.GetManagerNode());
}

void LegacyAnimationManager::Update(double time, bool fixedStep)
{
    BehaviourListNode& list = fixedStep ? m_Physics : m_Frame;
    BehaviourListNode pending;
    pending.MakeEmptyList();
    // The list is emptied into a local one first, so a component added during the updates goes
    // into the real list and waits for the next run.
    while (!list.IsEmptyList())
        list.next->InsertBefore(pending);
    while (!pending.IsEmptyList())
    {
        BehaviourListNode* node = pending.next;
        // Goes back before the update, so the component can then remove itself from its list and
        // no node is touched after the call.
        node->InsertBefore(list);
        static_cast<Animation*>(node->owner)->UpdateAnimation(time);
    }
}

LegacyAnimationManager* GetLegacyAnimationManagerPtr() { return s_Manager; }

void UpdateLegacyAnimations()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (s_Manager == nullptr || time == nullptr)
        return;
    // Serves both phases; the time manager's fixed step state, not the phase, picks the list.
    s_Manager->Update(time->GetCurTime(), time->IsUsingFixedTimeStep());
}

void OnAnimationClipChanged(AnimationClip* clip, AnimationClipUserList& users)
{
    // States have to hear of the change before the list is cleared, as it is the way to reach
    // them.
    users.ForEach([clip](AnimationState& state) { state.OnClipChanged(clip); });
    if (clip == nullptr)
        users.Clear();
}

void StartLegacyAnimation()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = new LegacyAnimationManager();
    for (FramePhase phase : kUpdatePhases)
        AddFramePhaseCallback(phase, &UpdateLegacyAnimations);
}

void StopLegacyAnimation()
{
    if (s_Manager == nullptr)
        return;
    // Callbacks go before the manager is deleted, and the pointer is reset so that a later start
    // creates a new one.
    for (FramePhase phase : kUpdatePhases)
        RemoveFramePhaseCallback(phase, &UpdateLegacyAnimations);
    delete s_Manager;
    s_Manager = nullptr;
}
