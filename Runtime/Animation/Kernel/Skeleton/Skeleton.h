#pragma once
#include <cstdint>
#include "Runtime/Animation/Kernel/Shared/KernelMath.h"
#include "Runtime/Animation/Kernel/Shared/OffsetPtr.h"

namespace trovel
{
namespace memory { class Allocator; }

// One node of a skeleton: nodes are ordered parents first, node 0 is the root.
struct Node
{
    int32_t m_ParentId; // -1 for the root
    int32_t m_AxesId;   // index into m_AxesArray, -1 without a joint frame
};

// Per-axis angle limits in radians (x twist, y, z; fourth lane ignored).
struct Limit
{
    float4 m_Min;
    float4 m_Max;
};

// One joint frame; the defaults are an empty limit range (min above max).
struct alignas(16) Axes
{
    float4 m_PreQ;
    float4 m_PostQ;
    float4 m_Sgn;
    Limit m_Limit;
    float m_Length;
    uint32_t m_Type; // 1 swing-twist, 2 twist-swing, 3 Euler Z-Y-X, other half-angle tangents

    Axes();
};

struct Skeleton
{
    uint32_t m_Count;
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID; // path hash of each node
    uint32_t m_AxesCount;
    OffsetPtr<Axes> m_AxesArray;
};

struct SkeletonPose
{
    uint32_t m_Count;
    OffsetPtr<xform> m_X;
};

// Creation: the record, its nodes (parent -1, axes -1), an uninitialised ID
// array and `axesCount` default joint frames. Null when the record itself
// cannot be allocated.
Skeleton* SkeletonCreate(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& alloc);
void SkeletonDestroy(Skeleton* skeleton, memory::Allocator& alloc);
// `count` default joint frames, 16-byte aligned; null for 0.
Axes* CreateAxesArray(memory::Allocator& alloc, uint32_t count, size_t alignment);

SkeletonPose* SkeletonPoseCreate(const Skeleton* skeleton, memory::Allocator& alloc);
SkeletonPose* SkeletonPoseCreate(uint32_t count, memory::Allocator& alloc);
void SkeletonPoseDestroy(SkeletonPose* pose, memory::Allocator& alloc);

// The destination's arrays must have been created with the source's counts.
void SkeletonCopy(const Skeleton* source, Skeleton* destination);
void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination);
// destination[index[j]] = source[j] for j < count.
void SkeletonPoseScatter(const SkeletonPose* source, SkeletonPose* destination, uint32_t count, const int32_t* index);
int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t id);
// output[i] = the node of b whose ID is a's node i's, -1 when none.
void SkeletonMatchNodes(int32_t* output, const Skeleton* a, const Skeleton* b);
// Output has `target->m_Count` entries; map has `source->m_Count`.
void SkeletonInvertIndexMap(int32_t* output, const int32_t* map, const Skeleton* source, const Skeleton* target);
void SkeletonPoseCopyByID(const Skeleton* a, const SkeletonPose* poseA, const Skeleton* b, SkeletonPose* poseB);
void SkeletonPoseLocalToGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global);

// Checks what the evaluation trusts: every node's parent comes before it and
// joint-frame indices lie inside the axes array. Reports the first fault and
// returns false. For loaders and builders, not for the evaluation itself.
[[nodiscard]] bool SkeletonIsValid(const Skeleton* skeleton);

// Hand, handles and colliders of a humanoid (human bone numbering: HumanBody.h).
enum { kHandBoneCount = 15, kBodyBoneCount = 24 };

struct Hand
{
    int32_t m_HandBoneIndex[kHandBoneCount]; // skeleton node per finger bone, -1 when absent
};

struct alignas(16) Handle
{
    xform m_X;
    uint32_t m_ParentHumanIndex;
    uint32_t m_ID;
};

struct alignas(16) Collider
{
    xform m_X;
    uint32_t m_Type;
    uint32_t m_XMotionType;
    uint32_t m_YMotionType;
    uint32_t m_ZMotionType;
    float m_MinLimitX; // degrees
    float m_MaxLimitX;
    float m_MaxLimitY;
    float m_MaxLimitZ;
};

Handle* CreateHandleArray(memory::Allocator& alloc, uint32_t count, size_t alignment);
Collider* CreateColliderArray(memory::Allocator& alloc, uint32_t count, size_t alignment);

// A humanoid's description tied to its skeleton. Defaults: ResetHuman.
struct alignas(16) Human
{
    xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose; // reference pose, local
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    uint32_t m_HandlesCount;
    OffsetPtr<Handle> m_Handles;
    uint32_t m_ColliderCount;
    OffsetPtr<Collider> m_ColliderArray;
    int32_t m_HumanBoneIndex[kBodyBoneCount];
    float m_HumanBoneMass[kBodyBoneCount];
    int32_t m_ColliderIndex[kBodyBoneCount];
    float m_Scale;
    float m_ArmTwist;
    float m_ForeArmTwist;
    float m_UpperLegTwist;
    float m_LegTwist;
    float m_ArmStretch;
    float m_LegStretch;
    float m_FeetSpacing;
    bool m_HasLeftHand;
    bool m_HasRightHand;
};
}
