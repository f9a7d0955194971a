/*
 * Gives scripts access to an Animator's human pose, bones and root, and steers the root motion so
 * that a chosen body part lands on a target. The IK and body accessors go through ScriptPose,
 * which decides whether there is a pose to touch, so the getters fall back to neutral values and
 * the setters do nothing without one. MatchTarget turns a normalized window into stored match
 * state, which StepTargetMatch then consumes step by step, rewriting the record's root-motion
 * velocities until the match ends. Goal rotations cross between the solver's frame and the bone's
 * through one shared offset table, which target matching uses as well.
 */
#include "Runtime/Animation/Animator/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorEvaluation.h"
#include "Runtime/Animation/Animator/AnimatorHumanRig.h"
#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Animation/Animator/AnimatorSkinning.h"
#include "Runtime/Animation/Animator/AvatarSkeletonRig.h"
#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Avatars/AvatarRootSearch.h"
#include "Runtime/Animation/RendererCulling.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/ClipSampling.h"
#include "Runtime/Animation/Clips/GenericBindingCache.h"
#include "Runtime/Animation/Clips/AnimationSetBindings.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Avatar/RootMotion.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Animation/Controllers/RuntimeAnimatorController.h"
#include "Runtime/Animation/Controllers/StateMachineBehaviourDispatch.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Controller/StateMachine.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Scene/Lifecycle/CloneObject.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

#include "Runtime/Animation/Animator/AnimatorControllerRecords.h"

using namespace trovel;

namespace
{
// Target 0 is the root, 1 the body and 2 to 5 the four goals, so a goal's array index is the
// target minus 2: target 3 is goal 1.
const int kMatchTargetCount = 6;
}

// Places a window given as fractions of one loop on the state's running time, which counts loops.
// With start 0.2 and end 0.6, a state at 2.1 gets 2.2 to 2.6, one at 2.3 is already inside and
// gets 2.3 to 2.6, and one at 2.7 has missed it and gets the next loop's 3.2 to 3.6.
void MatchTargetWindow(float stateTime, float start, float end, float& begin, float& finish)
{
    const float loops = std::floor(stateTime);
    const float fraction = stateTime - loops;
    if (fraction <= start)
    {
        begin = loops + start;
        finish = loops + end;
    }
    else if (fraction < end)
    {
        begin = loops + fraction;
        finish = loops + end;
    }
    else
    {
        begin = loops + start + 1.0f;
        finish = loops + end + 1.0f;
    }
}

// Starts a match on layer 0's current state. The request is dropped silently when a match is
// running, nothing is bound, there are no layers or layer 0 is in a transition; a running match
// must end or be interrupted before another can start.
void Animator::MatchTarget(const Vector3f& position, const Quaternionf& rotation, int target,
                           const Vector3f& positionWeight, float rotationWeight, float start, float end)
{
    if (target >= kMatchTargetCount)
    {
        ErrorString("Invalid Target Index");
        return;
    }
    if (IsMatchingTarget() || !IsBound() || m_Records->layerCount == 0 || IsInTransition(0))
        return;
    AnimatorStateInfoRecord state;
    if (!GetAnimatorStateInfo(0, kCurrentState, state))
        return;
    float begin, finish;
    MatchTargetWindow(state.m_NormalizedTime, start, end, begin, finish);
    // A state that does not loop never reaches a window pushed into a later loop. At 0.7 with a
    // window of 0.2 to 0.6, begin becomes 1.2, past the end of 0.6, so no match starts.
    if (state.m_Loop == 0 && begin > end)
        return;
    m_MatchPositionWeight = positionWeight;
    m_MatchRotationWeight = rotationWeight;
    m_MatchStartTime = begin;
    m_MatchedStateHash = state.m_NameID;
    m_MatchPosition = position;
    const float length = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                                   rotation.w * rotation.w);
    // An all-zero quaternion has no direction and becomes identity. Other lengths are stored as
    // given, and StepTargetMatch normalizes them when it reads them.
    m_MatchRotation = length == 0.0f ? Quaternionf::identity() : rotation;
    m_MatchTargetIndex = target;
    // An end smaller than the start means the window runs over the loop's seam: start 0.8 and end
    // 0.2 at time 0.5 give begin 0.8 and finish 0.2, which becomes 1.2.
    m_MatchTargetTime = finish < begin ? finish + 1.0f : finish;
}

