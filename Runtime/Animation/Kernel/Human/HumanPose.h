#pragma once
#include <cstdint>
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Shared/KernelMath.h"

namespace trovel
{
struct Human;
struct SkeletonPose;

struct alignas(16) HumanGoal
{
    xform m_X;
    float m_WeightT;
    float m_WeightR;
    float4 m_HintT;
    float m_HintWeightT;

    HumanGoal() : m_WeightT(0.0f), m_WeightR(0.0f), m_HintT(0.0f, 0.0f, 0.0f, 0.0f), m_HintWeightT(0.0f) {}
};

struct alignas(16) HandPose
{
    xform m_GrabX;
    float m_DoFArray[kHandMuscleCount]; // by hand muscle index
    float m_Override;
    float m_CloseOpen;
    float m_InOut;
    float m_Grab;

    HandPose();
};

struct alignas(16) HumanPose
{
    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kHumanGoalCount]; // left foot, right foot, left hand, right hand
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kBodyMuscleCount]; // by body muscle index

    HumanPose();
};

// Bit 0 the root, bits 1-52 body muscles 0-51, bits 53-56 goals 0-3, bit 57
// the left hand's finger muscles, bit 58 the right hand's.
struct HumanPoseMask
{
    uint32_t word0;
    uint32_t word1;

    enum { kRootBit = 0, kFirstMuscleBit = 1, kFirstGoalBit = 53, kLeftHandBit = 57, kRightHandBit = 58, kBitCount = 59 };

    HumanPoseMask() : word0(0), word1(0) {}
    HumanPoseMask(uint32_t w0, uint32_t w1) : word0(w0), word1(w1) {}
    static HumanPoseMask Full() { return HumanPoseMask(0xFFFFFFFFu, 0x07FFFFFFu); }
    bool Test(int bit) const { return (((bit < 32 ? word0 : word1) >> (bit & 31)) & 1u) != 0; }
    void Set(int bit, bool on);
    bool IsFull() const { return word0 == 0xFFFFFFFFu && (word1 & 0x07FFFFFFu) == 0x07FFFFFFu; }
};

void ResetHumanPose(HumanPose* pose);
void ResetHandPose(HandPose* hand);
void ResetHumanPoseValues(HumanPose* pose);
void CopyHandPoseMuscles(const HandPose* source, HandPose* destination);
void CopyHumanPose(HumanPose* destination, const HumanPose* source, bool musclesOnly);
void CopyHumanPoseMasked(HumanPose* destination, const HumanPose* source, const HumanPoseMask& mask);
void AddHumanPose(HumanPose* out, const HumanPose* a, const HumanPose* b);
void SubtractHumanPose(HumanPose* out, const HumanPose* a, const HumanPose* b);
void WeightHumanPose(HumanPose* out, const HumanPose* in, float w);
// `poses` holds `count` poses side by side.
void BlendHumanPoses(HumanPose* out, const HumanPose* poses, const float* weights, uint32_t count);
void OverrideHumanPose(HumanPose* out, const HumanPose* in, float w, const HumanPoseMask& mask);
void AddHumanPoseLayer(HumanPose* out, const HumanPose* in, float w, const HumanPoseMask& mask);
void MirrorHumanPose(HumanPose* pose);
bool HasLeftFootGoal(const HumanPoseMask& mask);
bool HasRightFootGoal(const HumanPoseMask& mask);
// Writes the local rotation of every mapped body bone but the hips and of the
// finger bones of the hands the human has, from the pose's muscles.
void ApplyHumanPoseMuscles(const Human* human, const HumanPose* humanPose, SkeletonPose* skeletonPose);
}
