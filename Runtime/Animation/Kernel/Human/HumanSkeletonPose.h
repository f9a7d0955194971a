#pragma once
#include "Runtime/Animation/Kernel/Shared/KernelMath.h"

// A human pose turned into the local pose of the humanoid's own skeleton,
// with the body frame and goals brought into a parent space for the goal pass.
namespace trovel
{
struct Human;
struct HumanPose;
struct SkeletonPose;

// `second` (may be null) supplies the muscles, hands and goals in place of `pose`; the hips stay
// placed by `pose`'s muscles. `working` receives the placed body frame and goals.
void HumanPoseToSkeletonPose(const Human* human, const HumanPose* pose, const HumanPose* second, const xform& x,
                             HumanPose* working, SkeletonPose* local, SkeletonPose* global);
}
