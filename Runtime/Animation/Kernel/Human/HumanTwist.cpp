/*
 * Shifts twist between neighbouring limb bones without changing where the upper one points or how
 * the lower one is finally oriented. Each operation first records the child's rotation relative to
 * the parent of the upper bone, then edits the upper bone, and last recomputes the child's local
 * rotation to restore the recorded one. The scratch pose holds these intermediate rotations and is
 * overwritten along the chain.
 */
#include "Runtime/Animation/Kernel/Human/HumanTwist.h"

#include <cmath>
#include "Runtime/Animation/Kernel/Skeleton/AxesConversion.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Skeleton/PoseChain.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"

namespace trovel
{
namespace
{
const float kTwistRadToDeg = 57.2957795f;

int32_t TwistParent(const Skeleton* skeleton, int32_t node)
{
    return skeleton->m_Node[node].m_ParentId;
}

// The axes index is used directly, so the node must have axes.
const Axes& TwistAxes(const Skeleton* skeleton, int32_t node)
{
    return skeleton->m_AxesArray[skeleton->m_Node[node].m_AxesId];
}

// Rotations from `top` down to `node` in the space of top's parent.
void ComposeFromTop(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* scratch, int32_t top, int32_t node)
{
    // Identity in the parent's slot makes the chain start there, so no global pose is needed. That
    // slot is overwritten, so scratch must not be a pose whose global rotations are still wanted.
    const int32_t parent = TwistParent(skeleton, top);
    if (parent >= 0)
        scratch->m_X[parent].q = QuatIdentity();
    ChainLocalToGlobalRotation(skeleton, local, scratch, node, top);
}

// The child keeps its rotation `kept` in the top's parent space after the chain above it changed.
void KeepChildRotation(const Skeleton* skeleton, SkeletonPose* local, SkeletonPose* scratch, int32_t top, int32_t child,
                       const float4& kept)
{
    ComposeFromTop(skeleton, local, scratch, top, child);
    scratch->m_X[child].q = kept;
    // The child's direct parent is used, not top, so nodes lying between the two mapped bones are
    // accounted for. With turns about one axis, a parent at 30 degrees and a kept rotation of 50
    // give a local 20.
    const int32_t parent = TwistParent(skeleton, child);
    local->m_X[child].q = QuatNormalize(QuatMul(QuatConj(scratch->m_X[parent].q), kept));
}
}

void TwistSolve(const Human* human, SkeletonPose* local, SkeletonPose* scratch, int bone, int childBone, const float4& factor)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t nb = human->m_HumanBoneIndex[bone];
    const int32_t nc = human->m_HumanBoneIndex[childBone];
    const Axes& axes = TwistAxes(skeleton, nb);

    // Must run before the bone changes, because this is the rotation the child has to return to.
    ComposeFromTop(skeleton, local, scratch, nb, nc);
    const float4 childRotation = scratch->m_X[nc].q;

    const float4 previous = local->m_X[nb].q;
    float4 muscles = AxesToMuscles(axes, previous);
    // Component x is the twist. With a factor of 0.5, a value of 0.6 becomes 0.3 and the child
    // takes up the difference; a factor of 1 leaves the twist in place.
    muscles.x *= factor.x;
    float4 rotation = AxesFromMuscles(axes, muscles);
    // Only the twist may change, whatever the parameterisation's round-trip error.
    AlignBoneDirection(skeleton, previous, rotation, nb);
    local->m_X[nb].q = rotation;

    KeepChildRotation(skeleton, local, scratch, nb, nc, childRotation);
}

void HumanTwistRedistribute(const Human* human, SkeletonPose* local, SkeletonPose* scratch)
{
    // The order matters. With the lower pair done first, twist released by the upper bone stops in
    // the lower one; the other way round, part of it would be passed on to the hand or foot. Every
    // bone listed must be mapped.
    const struct
    {
        int bone, child;
        float Human::*factor;
    } pairs[] = {
        {kLeftLowerArm, kLeftHand, &Human::m_ForeArmTwist},   {kLeftUpperArm, kLeftLowerArm, &Human::m_ArmTwist},
        {kRightLowerArm, kRightHand, &Human::m_ForeArmTwist}, {kRightUpperArm, kRightLowerArm, &Human::m_ArmTwist},
        {kLeftLowerLeg, kLeftFoot, &Human::m_LegTwist},       {kLeftUpperLeg, kLeftLowerLeg, &Human::m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, &Human::m_LegTwist},     {kRightUpperLeg, kRightLowerLeg, &Human::m_UpperLegTwist},
    };
    for (const auto& pair : pairs)
    {
        const float f = human->*pair.factor;
        TwistSolve(human, local, scratch, pair.bone, pair.child, float4(f, f, f, f));
    }
}