// Chooses the part and the normalized time without setting a start time or a matched state, which
// is what separates it from MatchTarget.
void Animator::SetTarget(int target, float normalizedTime)
{
    // A larger index would later pick a goal past the four: nothing is stored.
    if (target >= kMatchTargetCount)
    {
        ErrorString("Invalid Target Index");
        return;
    }
    if (IsBound() && IsMatchingTarget())
        ErrorString("Calling Animator::SetTarget while already Matching Target does not have any effect");
    m_MatchTargetIndex = target;
    m_MatchTargetTime = normalizedTime;
}

// With completeMatch the match stays active and just raises a flag for StepTargetMatch; otherwise
// it is cancelled at once and the root stays where it is.
void Animator::InterruptMatchTarget(bool completeMatch)
{
    // Completing is left to the next evaluation, which puts the part on its target.
    if (completeMatch)
    {
        m_MatchCompleted = true;
        return;
    }
    m_MatchStartTime = -1.0f;
    m_MatchedStateHash = -1;
}

namespace
{
// A goal's rotation is kept in the solver's frame and shown to scripts in the bone's.
const float4 kGoalRotationOffsets[4] = {
    float4(0.5f, -0.5f, 0.5f, 0.5f), float4(0.5f, -0.5f, 0.5f, 0.5f),
    float4(0.70710677f, 0.0f, 0.70710677f, 0.0f), float4(0.0f, 0.70710677f, 0.0f, 0.70710677f)};

Vector3f ToVector3(const float4& v) { return Vector3f(v.x, v.y, v.z); }
// The fourth component is zero so that it adds nothing when the vector goes through four-component
// arithmetic.
float4 FromVector3(const Vector3f& v) { return float4(v.x, v.y, v.z, 0.0f); }
Quaternionf ToQuaternion(const float4& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
float4 FromQuaternion(const Quaternionf& q) { return float4(q.x, q.y, q.z, q.w); }
}

// The gate for the script-facing pose accessors: null without a human, or outside the IK pass when
// inIKPass asks for that check. The pose returned is the record's own output, so writes through it
// change the result directly.
HumanPose* Animator::ScriptPose(bool inIKPass) const
{
    if (!IsHuman() || (inIKPass && !CheckIfInIKPass()))
        return nullptr;
    return m_Records->human->output->m_HumanPoseOutput;
}

// The index is checked before the pose is fetched, so a bad goal never reaches the array; it reads
// as zero, just as a call outside the IK pass does.
Vector3f Animator::GetIKPosition(int goal) const
{
    const HumanPose* pose = CheckGoalIndex(goal) ? ScriptPose(true) : nullptr;
    return pose != nullptr ? ToVector3(pose->m_GoalArray[goal].m_X.t) : Vector3f::zero;
}

void Animator::SetIKPosition(int goal, const Vector3f& position)
{
    if (HumanPose* pose = CheckGoalIndex(goal) ? ScriptPose(true) : nullptr)
        pose->m_GoalArray[goal].m_X.t = FromVector3(position);
}

// Multiplies by the goal's offset on the right to go from the solver's frame to the bone's.
// SetIKRotation multiplies by the conjugate, and as the offsets have unit length the two cancel: a
// rotation that is set reads back as the same rotation, normalized.
Quaternionf Animator::GetIKRotation(int goal) const
{
    const HumanPose* pose = CheckGoalIndex(goal) ? ScriptPose(true) : nullptr;
    if (pose == nullptr)
        return Quaternionf::identity();
    return ToQuaternion(QuatNormalize(QuatMul(pose->m_GoalArray[goal].m_X.q, kGoalRotationOffsets[goal])));
}

void Animator::SetIKRotation(int goal, const Quaternionf& rotation)
{
    if (HumanPose* pose = CheckGoalIndex(goal) ? ScriptPose(true) : nullptr)
        pose->m_GoalArray[goal].m_X.q =
            QuatNormalize(QuatMul(FromQuaternion(rotation), QuatConj(kGoalRotationOffsets[goal])));
}

float Animator::GetIKPositionWeight(int goal) const
{
    const HumanPose* pose = CheckGoalIndex(goal) ? ScriptPose(true) : nullptr;
    return pose != nullptr ? pose->m_GoalArray[goal].m_WeightT : 0.0f;
}

// The weight is stored as given, with no clamping here; the same holds for the rotation and hint
// weights.
void Animator::SetIKPositionWeight(int goal, float weight)
{
    if (HumanPose* pose = CheckGoalIndex(goal) ? ScriptPose(true) : nullptr)
        pose->m_GoalArray[goal].m_WeightT = weight;
}

float Animator::GetIKRotationWeight(int goal) const
{
    const HumanPose* pose = CheckGoalIndex(goal) ? ScriptPose(true) : nullptr;
    return pose != nullptr ? pose->m_GoalArray[goal].m_WeightR : 0.0f;
}

void Animator::SetIKRotationWeight(int goal, float weight)
{
    if (HumanPose* pose = CheckGoalIndex(goal) ? ScriptPose(true) : nullptr)
        pose->m_GoalArray[goal].m_WeightR = weight;
}

// A hint shares its goal's index and record, so the goal check covers hints too.
Vector3f Animator::GetIKHintPosition(int hint) const
{
    const HumanPose* pose = CheckGoalIndex(hint) ? ScriptPose(true) : nullptr;
    return pose != nullptr ? ToVector3(pose->m_GoalArray[hint].m_HintT) : Vector3f::zero;
}

void Animator::SetIKHintPosition(int hint, const Vector3f& position)
{
    if (HumanPose* pose = CheckGoalIndex(hint) ? ScriptPose(true) : nullptr)
        pose->m_GoalArray[hint].m_HintT = FromVector3(position);
}

float Animator::GetIKHintPositionWeight(int hint) const
{
    const HumanPose* pose = CheckGoalIndex(hint) ? ScriptPose(true) : nullptr;
    return pose != nullptr ? pose->m_GoalArray[hint].m_HintWeightT : 0.0f;
}

void Animator::SetIKHintPositionWeight(int hint, float weight)
{
    if (HumanPose* pose = CheckGoalIndex(hint) ? ScriptPose(true) : nullptr)
        pose->m_GoalArray[hint].m_HintWeightT = weight;
}

void Animator::SetLookAtPosition(const Vector3f& position)
{
    if (HumanPose* pose = ScriptPose(true))
        pose->m_LookAtPosition = FromVector3(position);
}

// The overall weight is multiplied into the body, head and eyes weights here and is not kept by
// itself, while the clamp weight is stored unscaled in the first component. Weight 0.5 with body
// 0.4, head 1, eyes 0 and clamp 0.6 stores (0.6, 0.2, 0.5, 0).
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight)
{
    if (HumanPose* pose = ScriptPose(true))
        pose->m_LookAtWeight = float4(clampWeight, weight * bodyWeight, weight * headWeight, weight * eyesWeight);
}

