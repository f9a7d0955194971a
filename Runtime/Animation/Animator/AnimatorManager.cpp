#include "Runtime/Animation/Animator/AnimatorManager.h"

#include <cmath>
#include <memory>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Kernel/Controller/StateMachine.h"
#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Environment/RuntimeScratch.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Player/FramePhases.h"

namespace
{
AnimatorManager* s_AnimatorManager = nullptr;

void FixedFirstPassHook()
{
    if (s_AnimatorManager != nullptr)
        s_AnimatorManager->FixedUpdateFirstPass();
}
void FixedSecondPassHook()
{
    if (s_AnimatorManager != nullptr)
        s_AnimatorManager->FixedUpdateSecondPass();
}
void FirstPassHook()
{
    if (s_AnimatorManager != nullptr)
        s_AnimatorManager->UpdateFirstPass();
}
void SecondPassHook()
{
    if (s_AnimatorManager != nullptr)
        s_AnimatorManager->UpdateSecondPass();
}

// Frame phases of the four passes. The fixed first pass opens the fixed
// animation phase, right after FixedUpdate; the fixed second pass follows the
// physics steps in their phase (the physics module installs its steps first).
// The frame first pass follows Update, its delayed calls and the navigation
// obstacles; the second pass closes the animation phase, after the legacy
// animation that phase runs first, and before LateUpdate.
struct PassHook
{
    FramePhase phase;
    FramePhaseCallback callback;
};
const PassHook kPassHooks[] = {
    {kFramePhaseFixedAnimation, &FixedFirstPassHook},
    {kFramePhaseFixedPhysics, &FixedSecondPassHook},
    {kFramePhaseNavigationObstacles, &FirstPassHook},
    {kFramePhaseAnimation, &SecondPassHook},
};

void RemoveFromList(dynamic_array<Animator*>& list, bool physics, Animator& animator)
{
    const int index = animator.GetListIndex(physics);
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return;
    Animator* last = list.back();
    list[index] = last;
    last->SetListIndex(physics, index);
    list.pop_back();
    animator.SetListIndex(physics, -1);
}

bool IsPaused(float timeScale) { return std::fabs(timeScale) <= 1e-6f; }
}

AnimatorManager::AnimatorManager() : m_Normal(kMemAnimation), m_Physics(kMemAnimation) {}

void AnimatorManager::AddAnimator(Animator& animator)
{
    const Orvix::GameObject* go = animator.GetGameObjectPtr();
    if (!animator.GetEnabled() || go == nullptr || !go->IsActiveInHierarchy() || !animator.HasController())
        return;
    const bool physics = animator.GetUpdateMode() == Animator::kUpdateAnimatePhysics;
    dynamic_array<Animator*>& list = physics ? m_Physics : m_Normal;
    if (animator.GetListIndex(physics) != -1)
        return;
    animator.SetListIndex(physics, static_cast<int>(list.size()));
    list.push_back(&animator);
}

void AnimatorManager::RemoveAnimator(Animator& animator)
{
    RemoveFromList(m_Normal, false, animator);
    RemoveFromList(m_Physics, true, animator);
}

bool AnimatorManager::ShouldUpdateNormal(float deltaTime, float timeScale, float unscaledDeltaTime)
{
    return deltaTime > 0.0f || (IsPaused(timeScale) && unscaledDeltaTime > 0.0f);
}

void AnimatorManager::FixedUpdateFirstPass()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
    if (dt != 0.0f && !m_Physics.empty())
        UpdateAnimators(m_Physics.data(), m_Physics.size(), dt, true, false, 0.0f);
}

void AnimatorManager::FixedUpdateSecondPass()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
    if (dt != 0.0f && !m_Physics.empty())
        UpdateAnimators(m_Physics.data(), m_Physics.size(), dt, false, true, 0.0f);
}

void AnimatorManager::UpdateFirstPass() { UpdateNormal(true, false); }
void AnimatorManager::UpdateSecondPass() { UpdateNormal(false, true); }

void AnimatorManager::UpdateNormal(bool firstPass, bool secondPass)
{
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr || m_Normal.empty())
        return;
    const float dt = time->GetDeltaTime();
    const float unscaled = static_cast<float>(time->GetUnscaledDeltaTime());
    if (!ShouldUpdateNormal(dt, time->GetTimeScale(), unscaled))
        return;
    UpdateAnimators(m_Normal.data(), m_Normal.size(), dt, firstPass, secondPass, unscaled);
}

