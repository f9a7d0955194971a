/*
 * Allocates, wires up and frees the records an avatar is evaluated with. The constant comes first:
 * CreateAvatarConstant stores the given parts and builds the index maps between skeletons, and the
 * output and workspace creators then read it to decide which poses to allocate. AvatarIsHuman is
 * the switch they share, so human avatars get human poses and the others at most skeleton poses.
 * Each destroy function releases just what its creator allocated, so it has to be given the same
 * allocator.
 */
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"

#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"

namespace trovel
{
namespace
{
// An empty skeleton and a failed allocation both give null here. The callers test the pointer and
// store a count of 0 with it, so a count never promises entries that do not exist.
int32_t* AllocateIndexArray(uint32_t count, memory::Allocator& alloc)
{
    return count != 0 ? alloc.ConstructArray<int32_t>(count, 4) : nullptr;
}
}

void RootMotionRecordReset(RootMotionRecord& record)
{
    const xform previous = record.m_PrevMotionX;
    // The previous root and foot frames do go back to their defaults, so SamplePrevMotion has to
    // fill them again before ComputeHumanRootMotion reads them.
    record = RootMotionRecord();
    record.m_PrevMotionX = previous;
}

AvatarConstant* CreateAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose,
                                     Human* human, Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const xform& rootMotionBoneX, memory::Allocator& alloc)
{
    // The skeleton name ids and m_RootMotionSkeletonPose have no parameter here and stay as the
    // constructor leaves them.
    AvatarConstant* constant = alloc.Construct<AvatarConstant>(16);
    if (constant == nullptr)
        return nullptr;
    constant->m_AvatarSkeleton.Set(skeleton);
    constant->m_AvatarSkeletonPose.Set(skeletonPose);
    constant->m_DefaultPose.Set(defaultPose);
    constant->m_Human.Set(human);
    constant->m_RootMotionSkeleton.Set(rootMotionSkeleton);
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;
    // A human with a skeleton takes precedence over a root-motion bone, so at most one of the two
    // sets of index arrays is built.
    if (human != nullptr && !human->m_Skeleton.IsNull() && skeleton != nullptr)
    {
        const Skeleton* humanSkeleton = human->m_Skeleton.Get();
        // The forward map has one entry per human node and the reverse map one per avatar node.
        // With human nodes matched to avatar nodes 0, 2 and 3 of five, the forward map is 0, 2, 3
        // and the reverse map 0, -1, 1, 2, -1.
        int32_t* index = AllocateIndexArray(humanSkeleton->m_Count, alloc);
        int32_t* reverse = AllocateIndexArray(skeleton->m_Count, alloc);
        if (index != nullptr)
            SkeletonMatchNodes(index, humanSkeleton, skeleton);
        // The reverse map is computed from the forward one, so the matching above has to run
        // first.
        if (reverse != nullptr && index != nullptr)
            SkeletonInvertIndexMap(reverse, index, humanSkeleton, skeleton);
        constant->m_HumanSkeletonIndexCount = index != nullptr ? humanSkeleton->m_Count : 0;
        constant->m_HumanSkeletonIndexArray.Set(index);
        constant->m_HumanSkeletonReverseIndexCount = reverse != nullptr ? skeleton->m_Count : 0;
        constant->m_HumanSkeletonReverseIndexArray.Set(reverse);
    }
    else if (rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr && skeleton != nullptr)
    {
        int32_t* index = AllocateIndexArray(rootMotionSkeleton->m_Count, alloc);
        if (index != nullptr)
            SkeletonMatchNodes(index, rootMotionSkeleton, skeleton);
        constant->m_RootMotionSkeletonIndexCount = index != nullptr ? rootMotionSkeleton->m_Count : 0;
        constant->m_RootMotionSkeletonIndexArray.Set(index);
    }
    return constant;
}

void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& alloc)
{
    if (constant == nullptr)
        return;
    // Only the index arrays were allocated along with the constant. They go first because their
    // pointers are stored inside it.
    alloc.Deallocate(constant->m_HumanSkeletonIndexArray.Get());
    alloc.Deallocate(constant->m_HumanSkeletonReverseIndexArray.Get());
    alloc.Deallocate(constant->m_RootMotionSkeletonIndexArray.Get());
    alloc.Destroy(constant);
}