// The body accessors pass false to ScriptPose, so unlike the goals they also work outside the IK
// pass.
Vector3f Animator::GetBodyPosition() const
{
    const HumanPose* pose = ScriptPose(false);
    return pose != nullptr ? ToVector3(pose->m_RootX.t) : Vector3f::zero;
}

void Animator::SetBodyPosition(const Vector3f& position)
{
    if (HumanPose* pose = ScriptPose(false))
        pose->m_RootX.t = FromVector3(position);
}

// Normalized on reading, because SetBodyRotation stores what it is given.
Quaternionf Animator::GetBodyRotation() const
{
    const HumanPose* pose = ScriptPose(false);
    return pose != nullptr ? ToQuaternion(QuatNormalize(pose->m_RootX.q)) : Quaternionf::identity();
}

void Animator::SetBodyRotation(const Quaternionf& rotation)
{
    if (HumanPose* pose = ScriptPose(false))
        pose->m_RootX.q = FromQuaternion(rotation);
}

float Animator::GetFeetPivotActive() const { return IsBound() ? m_Records->feetPivotActive : 0.0f; }

// The value lives in the bound records, so a call while unbound is lost rather than remembered;
// the two setters below behave the same way.
void Animator::SetFeetPivotActive(float value)
{
    if (IsBound())
        m_Records->feetPivotActive = value;
}

bool Animator::GetStabilizeFeet() const { return IsBound() && m_Records->stabilizeFeet; }

void Animator::SetStabilizeFeet(bool value)
{
    if (IsBound())
        m_Records->stabilizeFeet = value;
}

bool Animator::GetLayersAffectMassCenter() const { return IsBound() && m_Records->layersAffectMassCenter; }

