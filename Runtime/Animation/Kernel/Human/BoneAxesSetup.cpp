/*
 * Derives a node's joint frame from a default bone record and a global reference pose, and turns a
 * global pose into parent-relative transforms. SetupBoneAxes picks the bone direction, builds
 * three perpendicular axes around it and stores that frame once relative to the parent and once
 * relative to the node. It reads global transforms, so a pose converted in place by
 * GlobalToLocalPose can no longer be passed to it.
 */
#include "Runtime/Animation/Kernel/Human/BoneAxesSetup.h"

#include <cmath>
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"

namespace trovel
{
namespace
{
const float kSetupDegToRad = 0.017453292f;

float4 SetupSelectedAxis(int32_t selector, const float4& boneDirection)
{
    // Any selector not listed, -3 included, gives the negative z axis. The fixed axes are in
    // global space and ignore where the bone points.
    switch (selector)
    {
        case 0: return boneDirection;
        case 1: return float4(1.0f, 0.0f, 0.0f, 0.0f);
        case -1: return float4(-1.0f, 0.0f, 0.0f, 0.0f);
        case 2: return float4(0.0f, 1.0f, 0.0f, 0.0f);
        case -2: return float4(0.0f, -1.0f, 0.0f, 0.0f);
        case 3: return float4(0.0f, 0.0f, 1.0f, 0.0f);
        default: return float4(0.0f, 0.0f, -1.0f, 0.0f);
    }
}

// The second frame axis: perpendicular to x and the main axis; any perpendicular when they are parallel.
float4 SetupSecondAxis(const float4& mainAxis, const float4& x)
{
    float4 y = Cross3(mainAxis, x);
    // The squared length is tested, so vectors shorter than about 1e-6 count as parallel. If x
    // lies along z as well, the cross product with the y axis cannot vanish too.
    if (Dot3(y, y) < 1e-12f)
    {
        y = Cross3(float4(0.0f, 0.0f, 1.0f, 0.0f), x);
        if (Dot3(y, y) < 1e-12f)
            y = Cross3(float4(0.0f, 1.0f, 0.0f, 0.0f), x);
    }
    return Normalize3(y);
}
}

void GlobalToLocalPose(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local)
{
    if (skeleton->m_Count == 0)
        return;
    local->m_X[0] = global->m_X[0];
    // Running from the last node down lets both poses share storage when parents come before
    // children: a parent is still global when its child reads it. The early return for zero nodes
    // keeps the unsigned m_Count - 1 from wrapping.
    for (uint32_t i = skeleton->m_Count - 1; i >= 1; --i)
    {
        const int32_t parent = skeleton->m_Node[i].m_ParentId;
        local->m_X[i] = parent < 0 ? global->m_X[i] : XformInvMul(global->m_X[parent], global->m_X[i]);
    }
}

void SetupBoneAxes(Skeleton* skeleton, const SkeletonPose* globalPose, const DefaultBoneAxes& record, int32_t node,
                   int32_t referenceNode, int sideFlag, float lengthFactor)
{
    const int32_t axesId = skeleton->m_Node[node].m_AxesId;
    if (axesId < 0)
        return;
    Axes& axes = skeleton->m_AxesArray[axesId];

    axes.m_Limit.m_Min = float4(record.m_LimitMin[0], record.m_LimitMin[1], record.m_LimitMin[2], 0.0f) * kSetupDegToRad;
    axes.m_Limit.m_Max = float4(record.m_LimitMax[0], record.m_LimitMax[1], record.m_LimitMax[2], 0.0f) * kSetupDegToRad;
    axes.m_Limit.m_Min.w = 0.0f;
    axes.m_Limit.m_Max.w = 0.0f;

    const float4 sign(record.m_Sign[0], record.m_Sign[1], record.m_Sign[2], 1.0f);
    axes.m_Sgn = sideFlag != 0 ? sign : sign * float4(-1.0f, 1.0f, -1.0f, -1.0f);

    float4 offset(record.m_RotationOffset[0], record.m_RotationOffset[1], record.m_RotationOffset[2],
                  record.m_RotationOffset[3]);
    // Negating w alone gives the inverse rotation, because q and -q are the same rotation.
    if (sideFlag == 0)
        offset.w = -offset.w;
    axes.m_Type = uint32_t(record.m_Type);

    const xform& self = globalPose->m_X[node];
    float4 direction(1.0f, 0.0f, 0.0f, 0.0f);
    float length = 1.0f;
    if (referenceNode >= 0)
    {
        const float4 between = globalPose->m_X[referenceNode].t - self.t;
        length = Length3(between);
        const float4 d = between * lengthFactor;
        // A reference on the node itself has no direction: keep the x axis.
        if (Dot3(d, d) > 0.0f)
            direction = Normalize3(d);
    }
    // A negative factor turns the direction round but leaves the length positive.
    axes.m_Length = std::fabs(lengthFactor) * length;

    const float4 x = SetupSelectedAxis(record.m_Selector, direction);
    const float4 mainAxis(record.m_MainAxis[0], record.m_MainAxis[1], record.m_MainAxis[2], 0.0f);
    const float4 y = SetupSecondAxis(mainAxis, x);
    const float4 z = Cross3(x, y);
    const float4 frame = HumanFrameQuaternion(x, y, z);

    // Unit quaternions give self.q * m_PostQ = frame and parentRotation * m_PreQ = offset * frame,
    // so with an identity offset both sides meet in the reference pose.
    axes.m_PostQ = QuatMul(QuatConj(self.q), frame);
    const int32_t parent = skeleton->m_Node[node].m_ParentId;
    const float4 parentRotation = parent < 0 ? QuatIdentity() : globalPose->m_X[parent].q;
    axes.m_PreQ = QuatNormalize(QuatMul(QuatMul(QuatConj(parentRotation), QuatNormalize(offset)), frame));
}
}