// A stored avatar always carries a human record; a generic one's has a skeleton without nodes.
bool AvatarIsHuman(const AvatarConstant* constant)
{
    return constant != nullptr && !constant->m_Human.IsNull() && !constant->m_Human->m_Skeleton.IsNull() &&
           constant->m_Human->m_Skeleton->m_Count != 0;
}

AvatarInput* CreateAvatarInput(memory::Allocator& alloc)
{
    return alloc.Construct<AvatarInput>(8);
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& alloc)
{
    alloc.Destroy(input);
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant*, memory::Allocator& alloc)
{
    // Nothing in the memory is sized by the avatar, which is why the constant is not used.
    return alloc.Construct<AvatarMemory>(16);
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& alloc)
{
    alloc.Destroy(memory);
}

AvatarOutput* CreateAvatarOutput(const AvatarConstant* constant, bool hasTransformHierarchy, memory::Allocator& alloc)
{
    AvatarOutput* output = alloc.Construct<AvatarOutput>(8);
    // Without a constant the output is still valid, but all its pointers stay null.
    if (output == nullptr || constant == nullptr)
        return output;
    const Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    const bool human = AvatarIsHuman(constant);
    // A generic avatar with a transform hierarchy gets no skeleton pose, so readers of
    // m_SkeletonPoseOutput have to expect null. A human one gets it in both cases.
    if (skeleton != nullptr && skeleton->m_Count != 0 && (!hasTransformHierarchy || human))
        output->m_SkeletonPoseOutput = SkeletonPoseCreate(skeleton, alloc);
    if (human)
    {
        output->m_HumanPoseBaseOutput = alloc.Construct<HumanPose>(16);
        output->m_HumanPoseOutput = alloc.Construct<HumanPose>(16);
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& alloc)
{
    if (output == nullptr)
        return;
    SkeletonPoseDestroy(output->m_SkeletonPoseOutput, alloc);
    // m_DynamicValues and m_MotionOutput are not created by CreateAvatarOutput and are not freed
    // here; whoever set them has to release them.
    alloc.Destroy(output->m_HumanPoseBaseOutput);
    alloc.Destroy(output->m_HumanPoseOutput);
    alloc.Destroy(output);
}

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* constant, memory::Allocator& alloc)
{
    AvatarWorkspace* workspace = alloc.Construct<AvatarWorkspace>(16);
    if (workspace == nullptr || constant == nullptr)
        return workspace;
    if (AvatarIsHuman(constant) && !constant->m_AvatarSkeleton.IsNull())
    {
        const Skeleton* body = constant->m_Human->m_Skeleton.Get();
        // These poses are sized by the human's skeleton, not the avatar's, so node indices need
        // the constant's index arrays to pass from one to the other.
        workspace->m_BodySkeletonPoseWs = SkeletonPoseCreate(body, alloc);
        workspace->m_BodySkeletonPoseWsA = SkeletonPoseCreate(body, alloc);
        workspace->m_BodySkeletonPoseWsB = SkeletonPoseCreate(body, alloc);
        workspace->m_HumanPoseWs = alloc.Construct<HumanPose>(16);
    }
    else if (constant->m_RootMotionBoneIndex != -1 && !constant->m_RootMotionSkeleton.IsNull())
    {
        const Skeleton* root = constant->m_RootMotionSkeleton.Get();
        workspace->m_RootMotionSkeletonPoseWsA = SkeletonPoseCreate(root, alloc);
        workspace->m_RootMotionSkeletonPoseWsB = SkeletonPoseCreate(root, alloc);
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& alloc)
{
    if (workspace == nullptr)
        return;
    SkeletonPoseDestroy(workspace->m_BodySkeletonPoseWs, alloc);
    SkeletonPoseDestroy(workspace->m_BodySkeletonPoseWsA, alloc);
    SkeletonPoseDestroy(workspace->m_BodySkeletonPoseWsB, alloc);
    SkeletonPoseDestroy(workspace->m_RootMotionSkeletonPoseWsA, alloc);
    SkeletonPoseDestroy(workspace->m_RootMotionSkeletonPoseWsB, alloc);
    // m_ControllerWorkspace is left alone, since it is bound from outside and not created with the
    // workspace.
    alloc.Destroy(workspace->m_HumanPoseWs);
    alloc.Destroy(workspace);
}
}
