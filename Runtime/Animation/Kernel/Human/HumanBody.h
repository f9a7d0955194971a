#pragma once
#include <cstdint>
#include "Runtime/Animation/Kernel/Shared/KernelMath.h"

// The humanoid vocabulary: 54 human bones (24 body bones, then 15 finger
// bones per hand), 92 muscles (52 body, then 20 per hand), their tables and
// the default limits, masses and joint-frame records, with the operations
// that read them.
namespace trovel
{
namespace memory { class Allocator; }
struct Axes;
struct Hand;
struct Human;
struct HumanPose;
struct Skeleton;
struct SkeletonPose;

enum BodyBone
{
    kHips = 0, kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot, kRightFoot,
    kSpine, kChest, kNeck, kHead, kLeftShoulder, kRightShoulder, kLeftUpperArm, kRightUpperArm,
    kLeftLowerArm, kRightLowerArm, kLeftHand, kRightHand, kLeftToes, kRightToes, kLeftEye, kRightEye, kJaw,
    kLastBodyBone // 24
};

enum
{
    kHumanBoneCount = 54,
    kBodyMuscleCount = 52,
    kHandMuscleCount = 20,
    kHumanMuscleCount = 92,
    kRequiredHumanBoneCount = 15,
    kFingerCount = 5,
    kPhalanxCount = 3,
    kFingerMuscleKindCount = 4,
    kHumanGoalCount = 4
};

enum HumanGoalIndex { kLeftFootGoal = 0, kRightFootGoal, kLeftHandGoal, kRightHandGoal };

// One joint frame's defaults: rotation offset (not normalised), main axis,
// limits in degrees, signs, type and the axis selector of the bone set-up.
struct DefaultBoneAxes
{
    float m_RotationOffset[4];
    float m_MainAxis[4];
    float m_LimitMin[4];
    float m_LimitMax[4];
    float m_Sign[4];
    int32_t m_Type;
    int32_t m_Selector;
};

const char* GetBodyBoneName(int bone);
const char* GetBodyMuscleName(int muscle);
const char* GetFingerName(int finger);
const char* GetPhalanxName(int phalanx);
const char* GetFingerMuscleName(int kind);
// Full names of any human bone (0-53) or muscle (0-91); "" outside.
const char* GetHumanBoneName(int bone);
const char* GetHumanMuscleName(int muscle);

int32_t BodyMuscleFromBone(int bone, int dof);
int32_t BodyBoneFromMuscle(int muscle);
int32_t FingerMuscleFromBone(int handBone, int dof);
int32_t FingerBoneFromMuscle(int handMuscle);
bool IsRequiredBodyBone(int bone);
const DefaultBoneAxes& GetDefaultBodyAxes(int bone);
const DefaultBoneAxes& GetDefaultFingerAxes(int handBone);

// Global forms over all 54 bones and 92 muscles.
int32_t MuscleFromBone(int humanBone, int dof);
int32_t BoneFromMuscle(int muscle);
float GetMuscleDefaultMin(int muscle); // degrees, 0 outside
float GetMuscleDefaultMax(int muscle);
bool IsRequiredHumanBone(int humanBone);
// The human bone a bone hangs from (0-53); -1 for the hips and outside.
int32_t GetHumanParentBone(int humanBone);
// Normalised default mass of a body bone (table mass / 82.5); 0 outside.
float GetDefaultBodyBoneMass(int bone);

void ResetHand(Hand* hand);
Hand* CreateHand(memory::Allocator& alloc);
void ResetHuman(Human* human);
Human* CreateHuman(Skeleton* skeleton, SkeletonPose* skeletonPose, uint32_t handleCount, uint32_t colliderCount,
                   memory::Allocator& alloc);
void DestroyHuman(Human* human, memory::Allocator& alloc); // frees the human, its hands, handles and colliders

// The body frame of a global pose: mass-weighted bone centre and orientation relative to m_RootX.
xform ComputeHumanRootX(const Human* human, const SkeletonPose* globalPose);
float4 ComputeHumanRootRotation(const Human* human, const SkeletonPose* globalPose);
void FoldMissingBoneMuscles(const Human* human, HumanPose* pose);

void GetHumanBoneAxes(Axes& axes, const Human* human, int bone);
float GetFootHeight(const Human* human, bool left);
float4 GetGoalRotationOffset(int goal);
float4 GetGoalHintPosition(const Human* human, const SkeletonPose* globalPose, int goal);
// The quaternion of the rotation matrix with columns d, u, c.
float4 HumanFrameQuaternion(const float4& d, const float4& u, const float4& c);
// Rows of the goals: goal bone, top, middle and end bone.
int GetGoalBone(int goal, int column);
}