namespace
{
// How far ahead a pass asks for an Animator's lines: its own far enough for
// them to arrive before its records' address is read from them.
const size_t kObjectPrefetchDistance = 4;
const size_t kRecordsPrefetchDistance = 2;

void PrefetchAhead(Animator* const* animators, size_t count, size_t i)
{
    if (i + kObjectPrefetchDistance < count)
        animators[i + kObjectPrefetchDistance]->PrefetchObject();
    if (i + kRecordsPrefetchDistance < count)
        animators[i + kRecordsPrefetchDistance]->PrefetchRecords();
}

// `step(animator)` for each in order, the lines of those ahead asked for.
template<class Step>
void ForEachAnimator(Animator* const* animators, size_t count, Step step)
{
    for (size_t i = 0; i < count; ++i)
    {
        PrefetchAhead(animators, count, i);
        step(*animators[i]);
    }
}

template<class Step>
void ForEachAnimator(const dynamic_array<Animator*>& animators, Step step)
{
    ForEachAnimator(animators.data(), animators.size(), step);
}

// A step that reads deeper than the records (its state machines' records,
// its bindings and transforms) finds each level through the one before: a
// pass asks for each level one Animator further ahead than the next, the
// Animator and its records furthest. `prefetch(stage)` asks for a level,
// stage 0 the first below the records. Only for steps that run no script
// code: the lines ahead are read through records such code could free.
typedef void (Animator::*StagePrefetch)(int stage) const;

// Below this many in the pass's whole list the Animators' lines (some 6 KB
// each) stay in a core's cache from one pass to the next, and asking for
// them again only costs instructions: shorter lists ask for the Animator and
// its records alone.
const size_t kStagedPrefetchMinimum = 160;

template<class Step>
void ForEachAnimatorInStages(Animator* const* animators, size_t count, size_t listSize, size_t stages,
                             StagePrefetch prefetch, Step step)
{
    if (listSize < kStagedPrefetchMinimum)
    {
        ForEachAnimator(animators, count, step);
        return;
    }
    for (size_t i = 0; i < count; ++i)
    {
        if (i + stages + 2 < count)
            animators[i + stages + 2]->PrefetchObject();
        if (i + stages + 1 < count)
            animators[i + stages + 1]->PrefetchRecords();
        for (size_t stage = 0; stage < stages; ++stage)
            if (i + stages - stage < count)
                (animators[i + stages - stage]->*prefetch)(static_cast<int>(stage));
        step(*animators[i]);
    }
}

// The first pass's steps: the state machines' records below the records' arrays.
template<class Step>
void ForEachAnimatorEvaluating(Animator* const* animators, size_t count, size_t listSize, Step step)
{
    ForEachAnimatorInStages(animators, count, listSize, 2, &Animator::PrefetchForEvaluation, step);
}

// Writes: the bindings, their targets and the transforms.
template<class Write>
void ForEachAnimatorWriting(Animator* const* animators, size_t count, size_t listSize, Write write)
{
    ForEachAnimatorInStages(animators, count, listSize, 3, &Animator::PrefetchForWrite, write);
}

// One Animator's step takes well under a microsecond: a job of its own
// cost more than that to schedule and to move the Animator's records to
// another core, so each job steps a range of at least this many, in order.
const int kMinimumAnimatorsPerJob = 64;

float StepTime(const Animator& animator, float deltaTime, float unscaledDeltaTime)
{
    return animator.GetUpdateMode() == Animator::kUpdateUnscaledTime ? unscaledDeltaTime : deltaTime;
}

// The first pass's steps up to the end of the evaluation, back to back.
void StepThroughEvaluation(Animator& animator, float deltaTime, float unscaledDeltaTime)
{
    animator.PrepareInput(StepTime(animator, deltaTime, unscaledDeltaTime));
    if (!animator.StepsStateMachinesInJob())
        animator.EvaluateStateMachines();
    animator.EvaluateJob();
}

struct AnimatorBatch
{
    Animator* const* animators;
    void (Animator::*step)(); // null: StepThroughEvaluation, with the step times below
    float deltaTime;
    float unscaledDeltaTime;
    size_t listSize; // the whole list's, over every range
    JobRange ranges[kMaxJobRanges];
};

void RunAnimatorRange(void* userData, unsigned index)
{
    const AnimatorBatch& batch = *static_cast<const AnimatorBatch*>(userData);
    const JobRange& range = batch.ranges[index];
    Animator* const* animators = batch.animators + range.start;
    const size_t count = static_cast<size_t>(range.count);
    if (batch.step == nullptr)
        ForEachAnimatorEvaluating(animators, count, batch.listSize, [&batch](Animator& animator) {
            StepThroughEvaluation(animator, batch.deltaTime, batch.unscaledDeltaTime);
        });
    else if (batch.step == &Animator::WriteTransformsJob)
        ForEachAnimatorWriting(animators, count, batch.listSize,
                               [](Animator& animator) { animator.WriteTransformsJob(); });
    else if (batch.step == &Animator::EvaluateJob)
        ForEachAnimatorEvaluating(animators, count, batch.listSize, [](Animator& animator) { animator.EvaluateJob(); });
    else
        ForEachAnimator(animators, count, [&batch](Animator& animator) { (animator.*batch.step)(); });
}

// How many jobs a batch over `count` Animators takes, and their ranges; 1
// when no scheduler runs (tools, tests) or the whole list makes a single range.
int BatchJobCount(JobRange* ranges, size_t count)
{
    JobScheduler* scheduler = GetJobScheduler();
    return scheduler != nullptr ? scheduler->CalculateJobCount(ranges, static_cast<int>(count), kMinimumAnimatorsPerJob) : 1;
}

// Jobs over ranges of the Animators, the main thread waiting for all of
// them; on the calling thread when they make a single range.
void RunBatch(const dynamic_array<Animator*>& animators, void (Animator::*step)(), float deltaTime = 0.0f,
              float unscaledDeltaTime = 0.0f)
{
    if (animators.empty())
        return;
    AnimatorBatch batch;
    batch.animators = animators.data();
    batch.step = step;
    batch.deltaTime = deltaTime;
    batch.unscaledDeltaTime = unscaledDeltaTime;
    batch.listSize = animators.size();
    const int jobs = BatchJobCount(batch.ranges, animators.size());
    if (jobs <= 1)
    {
        batch.ranges[0].start = 0;
        batch.ranges[0].count = static_cast<int>(animators.size());
        RunAnimatorRange(&batch, 0);
        return;
    }
    JobFence fence;
    ScheduleJobForEach(fence, &RunAnimatorRange, &batch, jobs, nullptr, kJobHighPriority);
    SyncFence(fence);
}

// Runs `body` with immediate destruction disallowed, restoring the former setting.
template<class Body>
void WithDestroyImmediateDisallowed(Body body)
{
    const bool wasDisallowed = GetDestroyImmediateDisallowed();
    SetDestroyImmediateDisallowed(true);
    body();
    SetDestroyImmediateDisallowed(wasDisallowed);
}

// The lists of one pass, kept between frames so a steady frame allocates
// nothing. Script code reached from a pass may run another (Animator.Update
// from an event): that one takes lists of its own.
struct PassLists
{
    PassLists() : active(kMemAnimation), write(kMemAnimation) {}
    dynamic_array<Animator*> active;
    dynamic_array<Animator*> write;
    bool inUse = false;
};

class PassListsLease
{
public:
    PassListsLease()
    {
        PassLists& shared = RuntimeScratch<PassLists>();
        if (shared.inUse)
            m_Nested.reset(new PassLists());
        m_Lists = m_Nested != nullptr ? m_Nested.get() : &shared;
        m_Lists->inUse = true;
        m_Lists->active.clear();
        m_Lists->write.clear();
    }
    ~PassListsLease() { m_Lists->inUse = false; }
    PassLists& Get() { return *m_Lists; }

private:
    PassListsLease(const PassListsLease&) = delete;
    PassListsLease& operator=(const PassListsLease&) = delete;
    std::unique_ptr<PassLists> m_Nested;
    PassLists* m_Lists;
};

}

