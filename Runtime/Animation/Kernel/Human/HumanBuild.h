#pragma once

// The build-time steps that turn a humanoid's mapped skeleton, in its global
// reference pose, into the records the evaluation reads: folded bone masses,
// root frame and scale, joint frames, ragdoll colliders and finger frames.
// Run once per avatar build, in the order declared here.
namespace trovel
{
struct Hand;
struct Human;
struct Skeleton;
struct SkeletonPose;

// Moves the masses of absent optional body bones onto the bones they hang from.
void AdjustHumanMass(Human* human);
// m_RootX, m_Scale, the human's local reference pose and every mapped body bone's joint frame.
void SetupHumanAxes(Human* human, const SkeletonPose* globalPose);
// One collider per mapped body bone, in bone order; reads the joint frame lengths.
void SetupHumanColliders(Human* human, const SkeletonPose* globalPose);
// The joint frames of one hand's mapped finger bones; `sideFlag` 1 for the left hand, 0 for the right.
void SetupHandAxes(const Hand* hand, const SkeletonPose* globalPose, Skeleton* skeleton, int sideFlag);
}
