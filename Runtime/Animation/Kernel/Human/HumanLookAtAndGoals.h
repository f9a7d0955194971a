#pragma once
#include "Runtime/Animation/Kernel/Shared/KernelMath.h"

// Bends a humanoid's posed skeleton toward its look-at target (spine, chest,
// neck, head, eyes) and its four limb goals (reach, stretch, hint, end
// rotation), in place on the local and global poses.
namespace trovel
{
struct Human;
struct HumanPose;
struct SkeletonPose;

// The rotation about `a`, its vector part scaled by `weight`, that turns the look ray starting at `b`
// (direction -rotate(q, v)) toward `target`.
float4 LookAtRotation(const float4& a, const float4& b, const float4& q, const float4& v, const float4& target,
                      const float4& weight);

// The global pose must be current on entry; stages whose weight is 0 or below are skipped.
void HumanSolveLookAtAndGoals(const Human* human, const HumanPose* pose, SkeletonPose* local, SkeletonPose* global,
                              SkeletonPose* scratch);
}
