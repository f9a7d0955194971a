/*
 * Checks a loaded avatar constant from its skeletons outward and returns the name of the first
 * part whose pointers, counts or indices disagree, changing nothing. Each skeleton is checked
 * before the maps that point into it, since BoneNodeHolds reads m_Node with such an index. Absent
 * optional parts pass, but a human with bones needs more of them.
 */
#include "Runtime/Animation/Kernel/Avatar/AvatarConstantCheck.h"

#include <initializer_list>
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"

namespace trovel
{
namespace
{
// Node 0 is the root; any other node's parent comes before it (or is absent, -1).
bool SkeletonHolds(const Skeleton* skeleton)
{
    if (skeleton->m_Count != 0 && (skeleton->m_Node.IsNull() || skeleton->m_ID.IsNull()))
        return false;
    if (skeleton->m_AxesCount != 0 && skeleton->m_AxesArray.IsNull())
        return false;
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
    {
        const Node& node = skeleton->m_Node[i];
        // Node 0 can only have parent -1, and node 3 one of -1 to 2. A walk up the parents
        // therefore ends, as the one in HumanToAvatarSkeletonPose needs.
        if (node.m_ParentId < -1 || node.m_ParentId >= static_cast<int32_t>(i))
            return false;
        if (node.m_AxesId < -1 || node.m_AxesId >= static_cast<int32_t>(skeleton->m_AxesCount))
            return false;
    }
    return true;
}

bool PoseFits(const SkeletonPose* pose, const Skeleton* skeleton)
{
    // A missing pose passes, so callers that require one test for null themselves.
    return pose == nullptr || (pose->m_Count == skeleton->m_Count && (pose->m_Count == 0 || !pose->m_X.IsNull()));
}

bool IndexIn(int32_t index, uint32_t count)
{
    // -1 means no entry; with a count of 0 nothing else passes.
    return index >= -1 && index < static_cast<int32_t>(count);
}

bool IndicesIn(const int32_t* indices, uint32_t indexCount, uint32_t count)
{
    for (uint32_t i = 0; i < indexCount; ++i)
        if (!IndexIn(indices[i], count))
            return false;
    return true;
}

// A mapped bone's node has a joint frame: the passes read it without asking.
bool BoneNodeHolds(int32_t node, const Skeleton* skeleton)
{
    // The range test has to come first, as m_Node is read with the index. An unmapped bone, -1,
    // passes.
    return IndexIn(node, skeleton->m_Count) && (node == -1 || skeleton->m_Node[node].m_AxesId >= 0);
}

const char* FindHumanFault(const Human* human)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    if (skeleton == nullptr)
        return nullptr; // not a human
    if (!SkeletonHolds(skeleton))
        return "m_Human.m_Skeleton";
    // Without nodes there is nothing for the bone maps to point at, so the rest of the human is
    // not looked at.
    if (skeleton->m_Count == 0)
        return nullptr;
    // A human skeleton is one tree under node 0: the limb and twist passes
    // read every mapped bone's parent.
    for (uint32_t i = 1; i < skeleton->m_Count; ++i)
        if (skeleton->m_Node[i].m_ParentId < 0)
            return "m_Human.m_Skeleton";
    // This pose must exist for any human skeleton with nodes; PoseFits alone would let a null
    // through.
    if (human->m_SkeletonPose.IsNull() || !PoseFits(human->m_SkeletonPose.Get(), skeleton))
        return "m_Human.m_SkeletonPose";
    for (int bone = 0; bone < kLastBodyBone; ++bone)
    {
        // BoneNodeHolds lets -1 through for optional bones, so the required ones need the second
        // test.
        if (!BoneNodeHolds(human->m_HumanBoneIndex[bone], skeleton) ||
            (IsRequiredBodyBone(bone) && human->m_HumanBoneIndex[bone] == -1))
            return "m_Human.m_HumanBoneIndex";
        if (!IndexIn(human->m_ColliderIndex[bone], human->m_ColliderCount))
            return "m_Human.m_ColliderIndex";
    }
    // Either hand may be missing; the null test in the loop condition skips it.
    for (const Hand* hand : {human->m_LeftHand.Get(), human->m_RightHand.Get()})
        for (int bone = 0; hand != nullptr && bone < kHandBoneCount; ++bone)
            if (!BoneNodeHolds(hand->m_HandBoneIndex[bone], skeleton))
                return "m_HandBoneIndex";
    return nullptr;
}
}

