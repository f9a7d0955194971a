#pragma once
// A small humanoid for the kernel's human passes: a root node above the
// required bones (optionally a neck and both eyes), with simple joint frames.
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Tests/Animation/AnimationTestSupport.h"

namespace HumanoidRig
{
using namespace trovel;
using AnimationTest::HeapAllocator;

// A root node above the 15 required bones, every bone with an identity joint frame of type 1 and
// limits of +-1 rad; the feet's frames are 0.2 long (their height).
struct RequiredBonesRig
{
    Skeleton* skeleton = nullptr;
    SkeletonPose* reference = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    Human* human = nullptr;

    explicit RequiredBonesRig(bool withNeckAndEyes = false)
    {
        struct RigBone
        {
            int bone;
            int parentBone; // -1: the root node
            float x, y;
        };
        std::vector<RigBone> bones = {
            {kHips, -1, 0.0f, 1.0f},           {kSpine, kHips, 0.0f, 0.2f},
            {kHead, kSpine, 0.0f, 0.5f},       {kLeftUpperLeg, kHips, -0.1f, -0.05f},
            {kLeftLowerLeg, kLeftUpperLeg, 0.0f, -0.45f}, {kLeftFoot, kLeftLowerLeg, 0.0f, -0.45f},
            {kRightUpperLeg, kHips, 0.1f, -0.05f}, {kRightLowerLeg, kRightUpperLeg, 0.0f, -0.45f},
            {kRightFoot, kRightLowerLeg, 0.0f, -0.45f}, {kLeftUpperArm, kSpine, -0.2f, 0.4f},
            {kLeftLowerArm, kLeftUpperArm, -0.3f, 0.0f}, {kLeftHand, kLeftLowerArm, -0.25f, 0.0f},
            {kRightUpperArm, kSpine, 0.2f, 0.4f},  {kRightLowerArm, kRightUpperArm, 0.3f, 0.0f},
            {kRightHand, kRightLowerArm, 0.25f, 0.0f},
        };
        if (withNeckAndEyes)
        {
            bones[2] = {kNeck, kSpine, 0.0f, 0.35f};
            bones.push_back({kHead, kNeck, 0.0f, 0.15f});
            bones.push_back({kLeftEye, kHead, -0.03f, 0.1f});
            bones.push_back({kRightEye, kHead, 0.03f, 0.1f});
        }
        const int count = int(bones.size());
        std::vector<int> nodeOf(kLastBodyBone, -1);
        std::vector<int> parents = {-1};
        for (int i = 0; i < count; ++i)
        {
            nodeOf[bones[i].bone] = i + 1;
            parents.push_back(bones[i].parentBone < 0 ? 0 : nodeOf[bones[i].parentBone]);
        }
        skeleton = AnimationTest::MakeSkeleton(parents, uint32_t(count));
        reference = SkeletonPoseCreate(skeleton, HeapAllocator());
        local = SkeletonPoseCreate(skeleton, HeapAllocator());
        global = SkeletonPoseCreate(skeleton, HeapAllocator());
        human = CreateHuman(skeleton, reference, 0, 0, HeapAllocator());
        reference->m_X[0].t = float4(0.5f, 0.0f, -0.3f, 0.0f);
        for (int i = 0; i < count; ++i)
        {
            const int node = i + 1;
            skeleton->m_Node[node].m_AxesId = i;
            Axes& axes = skeleton->m_AxesArray[i];
            axes.m_Type = 1;
            axes.m_Limit.m_Min = float4(-1, -1, -1, 0);
            axes.m_Limit.m_Max = float4(1, 1, 1, 0);
            axes.m_Length = bones[i].bone == kLeftFoot || bones[i].bone == kRightFoot ? 0.2f : 0.1f;
            reference->m_X[node].t = float4(bones[i].x, bones[i].y, 0.0f, 0.0f);
            human->m_HumanBoneIndex[bones[i].bone] = node;
        }
    }

    ~RequiredBonesRig()
    {
        DestroyHuman(human, HeapAllocator());
        for (SkeletonPose* pose : {reference, local, global})
            SkeletonPoseDestroy(pose, HeapAllocator());
        SkeletonDestroy(skeleton, HeapAllocator());
    }

    int Node(int bone) const { return human->m_HumanBoneIndex[bone]; }
};
}
