#pragma once
#include <cstdint>
#include "Runtime/Animation/Kernel/Shared/KernelMath.h"
#include "Runtime/Animation/Kernel/Shared/OffsetPtr.h"

// What an Animator evaluates for one avatar besides the read-only avatar
// constant: the input it fills each frame, the memory kept from frame to
// frame, the output of an evaluation and scratch space. Generic and default
// avatars have no human; their human parts stay null.
namespace trovel
{
namespace memory { class Allocator; }
struct Skeleton;
struct SkeletonPose;
struct Human;
struct HumanPose;
struct ValueArray;
struct GotoStateInfo;
struct ControllerMemory;
struct ControllerWorkspace;
class BehaviourSender;

struct alignas(16) AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    uint32_t m_SkeletonNameIDCount;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;
    uint32_t m_HumanSkeletonIndexCount;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
    uint32_t m_HumanSkeletonReverseIndexCount;
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex; // -1 for none
    xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    uint32_t m_RootMotionSkeletonIndexCount;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;

    AvatarConstant()
        : m_SkeletonNameIDCount(0), m_HumanSkeletonIndexCount(0), m_HumanSkeletonReverseIndexCount(0),
          m_RootMotionBoneIndex(-1), m_RootMotionSkeletonIndexCount(0)
    {
    }
};

struct alignas(16) RootMotionRecord
{
    float m_DeltaTime;
    float4 m_Velocity;
    float4 m_AngularVelocity;
    xform m_PrevMotionX;
    xform m_MotionX;
    xform m_MotionStartX;
    xform m_MotionStopX;
    xform m_PrevRootX;
    xform m_PrevLeftFootX;
    xform m_PrevRightFootX;
    xform m_TargetX;
    float m_GravityWeight;
    float m_PivotXZWeight;

    RootMotionRecord() : m_DeltaTime(0.0f), m_GravityWeight(0.0f), m_PivotXZWeight(0.0f) {}
};

// Back to the reset values; m_PrevMotionX is kept.
void RootMotionRecordReset(RootMotionRecord& record);

struct alignas(16) AvatarMemory
{
    OffsetPtr<ControllerMemory> m_ControllerMemory; // set while a controller is bound
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot;
    float m_PivotWeight;
    bool m_FirstEval;               // until the first update has written
    bool m_SkeletonPoseOutputReady; // this frame's pose is in the output

    AvatarMemory() : m_PivotWeight(0.5f), m_FirstEval(true), m_SkeletonPoseOutputReady(false) {}
};

struct AvatarInput
{
    GotoStateInfo* m_GotoStateInfos; // one per layer; null until a controller is bound
    float m_DeltaTime;               // seconds, already times the Animator's speed
    int32_t m_TargetIndex;
    float m_TargetTime;
    float m_FeetPivotActive;
    bool m_StabilizeFeet;
    bool m_BasePoseIsOutput;
    bool m_LinearVelocityBlending;
    BehaviourSender* m_BehaviourSender; // set for passes that may send messages

    AvatarInput()
        : m_GotoStateInfos(nullptr), m_DeltaTime(0.0f), m_TargetIndex(-1), m_TargetTime(1.0f), m_FeetPivotActive(1.0f),
          m_StabilizeFeet(false), m_BasePoseIsOutput(false), m_LinearVelocityBlending(false), m_BehaviourSender(nullptr)
    {
    }
};

struct AvatarOutput
{
    ValueArray* m_DynamicValues;       // set when a controller is bound
    SkeletonPose* m_SkeletonPoseOutput; // see CreateAvatarOutput
    RootMotionRecord* m_MotionOutput;   // when root motion is possible
    HumanPose* m_HumanPoseBaseOutput;   // human avatars only
    HumanPose* m_HumanPoseOutput;

    AvatarOutput()
        : m_DynamicValues(nullptr), m_SkeletonPoseOutput(nullptr), m_MotionOutput(nullptr), m_HumanPoseBaseOutput(nullptr),
          m_HumanPoseOutput(nullptr)
    {
    }
};

struct alignas(16) AvatarWorkspace
{
    SkeletonPose* m_BodySkeletonPoseWs;
    SkeletonPose* m_BodySkeletonPoseWsA;
    SkeletonPose* m_BodySkeletonPoseWsB;
    SkeletonPose* m_RootMotionSkeletonPoseWsA;
    SkeletonPose* m_RootMotionSkeletonPoseWsB;
    HumanPose* m_HumanPoseWs;
    ControllerWorkspace* m_ControllerWorkspace; // set while a controller is bound
    xform m_BodyX;
    float4 m_FeetSpeeds;
    bool m_IKOnFeet;

    AvatarWorkspace()
        : m_BodySkeletonPoseWs(nullptr), m_BodySkeletonPoseWsA(nullptr), m_BodySkeletonPoseWsB(nullptr),
          m_RootMotionSkeletonPoseWsA(nullptr), m_RootMotionSkeletonPoseWsB(nullptr), m_HumanPoseWs(nullptr),
          m_ControllerWorkspace(nullptr), m_IKOnFeet(false)
    {
    }
};

// Assembles an avatar constant from its parts (each may be null). With a
// human, the human's skeleton nodes are matched against the avatar skeleton
// both ways; without one and with a root-motion bone, the root-motion
// skeleton is matched. The parts stay the caller's.
AvatarConstant* CreateAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose,
                                     Human* human, Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const xform& rootMotionBoneX, memory::Allocator& alloc);
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& alloc);

// A human whose skeleton has nodes.
bool AvatarIsHuman(const AvatarConstant* constant);

AvatarInput* CreateAvatarInput(memory::Allocator& alloc);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& alloc);
AvatarMemory* CreateAvatarMemory(const AvatarConstant* constant, memory::Allocator& alloc);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& alloc);
AvatarOutput* CreateAvatarOutput(const AvatarConstant* constant, bool hasTransformHierarchy, memory::Allocator& alloc);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& alloc);
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* constant, memory::Allocator& alloc);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& alloc);
}
