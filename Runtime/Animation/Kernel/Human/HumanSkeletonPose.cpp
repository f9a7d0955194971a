/*
 * Builds a skeleton's local pose from a human pose in a fixed order: bring the root and goals into
 * the parent space, pose the bones from muscles, measure the resulting body frame, then hang the
 * hips from it. The working pose carries the placed root and goals through to the caller. An
 * optional second pose replaces the muscles only after the hips are fixed.
 */
#include "Runtime/Animation/Kernel/Human/HumanSkeletonPose.h"

#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"

namespace trovel
{
namespace
{
xform ScaledIntoParent(const xform& parent, xform x, float scale)
{
    // Only the translation is scaled, since human poses store positions independent of body size.
    x.t = x.t * scale;
    return XformMul(parent, x);
}

void PoseBodyMuscles(const Human* human, HumanPose* working, SkeletonPose* local)
{
    FoldMissingBoneMuscles(human, working);
    ApplyHumanPoseMuscles(human, working, local);
}
}

void HumanPoseToSkeletonPose(const Human* human, const HumanPose* pose, const HumanPose* second, const xform& x,
                             HumanPose* working, SkeletonPose* local, SkeletonPose* global)
{
    CopyHumanPose(working, pose, false);
    working->m_RootX = ScaledIntoParent(x, working->m_RootX, human->m_Scale);

    const HumanPose* goals = second != nullptr ? second : pose;
    for (int i = 0; i < kHumanGoalCount; ++i)
    {
        xform& goal = working->m_GoalArray[i].m_X;
        goal = ScaledIntoParent(x, goals->m_GoalArray[i].m_X, human->m_Scale);
        if (i == kLeftFootGoal || i == kRightFootGoal)
        {
            // Foot goals name the sole; the foot bone sits its height above it.
            const float height = GetFootHeight(human, i == kLeftFootGoal);
            goal.t = goal.t - QuatRotate(goal.q, float4(height * goal.s.x, 0.0f, 0.0f, 0.0f));
        }
    }

    // Nodes that no muscle drives keep the values copied here.
    SkeletonPoseCopy(human->m_SkeletonPose.Get(), local);
    PoseBodyMuscles(human, working, local);
    SkeletonPoseLocalToGlobal(human->m_Skeleton.Get(), local, global);

    // Place the hips so that the posed body's frame lands on the body frame.
    xform body = ComputeHumanRootX(human, global);
    body.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    const int32_t hips = human->m_HumanBoneIndex[kHips];
    // Stores the hips relative to the measured body frame. Node 0 receives the wanted body frame
    // at the end, which carries the hips along. The hips bone must be mapped.
    local->m_X[hips] = XformInvMul(body, global->m_X[hips]);

    if (second != nullptr)
    {
        // Muscles only, so the root and goals placed above survive.
        CopyHumanPose(working, second, true);
        PoseBodyMuscles(human, working, local);
    }
    // The global pose still dates from before the hips were placed, so it must be recomputed
    // before anything reads it as current.
    local->m_X[0] = working->m_RootX;
}
}
