#pragma once
#include <cstdint>

// The passes that follow the layer pass of an avatar's evaluation: root
// motion accumulated into the avatar frame, the human pose retargeted onto
// the humanoid's skeleton (with IK on the feet), the IK pass, the solved
// human skeleton brought into the avatar skeleton, and the conversions
// between a skeleton pose and the animated values.
namespace trovel
{
struct AvatarConstant;
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;
struct ControllerConstant;
struct Skeleton;
struct SkeletonPose;
struct ValueArray;

enum FeetIKSide { kFeetIKRight = 0, kFeetIKLeft = 1 };

void AccumulateAvatarX(const AvatarConstant* constant, const AvatarOutput* output, AvatarMemory* memory);
// Human avatars with a controller only.
void RetargetPass(const AvatarConstant* constant, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                  AvatarWorkspace* workspace, const ControllerConstant* controller);
void FeetIK(int side, const AvatarConstant* constant, const AvatarInput* input, AvatarMemory* memory,
            const AvatarWorkspace* workspace, AvatarOutput* output);
void IKPass(const AvatarConstant* constant, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
            AvatarWorkspace* workspace, const ControllerConstant* controller, bool goalsFromPose);
// Before the scripts' IK pass: every goal of the output human pose takes the
// frame its limb end has in the solved body pose (the solver's frame), every
// goal and look-at weight 0. Human avatars only.
void PrepareHumanPoseForIK(const AvatarConstant* constant, AvatarOutput* output, AvatarWorkspace* workspace);
void HumanToAvatarSkeletonPose(const AvatarConstant* constant, const AvatarInput* input, AvatarOutput* output,
                               const AvatarMemory* memory, AvatarWorkspace* workspace);

// `indices` holds three per node (position, rotation, scale; -1 not animated). Nodes the human drives
// (reverse index not -1) are skipped when `humanReverseIndex` is given.
void SkeletonPoseFromValues(const Skeleton* skeleton, const SkeletonPose* defaultPose, const ValueArray* values,
                            const int32_t* indices, SkeletonPose* pose, const int32_t* humanReverseIndex,
                            uint32_t firstNode);
void SkeletonPoseToValues(const Skeleton* skeleton, const SkeletonPose* pose, const int32_t* indices, ValueArray* values);
}
