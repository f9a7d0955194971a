#pragma once
#include <cstdint>

// Joint frames of a humanoid's bones, built from the default bone records
// and the global reference pose when an avatar is built.
namespace trovel
{
struct DefaultBoneAxes;
struct Skeleton;
struct SkeletonPose;

// Local form of a global pose; node 0 is copied as it is.
void GlobalToLocalPose(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local);

// Writes the joint frame of `node` (nothing when it has none). The bone points at `referenceNode`
// (-1 for none: the x axis, length 1) scaled by `lengthFactor`; a side flag of 0 mirrors the record.
void SetupBoneAxes(Skeleton* skeleton, const SkeletonPose* globalPose, const DefaultBoneAxes& record, int32_t node,
                   int32_t referenceNode, int sideFlag, float lengthFactor);
}