void Animator::SetLayersAffectMassCenter(bool value)
{
    if (IsBound())
        m_Records->layersAffectMassCenter = value;
}

float Animator::GetPivotWeight() const
{
    if (!IsBound())
        return 0.0f;
    // Only a human's feet move the pivot from the middle.
    return m_Records->human != nullptr ? m_Records->human->memory->m_PivotWeight : 0.5f;
}

float Animator::GetGravityWeight() const { return IsBound() ? m_Records->rootMotion.m_GravityWeight : 0.0f; }

// Needs a human avatar but no binding, since the height comes from the avatar asset. The avatar
// pointer is dereferenced only after HasHumanAvatar has passed.
float Animator::GetFeetBottomHeight(bool left) const
{
    const Avatar* avatar = GetAvatar();
    return HasHumanAvatar() ? GetFootHeight(avatar->GetAsset()->m_Human.Get(), left) : 0.0f;
}

Vector3f Animator::GetRootPosition() const { return IsBound() ? m_RootPosition : Vector3f::zero; }

void Animator::SetRootPosition(const Vector3f& position)
{
    if (IsBound())
        m_RootPosition = position;
}

// SetRootRotation stores the rotation unnormalized, so readers normalize it: this getter does, and
// so does StepTargetMatch.
Quaternionf Animator::GetRootRotation() const
{
    return IsBound() ? NormalizeSafe(m_RootRotation) : Quaternionf::identity();
}

void Animator::SetRootRotation(const Quaternionf& rotation)
{
    if (IsBound())
        m_RootRotation = rotation;
}

// Goes through two index tables: human bone to human skeleton node, then that node to an avatar
// skeleton node, whose transform the rig holds. A bone the avatar lacks, or an index outside
// either table, gives null.
Transform* Animator::GetBoneTransform(int humanBone) const
{
    if (!IsHuman())
        return nullptr;
    const AnimatorHumanRig& rig = *m_Records->human;
    const int32_t humanNode = GetAvatar()->GetHumanBoneNode(humanBone);
    // The sign is tested before the cast, since -1 would turn into a huge unsigned number.
    if (humanNode < 0 || static_cast<uint32_t>(humanNode) >= rig.avatar->m_HumanSkeletonIndexCount)
        return nullptr;
    const int32_t node = rig.avatar->m_HumanSkeletonIndexArray[humanNode];
    return node >= 0 && static_cast<uint32_t>(node) < rig.nodeCount ? rig.nodes[node] : nullptr;
}

// Looks in one of three places depending on the binding: the human rig's nodes, the exposed
// transforms of an optimised skeleton, or a fresh search of the hierarchy. The last allocates and
// searches on every call, so it is the expensive one.
bool Animator::IsBoneTransform(const Transform* transform) const
{
    const Avatar* avatar = GetAvatar();
    if (!IsBound() || transform == nullptr || avatar == nullptr || !avatar->IsValid() ||
        avatar->GetAsset()->m_AvatarSkeleton.IsNull())
        return false;
    if (m_Records->human != nullptr)
        return std::find(m_Records->human->nodes, m_Records->human->nodes + m_Records->human->nodeCount, transform) !=
               m_Records->human->nodes + m_Records->human->nodeCount;
    // Optimised away, the bones left are the exposed ones, no longer at their nodes' paths.
    if (m_Records->skeleton != nullptr && m_Records->skeleton->exposed != nullptr)
    {
        const ExposedTransforms& exposed = *m_Records->skeleton->exposed;
        for (uint32_t i = 0; i < exposed.count; ++i)
            if (exposed.instanceIDs[i] == transform->GetInstanceID() && exposed.nodes[i] != -1)
                return true;
        return false;
    }
    Transform* root = GetAvatarRoot();
    const trovel::Skeleton& skeleton = *avatar->GetAsset()->m_AvatarSkeleton;
    // Entries that find no transform stay null. They cannot match, because a null argument was
    // turned away above.
    std::vector<Transform*> nodes(skeleton.m_Count + 1, nullptr);
    if (root != nullptr)
        FindAvatarNodeTransforms(skeleton, *root, nodes.data());
    return std::find(nodes.begin(), nodes.end(), transform) != nodes.end();
}