const char* FindAvatarConstantFault(const AvatarConstant* constant)
{
    if (constant == nullptr)
        return nullptr;
    const Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    // Without a skeleton the count is 0, and the index tests below then accept nothing but -1.
    const uint32_t count = skeleton != nullptr ? skeleton->m_Count : 0;
    if (skeleton != nullptr && !SkeletonHolds(skeleton))
        return "m_AvatarSkeleton";
    if (skeleton != nullptr && !PoseFits(constant->m_AvatarSkeletonPose.Get(), skeleton))
        return "m_AvatarSkeletonPose";
    if (skeleton != nullptr && !PoseFits(constant->m_DefaultPose.Get(), skeleton))
        return "m_DefaultPose";
    // The passes of a human with bones write the avatar skeleton's pose, starting with its root.
    const bool humanWithBones = AvatarIsHuman(constant);
    if (humanWithBones && count == 0)
        return "m_AvatarSkeleton";
    if (humanWithBones && constant->m_AvatarSkeletonPose.IsNull())
        return "m_AvatarSkeletonPose";
    // An empty list counts as absent; a filled one needs one entry per node.
    if (constant->m_SkeletonNameIDCount != 0 && constant->m_SkeletonNameIDCount != count)
        return "m_SkeletonNameIDArray";
    const Human* human = constant->m_Human.Get();
    if (human != nullptr)
        if (const char* fault = FindHumanFault(human))
            return fault;
    const uint32_t humanCount = human != nullptr && !human->m_Skeleton.IsNull() ? human->m_Skeleton->m_Count : 0;
    // A forward map of another length is rebuilt by the avatar's consistency check.
    if (!IndicesIn(constant->m_HumanSkeletonIndexArray.Get(), constant->m_HumanSkeletonIndexCount, count))
        return "m_HumanSkeletonIndexArray";
    // The reverse map runs from avatar node to human node: its length is held against the avatar's
    // node count, its values against the human's.
    if ((constant->m_HumanSkeletonReverseIndexCount != 0 && constant->m_HumanSkeletonReverseIndexCount != count) ||
        !IndicesIn(constant->m_HumanSkeletonReverseIndexArray.Get(), constant->m_HumanSkeletonReverseIndexCount, humanCount))
        return "m_HumanSkeletonReverseIndexArray";
    if (!IndexIn(constant->m_RootMotionBoneIndex, count))
        return "m_RootMotionBoneIndex";
    const Skeleton* rootMotion = constant->m_RootMotionSkeleton.Get();
    if (rootMotion != nullptr && !SkeletonHolds(rootMotion))
        return "m_RootMotionSkeleton";
    // Never filled by a build: stored empty, which is as good as absent.
    const SkeletonPose* rootMotionPose = constant->m_RootMotionSkeletonPose.Get();
    if (rootMotion != nullptr && rootMotionPose != nullptr && rootMotionPose->m_Count != 0 && !PoseFits(rootMotionPose, rootMotion))
        return "m_RootMotionSkeletonPose";
    const uint32_t rootMotionCount = rootMotion != nullptr ? rootMotion->m_Count : 0;
    // One entry per root motion node, each value an avatar skeleton node, hence the two different
    // counts.
    if ((constant->m_RootMotionSkeletonIndexCount != 0 && constant->m_RootMotionSkeletonIndexCount != rootMotionCount) ||
        !IndicesIn(constant->m_RootMotionSkeletonIndexArray.Get(), constant->m_RootMotionSkeletonIndexCount, count))
        return "m_RootMotionSkeletonIndexArray";
    return nullptr;
}
}