void AnimatorManager::UpdateAnimators(Animator* const* animators, size_t count, float deltaTime, bool firstPass,
                                      bool secondPass, float unscaledDeltaTime)
{
    // Script code reached from the pass (events, messages) may remove
    // Animators from the manager's list: walk a copy.
    PassListsLease lease;
    dynamic_array<Animator*>& active = lease.Get().active;
    active.reserve(count);
    bool stepsRunScripts = false, eventsOrMessages = false, moveScripts = false, inputOnMainThread = false;
    ForEachAnimator(animators, count, [&](Animator& animator) {
        if (!animator.EnsureBound() || animator.IsCulledCompletely())
            return;
        active.push_back(&animator);
        stepsRunScripts |= animator.StateMachineStepRunsScripts();
        eventsOrMessages |= animator.HasEventsOrBehaviours();
        moveScripts |= animator.HasAnimatorMoveScripts();
        // The input step waits for the pose's readers and may restore a
        // recorded frame: both stay on this thread.
        inputOnMainThread |= !animator.GetEvaluationFence().IsEmpty() || animator.GetRecorderMode() != kRecorderIdle;
    });
    JobRange ranges[kMaxJobRanges];
    // Root motion is applied in the same run when no script code runs before it either.
    bool moved = false;
    if (firstPass && !stepsRunScripts && BatchJobCount(ranges, active.size()) <= 1)
    {
        // Nothing runs script code before the evaluation ends and no job
        // takes part: each Animator only touches its own records, so its
        // steps run back to back while its lines are at hand, instead of
        // three passes that each fetch them again.
        moved = !eventsOrMessages && !moveScripts;
        ForEachAnimatorEvaluating(active.data(), active.size(), active.size(), [=](Animator& animator) {
            StepThroughEvaluation(animator, deltaTime, unscaledDeltaTime);
            if (moved && animator.IsBound())
                animator.ApplyRootMotion();
        });
    }
    else if (firstPass && !stepsRunScripts && !inputOnMainThread)
    {
        // The same over several ranges: each job steps its Animators through
        // the evaluation back to back (no step of them runs script code or
        // touches more than their own records); root motion, which moves
        // transforms and sends messages, follows on this thread.
        RunBatch(active, nullptr, deltaTime, unscaledDeltaTime);
    }
    else if (firstPass)
    {
        ForEachAnimator(active, [=](Animator& animator) {
            animator.PrepareInput(StepTime(animator, deltaTime, unscaledDeltaTime));
        });
        ForEachAnimator(active, [](Animator& animator) {
            if (!animator.StepsStateMachinesInJob())
                animator.EvaluateStateMachines();
        });
        RunBatch(active, &Animator::EvaluateJob);
    }
    // Without clip events or behaviours the pass for them has nothing to do.
    if (firstPass && eventsOrMessages)
    {
        WithDestroyImmediateDisallowed([&active]() {
            ForEachAnimator(active, [](Animator& animator) {
                animator.FireAnimationEvents();
                // Entered, updated and left states hear of it.
                if (animator.IsBound())
                    animator.SendStateMachineMessages(trovel::kOnStateEnter | trovel::kOnStateExit | trovel::kOnStateUpdate);
            });
        });
    }
    if (firstPass && !moved)
        ForEachAnimator(active, [](Animator& animator) {
            if (animator.IsBound())
                animator.ApplyRootMotion();
        });
    if (!secondPass)
        return;
    // Events and messages may have unbound some: the write list binds again.
    dynamic_array<Animator*>& write = lease.Get().write;
    write.reserve(count);
    int layerCount = 0;
    bool anyIKPass = false;
    for (size_t i = 0; i < count; ++i)
    {
        PrefetchAhead(animators, count, i);
        if (!animators[i]->EnsureBound())
            continue;
        // An unseen Animator is evaluated at most; its first evaluation ends all the same.
        if (!animators[i]->IsVisibleForCulling())
        {
            animators[i]->EndFirstEvaluation(StepTime(*animators[i], deltaTime, unscaledDeltaTime));
            continue;
        }
        write.push_back(animators[i]);
        animators[i]->MarkWritePending();
        if (!animators[i]->NeedsIKPass())
            continue;
        anyIKPass = true;
        if (animators[i]->GetLayerCount() > layerCount)
            layerCount = animators[i]->GetLayerCount();
    }
    // Only human rigs retarget: without one the batch would do nothing.
    if (anyIKPass)
        RunBatch(write, &Animator::RetargetJob);
    for (int layer = 0; layer < layerCount; ++layer)
        for (Animator* animator : write)
            if (animator->IsBound() && animator->NeedsIKPass() && animator->LayerHasIKPass(layer))
                animator->DoIKPass(layer);
    if (BatchJobCount(ranges, write.size()) <= 1)
    {
        // One range on this thread: an Animator whose finish reaches nothing
        // beyond itself finishes right after its write, while its lines are
        // at hand; the others finish after every write, in order (their
        // change walks may cover another's transforms).
        size_t waiting = 0;
        ForEachAnimatorWriting(write.data(), write.size(), write.size(), [&](Animator& animator) {
            animator.WriteTransformsJob();
            if (animator.FinishesAloneAfterWrite())
                animator.FinishWriteBack(StepTime(animator, deltaTime, unscaledDeltaTime));
            else
                write[waiting++] = &animator;
        });
        write.resize_uninitialized(waiting);
    }
    else
        RunBatch(write, &Animator::WriteTransformsJob);
    ForEachAnimator(write, [=](Animator& animator) {
        animator.FinishWriteBack(StepTime(animator, deltaTime, unscaledDeltaTime));
    });
}

AnimatorManager* GetAnimatorManagerPtr() { return s_AnimatorManager; }

void CreateAnimatorManager()
{
    if (s_AnimatorManager != nullptr)
        return;
    s_AnimatorManager = new AnimatorManager();
    for (const PassHook& hook : kPassHooks)
        AddFramePhaseCallback(hook.phase, hook.callback);
}

void DestroyAnimatorManager()
{
    for (const PassHook& hook : kPassHooks)
        RemoveFramePhaseCallback(hook.phase, hook.callback);
    delete s_AnimatorManager;
    s_AnimatorManager = nullptr;
}