Quaternionf Animator::GetTargetRotation() const
{
    // A goal's target is shown in the bone's frame, as its IK rotation is.
    if (IsBound() && m_MatchTargetIndex >= 2 && m_MatchTargetIndex < kMatchTargetCount)
        return m_TargetRotation * ToQuaternion(QuatNormalize(kGoalRotationOffsets[m_MatchTargetIndex - 2]));
    return m_TargetRotation;
}

// A transition on layer 0 counts as no longer playing, even while the matched state is its source.
// The hash may equal the state's name, path or full path hash; MatchTarget itself stores the
// name's.
bool Animator::IsMatchedStatePlaying() const
{
    AnimatorStateInfoRecord state;
    if (IsInTransition(0) || !GetAnimatorStateInfo(0, kCurrentState, state))
        return false;
    return state.m_NameID == m_MatchedStateHash || state.m_PathID == m_MatchedStateHash ||
           state.m_FullPathID == m_MatchedStateHash;
}

// Bends this step's root motion so that the matched part closes its share of the remaining
// distance to the target. It reads the step's root motion and human pose, so both must be
// evaluated first, and it writes back velocities, so it must run before they are applied to the
// root.
void Animator::StepTargetMatch()
{
    // When the matched state is left, the match is turned into a completed one, so the code below
    // works with a full share instead of waiting for the window's end.
    if (IsMatchingTarget() && !IsMatchedStatePlaying())
        m_MatchCompleted = true;
    if (!IsMatchingTarget())
    {
        m_MatchCompleted = false;
        return;
    }
    if (!IsHuman())
    {
        // Nothing to steer: a completed match ends instead of blocking the next one.
        if (m_MatchCompleted)
            InterruptMatchTarget(false);
        m_MatchCompleted = false;
        return;
    }
    AnimatorControllerRecords& r = *m_Records;
    float time = 0.0f, duration = 1.0f;
    const LayerConstant* layer = GetLink(r.constant->m_LayerArray, r.constant->m_LayerCount, 0);
    if (layer != nullptr && layer->m_StateMachineIndex < r.machineCount)
    {
        time = r.memories[layer->m_StateMachineIndex]->m_CurrentStatePreviousTime;
        duration = r.memories[layer->m_StateMachineIndex]->m_CurrentStateDuration;
    }
    // Until the window opens, the root motion passes through unchanged.
    if (time < m_MatchStartTime)
    {
        m_MatchCompleted = false;
        return;
    }
    // The step's share of what is left of the window.
    const float remaining = std::max(m_MatchTargetTime - time, 0.0f);
    // With the window ending at 0.8, the state at 0.6, a duration of 2 seconds and a step of 0.1,
    // the step covers 0.05 of the remaining 0.2, a share of 0.25. A completed match, a used-up
    // window or a zero duration takes the whole remainder at once.
    float share = 1.0f;
    if (!m_MatchCompleted && remaining > 0.0f)
        share = duration > 0.0f ? Clamp01((r.stepDeltaTime / duration) / remaining) : 1.0f;

    // The matched part after the step, seen from the avatar root as the step leaves it.
    const HumanPose& pose = *r.human->output->m_HumanPoseOutput;
    const int target = m_MatchTargetIndex;
    xform part = r.rootMotion.m_TargetX;
    // A running match uses the part's place that the root motion carries for the target; a
    // completed one must land now, so it takes the part from the current pose. The root is its own
    // origin, hence the identity.
    if (m_MatchCompleted)
        part = target <= 0 ? xform() : target == 1 ? pose.m_RootX : pose.m_GoalArray[std::min(target, 5) - 2].m_X;
    // Goals are compared in the bone's frame, the one GetTargetRotation shows to scripts.
    if (target >= 2)
        part.q = QuatMul(part.q, kGoalRotationOffsets[std::min(target, 5) - 2]);
    // The human's proportions and the object's own scale give the world's units.
    const float4 toWorld = float4(m_RootScale.x, m_RootScale.y, m_RootScale.z, 1.0f) * r.human->avatar->m_Human->m_Scale;
    part.t = part.t * toWorld;
    part.t.w = 0.0f;

    RootMotionRecord& motion = r.rootMotion;
    // A step without time carries no motion to correct.
    if (motion.m_DeltaTime != 0.0f && toWorld.x != 0.0f && toWorld.y != 0.0f && toWorld.z != 0.0f && toWorld.w > 0.0f)
    {
        // The step in the avatar root's frame, in the world's units.
        xform step;
        GetDeltaX(step, motion);
        step.t = step.t * toWorld;
        const xform predicted = XformMul(step, part);
        const float4 rootQ = FromQuaternion(NormalizeSafe(m_RootRotation));
        // The target is brought into the frame of the root before the step, the same frame
        // predicted is in, so the two can be subtracted.
        const float4 wantedT = QuatRotate(QuatConj(rootQ), FromVector3(m_MatchPosition - m_RootPosition));
        const float4 wantedQ = QuatMul(QuatConj(rootQ), FromQuaternion(NormalizeSafe(m_MatchRotation)));
        // The root turns about the up axis only, so the character stays upright.
        const float4 error = QuatMul(wantedQ, QuatConj(predicted.q));
        const float4 yaw = float4(0.0f, error.y, 0.0f, error.w);
        // An error that is a half turn about a horizontal axis has neither y nor w, leaving no yaw
        // to normalize, so the turn is skipped.
        if (Dot4(yaw, yaw) > 1e-12f)
        {
            // A quaternion and its negative are the same rotation; picking the one with positive w
            // makes the root turn the shorter way.
            const float4 turn = QuatWeight(QuatNormalize(error.w < 0.0f ? -yaw : yaw), share * m_MatchRotationWeight);
            step.q = QuatNormalize(QuatMul(turn, step.q));
        }
        // Computed again after the turn, because turning the root also swings the part around it.
        // Using the earlier prediction would leave that swing uncorrected.
        const float4 reached = XformMul(step, part).t;
        // Each world axis moves by its own weight.
        const float4 miss = QuatRotate(rootQ, wantedT - reached);
        const Vector3f& weight = m_MatchPositionWeight;
        const float4 move = float4(miss.x * weight.x, miss.y * weight.y, miss.z * weight.z, 0.0f) * share;
        step.t = step.t + QuatRotate(QuatConj(rootQ), move);
        // Back to the avatar's own units, in which the record keeps its motion, before the
        // velocities are derived from the step.
        step.t = step.t / toWorld;
        step.t.w = 0.0f;
        SetVelocitiesFromDeltaX(motion, step);
    }
    m_MatchCompleted = false;
    // A full share ends the match, also when there was no motion to correct. Resetting the target
    // index makes GetTargetRotation return its rotation without a goal's offset.
    if (share >= 1.0f)
    {
        m_MatchStartTime = -1.0f;
        m_MatchedStateHash = -1;
        m_MatchTargetIndex = -1;
    }
}

