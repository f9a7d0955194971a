#pragma once
#include <cstdint>
#include "Runtime/Animation/Kernel/Shared/KernelMath.h"

// Chain refreshes, per-node muscle access and the limb solver's three steps
// (stretch, two-bone solve, hint solve), on a local and a global pose kept
// side by side. A chain is a node and its ancestors up to a stop node (or the
// root when the stop node is not an ancestor).
namespace trovel
{
struct Skeleton;
struct SkeletonPose;

void ChainLocalToGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t node, int32_t stop);
void ChainLocalToGlobalRotation(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t node, int32_t stop);
void ChainGlobalToLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t node, int32_t stop);
void ChainGlobalToLocalRotation(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t node, int32_t stop);

float4 GetNodeMuscles(const Skeleton* skeleton, const SkeletonPose* pose, int32_t node);
void SetNodeMuscles(const Skeleton* skeleton, SkeletonPose* pose, const float4& muscles, int32_t node);
// Turns `rotation` so that the node's bone axis points where `reference` points it, keeping its twist.
void AlignBoneDirection(const Skeleton* skeleton, const float4& reference, float4& rotation, int32_t node);

void StretchLimb(const Skeleton* skeleton, int32_t root, int32_t mid, int32_t end, const float4& target, const float4& stretch,
                 SkeletonPose* local, const SkeletonPose* global);
void SolveTwoBoneLimb(const Skeleton* skeleton, int32_t root, int32_t mid, int32_t end, const float4& target, float weight,
                      SkeletonPose* local, SkeletonPose* global);
void SolveLimbHint(const Skeleton* skeleton, int32_t root, int32_t mid, int32_t end, const float4& hint, float weight,
                   SkeletonPose* local, SkeletonPose* global, float straightness);
}