void LimbTransferEndTwist(const Human* human, SkeletonPose* local, SkeletonPose* scratch, int midBone, int endBone,
                          float toleranceDegrees, int passCount)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t nm = human->m_HumanBoneIndex[midBone];
    const int32_t ne = human->m_HumanBoneIndex[endBone];
    const Axes& midAxes = TwistAxes(skeleton, nm);
    const Axes& endAxes = TwistAxes(skeleton, ne);

    ComposeFromTop(skeleton, local, scratch, nm, ne);
    const float4 endRotation = scratch->m_X[ne].q;
    // Every pass aligns to this entry rotation, so the mid bone's direction cannot drift over
    // several passes.
    const float4 midOnEntry = local->m_X[nm].q;

    float previous = 360.0f;
    for (int pass = 0; pass < passCount; ++pass)
    {
        // Takes the end joint's rotation into its axes frame, where the twist is the turn about x.
        // Dividing by w gives half-angle tangents, so v.x = 1 means a twist of 90 degrees.
        const float4 joint = QuatNormalize(QuatMul(QuatMul(QuatConj(endAxes.m_PreQ), local->m_X[ne].q), endAxes.m_PostQ));
        const float w = joint.w == 0.0f ? 0.000001f : joint.w;
        const float4 v(joint.x / w, joint.y / w, joint.z / w, 0.0f);
        const float twist = std::fabs(2.0f * std::atan(v.x)) * kTwistRadToDeg;
        if (twist < toleranceDegrees || (pass >= 2 && twist > previous))
            break;

        float4 endTarget, midCurrent;
        if (pass == 0)
        {
            // The first pass solves from both joints at neutral muscles, so its result does not
            // build on their current rotations.
            endTarget = AxesFromMuscles(endAxes, float4(0.0f, 0.0f, 0.0f, 0.0f));
            midCurrent = AxesFromMuscles(midAxes, float4(0.0f, 0.0f, 0.0f, 0.0f));
        }
        else
        {
            // The end bone's swing with its twist taken out (swing-then-twist split).
            const float d = 1.0f + v.x * v.x;
            // Solves joint = swing * twist for a swing without an x part. For v = (1, 1, 0), d is
            // 2 and the swing is (0, 0.5, 0.5, 1) before normalizing; multiplying it by the twist
            // (1, 0, 0, 1) gives v back.
            const float4 swing = QuatNormalize(float4(0.0f, (v.y - v.z * v.x) / d, (v.z + v.y * v.x) / d, 1.0f));
            endTarget = QuatNormalize(QuatMul(QuatMul(endAxes.m_PreQ, swing), QuatConj(endAxes.m_PostQ)));
            midCurrent = local->m_X[nm].q;
        }
        local->m_X[nm].q = midCurrent;
        local->m_X[ne].q = endTarget;
        ComposeFromTop(skeleton, local, scratch, nm, ne);
        const float4 chainEnd = scratch->m_X[ne].q;

        // Turns the mid bone by whatever separates the chain's end from the recorded end rotation.
        // The alignment then takes out any change of direction, which leaves only twist, and the
        // end bone absorbs the remainder.
        float4 mid = QuatNormalize(QuatMul(QuatMul(endRotation, QuatConj(chainEnd)), midCurrent));
        AlignBoneDirection(skeleton, midOnEntry, mid, nm);
        local->m_X[nm].q = mid;

        KeepChildRotation(skeleton, local, scratch, nm, ne, endRotation);
        previous = twist;
    }
}

void LimbSetEndRotation(const Human* human, const float4& goalRotation, int goal, SkeletonPose* local,
                        const SkeletonPose* global, SkeletonPose* scratch)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t ne = human->m_HumanBoneIndex[GetGoalBone(goal, 3)];
    const int32_t parent = TwistParent(skeleton, ne);
    // The global pose is only read. After this call its entries from the mid bone down no longer
    // match the local pose.
    local->m_X[ne].q = QuatNormalize(QuatMul(QuatConj(global->m_X[parent].q), goalRotation));
    LimbTransferEndTwist(human, local, scratch, GetGoalBone(goal, 2), GetGoalBone(goal, 3), 0.05f, 1);
}
}