// Returns the records' own pose once it is ready, which the caller must not release. Before that
// it builds one, but only if the caller passes temporary; a non-null value there afterwards means
// the caller owns the pose and hands it to ReleaseGlobalSkeletonPose.
const trovel::SkeletonPose* Animator::GetGlobalSkeletonPose(trovel::SkeletonPose** temporary) const
{
    if (temporary != nullptr)
        *temporary = nullptr;
    if (!IsBound())
        return nullptr;
    const AvatarConstant* avatar = nullptr;
    // A human with a transform hierarchy does not take this branch; it yields a pose only if there
    // is a skeleton record.
    if (m_Records->human != nullptr && !m_Records->human->hierarchy)
    {
        if (m_Records->human->memory->m_SkeletonPoseOutputReady)
            return m_Records->human->globalPose;
        avatar = m_Records->human->avatar;
    }
    else if (m_Records->skeleton != nullptr)
    {
        if (m_Records->skeleton->poseReady)
            return m_Records->skeleton->globalPose;
        avatar = m_Records->skeleton->avatar;
    }
    if (avatar == nullptr || temporary == nullptr)
        return nullptr;
    // Before this frame's pose exists: the avatar's own, standing where the root is.
    SkeletonPose* pose = SkeletonPoseCreate(avatar->m_AvatarSkeleton.Get(), AnimatorInternal::RecordAllocator());
    DefaultGlobalPose(*avatar, AvatarX(), *pose);
    *temporary = pose;
    return pose;
}

// Uses the same allocator that GetGlobalSkeletonPose created the pose with, so it is meant for
// poses received through temporary, not for the records' own.
void Animator::ReleaseGlobalSkeletonPose(trovel::SkeletonPose* temporary)
{
    SkeletonPoseDestroy(temporary, AnimatorInternal::RecordAllocator());
}
