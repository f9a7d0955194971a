#pragma once
#include "Runtime/Animation/Kernel/Shared/KernelMath.h"

// Moving twist along a humanoid's limbs: the limb bones keep a share of the
// twist of the bone below them, and a hand or foot set to a goal rotation
// hands its own twist to the forearm or lower leg. The scratch pose receives
// rotations relative to the parent of the upper bone of each pair.
namespace trovel
{
struct Human;
struct SkeletonPose;

// The eight limb pairs, lower pair of each limb first, scaled by the human's twist factors.
void HumanTwistRedistribute(const Human* human, SkeletonPose* local, SkeletonPose* scratch);
// One pair: the bone keeps factor.x of its twist, the child absorbs the rest.
void TwistSolve(const Human* human, SkeletonPose* local, SkeletonPose* scratch, int bone, int childBone, const float4& factor);

// Sets the end bone of goal 0-3 to a global rotation (the parent's global rotation must be
// current), then moves the end bone's twist into the mid bone in one pass.
void LimbSetEndRotation(const Human* human, const float4& goalRotation, int goal, SkeletonPose* local,
                        const SkeletonPose* global, SkeletonPose* scratch);
// Up to `passCount` passes, stopping below `toleranceDegrees` of end twist or when a pass after
// the second one measures more twist than the one before.
void LimbTransferEndTwist(const Human* human, SkeletonPose* local, SkeletonPose* scratch, int midBone, int endBone,
                          float toleranceDegrees, int passCount);
}
