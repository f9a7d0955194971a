/*
 * Holds the fixed data of a humanoid, such as bones, muscles, default joint limits, masses and
 * limb goals, and answers queries on them. Bones and muscles share one numbering scheme: the body
 * first, then the left hand, then the right hand, and the lookup functions convert between the two
 * through the tables. ResetHuman fills a Human with defaults, after which its bone indices must be
 * mapped to skeleton nodes before the geometric functions can read a global pose. Those functions
 * yield the centre of mass, the body orientation and the goal hints. Table rows are addressed by
 * bone or muscle number, so their order is part of the data.
 */
#include "Runtime/Animation/Kernel/Human/HumanBody.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"

namespace trovel
{
namespace
{
// One row per body bone, found by bone number. A bone that is not required may have index -1 in a
// Human, and code that reads its position has to test for that first. Required bones are read
// without a test in the functions below.
struct BodyBoneRecord
{
    const char* name;
    bool required;
    float mass;
    // Muscle number driving each rotation axis. LeftFoot has {-1, 24, 23}: nothing on X, muscle 24
    // on Y and 23 on Z.
    int8_t muscle[3]; // X, Y, Z; -1 none
    DefaultBoneAxes axes;
};

// Fills a DefaultBoneAxes. Limits are in degrees; SetupBoneAxes converts them to radians. The
// rotation offset is an unnormalised quaternion with w = 1, so its vector part is the tangent of
// half the angle: -0.268 on x is -30 degrees, and 0.839 is 80 degrees. The type is 1 in every row.
#define BODY_AXES(rx, ry, rz, ax, ay, az, minX, minY, minZ, maxX, maxY, maxZ, sx, sy, sz, sw, sel) \
    {{rx, ry, rz, 1.0f}, {ax, ay, az, 0.0f}, {minX, minY, minZ, 0.0f}, {maxX, maxY, maxZ, 0.0f}, {sx, sy, sz, sw}, 1, sel}

// The row order must agree with the bone constants, with kBodyParents and with the first part of
// the human bone numbering. Each muscle number may appear once only, since BodyBoneFromMuscle
// stops at the first match.
const BodyBoneRecord kBodyBones[kLastBodyBone] = {
    {"Hips", true, 12.0f, {-1, -1, -1}, BODY_AXES(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 1, 0)},
    {"LeftUpperLeg", true, 10.0f, {20, 19, 18}, BODY_AXES(-0.268f, 0, 0, 1, 0, 0, -60, -60, -90, 60, 60, 50, 1, 1, 1, 1, 0)},
    {"RightUpperLeg", true, 10.0f, {28, 27, 26}, BODY_AXES(-0.268f, 0, 0, 1, 0, 0, -60, -60, -90, 60, 60, 50, -1, -1, 1, 1, 0)},
    {"LeftLowerLeg", true, 4.0f, {22, -1, 21}, BODY_AXES(0.839f, 0, 0, 1, 0, 0, -90, 0, -80, 90, 0, 80, 1, 1, -1, 1, 0)},
    {"RightLowerLeg", true, 4.0f, {30, -1, 29}, BODY_AXES(0.839f, 0, 0, 1, 0, 0, -90, 0, -80, 90, 0, 80, -1, 1, -1, 1, 0)},
    {"LeftFoot", true, 0.8f, {-1, 24, 23}, BODY_AXES(0, 0, 0, 1, 0, 0, 0, -30, -50, 0, 30, 50, 1, 1, 1, 1, -2)},
    {"RightFoot", true, 0.8f, {-1, 32, 31}, BODY_AXES(0, 0, 0, 1, 0, 0, 0, -30, -50, 0, 30, 50, 1, -1, 1, 1, -2)},
    {"Spine", true, 2.5f, {2, 1, 0}, BODY_AXES(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 1, 0)},
    {"Chest", false, 24.0f, {5, 4, 3}, BODY_AXES(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 1, 0)},
    {"Neck", false, 1.0f, {8, 7, 6}, BODY_AXES(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 1, 0)},
    {"Head", true, 4.0f, {11, 10, 9}, BODY_AXES(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 1, 2)},
    {"LeftShoulder", false, 0.5f, {-1, 35, 34}, BODY_AXES(0, 0, 0, 0, 0, 1, 0, -15, -15, 0, 15, 30, 1, 1, -1, 1, 0)},
    {"RightShoulder", false, 0.5f, {-1, 44, 43}, BODY_AXES(0, 0, 0, 0, 0, 1, 0, -15, -15, 0, 15, 30, 1, 1, 1, 1, 0)},
    {"LeftUpperArm", true, 2.0f, {38, 37, 36}, BODY_AXES(0, 0.268f, 0.364f, 0, 0, 1, -90, -100, -60, 90, 100, 100, 1, 1, -1, 1, 0)},
    {"RightUpperArm", true, 2.0f, {47, 46, 45}, BODY_AXES(0, -0.268f, -0.364f, 0, 0, 1, -90, -100, -60, 90, 100, 100, -1, 1, 1, 1, 0)},
    {"LeftLowerArm", true, 1.5f, {40, -1, 39}, BODY_AXES(0, 0.839f, 0, 0, 1, 0, -90, 0, -80, 90, 0, 80, 1, 1, -1, 1, 0)},
    {"RightLowerArm", true, 1.5f, {49, -1, 48}, BODY_AXES(0, -0.839f, 0, 0, 1, 0, -90, 0, -80, 90, 0, 80, -1, 1, 1, 1, 0)},
    {"LeftHand", true, 0.5f, {-1, 42, 41}, BODY_AXES(0, 0, 0, 0, 0, 1, 0, -40, -80, 0, 40, 80, 1, 1, -1, 1, 0)},
    {"RightHand", true, 0.5f, {-1, 51, 50}, BODY_AXES(0, 0, 0, 0, 0, 1, 0, -40, -80, 0, 40, 80, 1, 1, 1, 1, 0)},
    {"LeftToes", false, 0.2f, {-1, -1, 25}, BODY_AXES(0, 0, 0, 1, 0, 0, 0, 0, -50, 0, 0, 50, 1, 1, 1, 1, 3)},
    {"RightToes", false, 0.2f, {-1, -1, 33}, BODY_AXES(0, 0, 0, 1, 0, 0, 0, 0, -50, 0, 0, 50, 1, 1, 1, 1, 3)},
    {"LeftEye", false, 0.0f, {-1, 13, 12}, BODY_AXES(0, 0, 0, 1, 0, 0, 0, -20, -10, 0, 20, 15, 1, 1, -1, 1, 3)},
    {"RightEye", false, 0.0f, {-1, 15, 14}, BODY_AXES(0, 0, 0, 1, 0, 0, 0, -20, -10, 0, 20, 15, 1, -1, -1, 1, 3)},
    {"Jaw", false, 0.0f, {-1, 17, 16}, BODY_AXES(0.09f, 0, 0, 1, 0, 0, 0, -10, -10, 0, 10, 10, 1, 1, -1, 1, 3)},
};

// The sum of the mass column in kBodyBones. Changing a mass there means changing this too, or the
// default fractions no longer add up to 1.
const float kBodyMassSum = 82.5f;

// Indexed by the muscle numbers used in kBodyBones: entry 18 is the front-back muscle that
// LeftUpperLeg carries on Z.
const char* const kBodyMuscleNames[kBodyMuscleCount] = {
    "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right",
    "Chest Twist Left-Right", "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right", "Head Nod Down-Up",
    "Head Tilt Left-Right", "Head Turn Left-Right", "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up",
    "Right Eye In-Out", "Jaw Close", "Jaw Left-Right", "Left Upper Leg Front-Back", "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out", "Left Foot Up-Down",
    "Left Foot Twist In-Out", "Left Toes Up-Down", "Right Upper Leg Front-Back", "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch", "Right Lower Leg Twist In-Out", "Right Foot Up-Down",
    "Right Foot Twist In-Out", "Right Toes Up-Down", "Left Shoulder Down-Up", "Left Shoulder Front-Back",
    "Left Arm Down-Up", "Left Arm Front-Back", "Left Arm Twist In-Out", "Left Forearm Stretch",
    "Left Forearm Twist In-Out", "Left Hand Down-Up", "Left Hand In-Out", "Right Shoulder Down-Up",
    "Right Shoulder Front-Back", "Right Arm Down-Up", "Right Arm Front-Back", "Right Arm Twist In-Out",
    "Right Forearm Stretch", "Right Forearm Twist In-Out", "Right Hand Down-Up", "Right Hand In-Out"};

const char* const kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalanxNames[kPhalanxCount] = {"Proximal", "Intermediate", "Distal"};
// The order is the kind number stored in kFingerBones and also the offset of a muscle within its
// finger, so Spread is 1 although it moves the same bone as kind 0.
const char* const kFingerMuscleKindNames[kFingerMuscleKindCount] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

// A finger bone names its muscles by kind rather than by number, because the finger itself follows
// from the row: row / 3.
struct FingerBoneRecord
{
    int8_t kind[3]; // finger-muscle kind for X, Y, Z; -1 none
    DefaultBoneAxes axes;
};

// Three rows per finger, from proximal to distal, in the order of kFingerNames. The first bone of
// a finger carries two muscles, spread on Y and stretch on Z; the other two carry one on Z. Both
// hands use the same rows.
const FingerBoneRecord kFingerBones[kHandBoneCount] = {
    {{-1, 1, 0}, BODY_AXES(0, 0.125f, 0.125f, 0, 1, 0, 0, -25, -20, 0, 25, 20, -1, -1, 1, -1, 0)},
    {{-1, -1, 2}, BODY_AXES(0, -0.2f, 0, 0, 1, 0, 0, 0, -40, 0, 0, 35, -1, 1, 1, -1, 0)},
    {{-1, -1, 3}, BODY_AXES(0, -0.2f, 0, 0, 1, 0, 0, 0, -40, 0, 0, 35, -1, 1, 1, -1, 0)},
    {{-1, 1, 0}, BODY_AXES(0, 0.08f, 0.3f, 0, 0, 1, 0, -20, -50, 0, 20, 50, -1, -1, -1, -1, 0)},
    {{-1, -1, 2}, BODY_AXES(0, 0, 0.33f, 0, 0, 1, 0, 0, -45, 0, 0, 45, -1, 1, -1, -1, 0)},
    {{-1, -1, 3}, BODY_AXES(0, 0, 0.33f, 0, 0, 1, 0, 0, -45, 0, 0, 45, -1, 1, -1, -1, 0)},
    {{-1, 1, 0}, BODY_AXES(0, 0.04f, 0.3f, 0, 0, 1, 0, -7.5f, -50, 0, 7.5f, 50, -1, -1, -1, -1, 0)},
    {{-1, -1, 2}, BODY_AXES(0, 0, 0.33f, 0, 0, 1, 0, 0, -45, 0, 0, 45, -1, 1, -1, -1, 0)},
    {{-1, -1, 3}, BODY_AXES(0, 0, 0.33f, 0, 0, 1, 0, 0, -45, 0, 0, 45, -1, 1, -1, -1, 0)},
    {{-1, 1, 0}, BODY_AXES(0, -0.04f, 0.3f, 0, 0, 1, 0, -7.5f, -50, 0, 7.5f, 50, -1, 1, -1, -1, 0)},
    {{-1, -1, 2}, BODY_AXES(0, 0, 0.33f, 0, 0, 1, 0, 0, -45, 0, 0, 45, -1, 1, -1, -1, 0)},
    {{-1, -1, 3}, BODY_AXES(0, 0, 0.33f, 0, 0, 1, 0, 0, -45, 0, 0, 45, -1, 1, -1, -1, 0)},
    {{-1, 1, 0}, BODY_AXES(0, -0.08f, 0.3f, 0, 0, 1, 0, -20, -50, 0, 20, 50, -1, 1, -1, -1, 0)},
    {{-1, -1, 2}, BODY_AXES(0, 0, 0.33f, 0, 0, 1, 0, 0, -45, 0, 0, 45, -1, 1, -1, -1, 0)},
    {{-1, -1, 3}, BODY_AXES(0, 0, 0.33f, 0, 0, 1, 0, 0, -45, 0, 0, 45, -1, 1, -1, -1, 0)},
};
#undef BODY_AXES

// The inverse of the kinds in kFingerBones, four muscles per finger. Muscles 8 and 9 both belong
// to bone 6, the proximal bone of the middle finger, while 10 and 11 belong to bones 7 and 8. The
// two tables must change together.
const int8_t kFingerBoneOfHandMuscle[kHandMuscleCount] = {0, 0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12, 13, 14};

// Goal bone, top, middle, end.
const int kGoalBones[kHumanGoalCount][4] = {
    {kLeftFoot, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
    {kRightFoot, kRightUpperLeg, kRightLowerLeg, kRightFoot},
    {kLeftHand, kLeftUpperArm, kLeftLowerArm, kLeftHand},
    {kRightHand, kRightUpperArm, kRightLowerArm, kRightHand}};

// Unit quaternions as x, y, z, w, in the row order of kGoalBones. Both feet share one offset,
// whereas the hands have different ones.
const float kGoalRotationOffsets[kHumanGoalCount][4] = {
    {0.5f, -0.5f, 0.5f, 0.5f},
    {0.5f, -0.5f, 0.5f, 0.5f},
    {0.70710677f, 0.0f, 0.70710677f, 0.0f},
    {0.0f, 0.70710677f, 0.0f, 0.70710677f}};

// Full names of the finger bones and muscles, "Left Index Proximal" and the like.
struct HumanNameTable
{
    // The left side fills the first half and the right side the second, which matches the bone and
    // muscle numbering. The longest entry, "Right Middle Intermediate", takes 26 bytes with its
    // terminator. The copies below do not check the size, so longer names need larger arrays.
    char bones[2 * kHandBoneCount][32];
    char muscles[2 * kHandMuscleCount][32];

    HumanNameTable()
    {
        for (int side = 0; side < 2; ++side)
        {
            const char* prefix = side == 0 ? "Left " : "Right ";
            for (int b = 0; b < kHandBoneCount; ++b)
            {
                char* out = bones[side * kHandBoneCount + b];
                std::strcpy(out, prefix);
                std::strcat(out, kFingerNames[b / 3]);
                std::strcat(out, " ");
                std::strcat(out, kPhalanxNames[b % 3]);
            }
            for (int m = 0; m < kHandMuscleCount; ++m)
            {
                char* out = muscles[side * kHandMuscleCount + m];
                std::strcpy(out, prefix);
                std::strcat(out, kFingerNames[m / 4]);
                std::strcat(out, " ");
                std::strcat(out, kFingerMuscleKindNames[m % 4]);
            }
        }
    }
};

const HumanNameTable& GetHumanNameTable()
{
    // Built on the first call and kept until the program ends, so the name pointers handed out
    // stay valid.
    static const HumanNameTable table;
    return table;
}

// The bone must have a node, since an index of -1 would read in front of the pose array. Setting w
// to 0 keeps sums and differences of positions plain vectors.
float4 HumanBonePosition(const Human* human, const SkeletonPose* pose, int bone)
{
    const float4& t = pose->m_X[human->m_HumanBoneIndex[bone]].t;
    return float4(t.x, t.y, t.z, 0.0f);
}

bool HumanHasBone(const Human* human, int bone)
{
    return human->m_HumanBoneIndex[bone] != -1;
}

float4 HumanMid(const Human* human, const SkeletonPose* pose, int a, int b)
{
    return (HumanBonePosition(human, pose, a) + HumanBonePosition(human, pose, b)) * 0.5f;
}

// The child whose position the centre of a limb bone is taken towards.
int HumanCentreChild(int bone)
{
    switch (bone)
    {
        case kLeftUpperLeg: return kLeftLowerLeg;
        case kRightUpperLeg: return kRightLowerLeg;
        case kLeftLowerLeg: return kLeftFoot;
        case kRightLowerLeg: return kRightFoot;
        case kNeck: return kHead;
        case kLeftShoulder: return kLeftUpperArm;
        case kRightShoulder: return kRightUpperArm;
        case kLeftUpperArm: return kLeftLowerArm;
        case kRightUpperArm: return kRightLowerArm;
        case kLeftLowerArm: return kLeftHand;
        case kRightLowerArm: return kRightHand;
        default: return -1;
    }
}

// Estimates where the mass of a bone sits, which is usually between its joint and the next one
// rather than at the joint. The bone must be present; optional neighbours are tested before they
// are used. Bones with no case of their own, such as the head, hands and feet, count at their
// joint.
float4 HumanBoneCentre(const Human* human, const SkeletonPose* pose, int bone)
{
    if (bone == kHips)
        return (HumanBonePosition(human, pose, kLeftUpperLeg) + HumanBonePosition(human, pose, kRightUpperLeg) +
                HumanBonePosition(human, pose, kSpine)) * (1.0f / 3.0f);
    if (bone == kSpine)
    {
        if (HumanHasBone(human, kChest))
            return HumanMid(human, pose, kSpine, kChest);
        // Without a chest the spine has to stand for the whole trunk, so its centre moves almost
        // up to the line between the upper arms. The weights 0.1 + 0.45 + 0.45 add up to 1.
        return HumanBonePosition(human, pose, kSpine) * 0.1f +
               (HumanBonePosition(human, pose, kLeftUpperArm) + HumanBonePosition(human, pose, kRightUpperArm)) * 0.45f;
    }
    if (bone == kChest)
    {
        // All three optional bones are needed for the four-point mean. If one is missing, the
        // upper arms, which are required bones, take their place.
        if (HumanHasBone(human, kNeck) && HumanHasBone(human, kLeftShoulder) && HumanHasBone(human, kRightShoulder))
            return (HumanBonePosition(human, pose, kChest) + HumanBonePosition(human, pose, kNeck) +
                    HumanBonePosition(human, pose, kLeftShoulder) + HumanBonePosition(human, pose, kRightShoulder)) * 0.25f;
        return (HumanBonePosition(human, pose, kChest) + HumanBonePosition(human, pose, kLeftUpperArm) +
                HumanBonePosition(human, pose, kRightUpperArm)) * (1.0f / 3.0f);
    }
    const int child = HumanCentreChild(bone);
    // Every child that HumanCentreChild names is a required bone, so it needs no test here.
    if (child != -1)
        return HumanMid(human, pose, bone, child);
    return HumanBonePosition(human, pose, bone);
}

}

// Rotation whose matrix has d, u and c as its columns. They must be perpendicular and
// right-handed, with c along d x u; a mirrored set has no quaternion.
float4 HumanFrameQuaternion(const float4& d, const float4& u, const float4& c)
{
    const float m00 = d.x, m01 = u.x, m02 = c.x;
    const float m10 = d.y, m11 = u.y, m12 = c.y;
    const float m20 = d.z, m21 = u.z, m22 = c.z;
    float4 q;
    // Each branch builds a multiple of the quaternion around one component, chosen by the signs so
    // that for unit axes its value is at least 1. The final normalisation therefore never divides
    // by something near zero. The identity gives (0, 0, 0, 4), and a half turn about y gives (0,
    // 4, 0, 0).
    if (m00 < 0.0f)
    {
        if (m11 - m22 >= 0.0f)
            q = float4(m01 + m10, 1.0f - m00 + m11 - m22, m12 + m21, m02 - m20);
        else
            q = float4(m02 + m20, m12 + m21, 1.0f - m00 - m11 + m22, m10 - m01);
    }
    else
    {
        if (m11 + m22 >= 0.0f)
            q = float4(m21 - m12, m02 - m20, m10 - m01, 1.0f + m00 + m11 + m22);
        else
            q = float4(1.0f + m00 - m11 - m22, m01 + m10, m02 + m20, m21 - m12);
    }
    return QuatNormalize(q);
}

namespace
{
// Clearing the source means that folding the same pose a second time adds nothing.
void HumanFoldMuscle(float* dof, int from, int to, float factor)
{
    dof[to] += factor * dof[from];
    dof[from] = 0.0f;
}
}

const char* GetBodyBoneName(int bone)
{
    return bone >= 0 && bone < kLastBodyBone ? kBodyBones[bone].name : "";
}

const char* GetBodyMuscleName(int muscle)
{
    return muscle >= 0 && muscle < kBodyMuscleCount ? kBodyMuscleNames[muscle] : "";
}

const char* GetFingerName(int finger)
{
    return finger >= 0 && finger < kFingerCount ? kFingerNames[finger] : "";
}

const char* GetPhalanxName(int phalanx)
{
    return phalanx >= 0 && phalanx < kPhalanxCount ? kPhalanxNames[phalanx] : "";
}

const char* GetFingerMuscleName(int kind)
{
    return kind >= 0 && kind < kFingerMuscleKindCount ? kFingerMuscleKindNames[kind] : "";
}

const char* GetHumanBoneName(int bone)
{
    // Body names come straight from the table and have no spaces, as in "LeftUpperLeg"; finger
    // names are assembled and do, as in "Left Index Proximal".
    if (bone >= 0 && bone < kLastBodyBone)
        return kBodyBones[bone].name;
    if (bone >= kLastBodyBone && bone < kHumanBoneCount)
        return GetHumanNameTable().bones[bone - kLastBodyBone];
    return "";
}

const char* GetHumanMuscleName(int muscle)
{
    if (muscle >= 0 && muscle < kBodyMuscleCount)
        return kBodyMuscleNames[muscle];
    if (muscle >= kBodyMuscleCount && muscle < kHumanMuscleCount)
        return GetHumanNameTable().muscles[muscle - kBodyMuscleCount];
    return "";
}

// Returns -1 both for arguments out of range and for an axis that carries no muscle.
int32_t BodyMuscleFromBone(int bone, int dof)
{
    if (bone < 0 || bone >= kLastBodyBone || dof < 0 || dof > 2)
        return -1;
    return kBodyBones[bone].muscle[dof];
}

int32_t BodyBoneFromMuscle(int muscle)
{
    if (muscle < 0 || muscle >= kBodyMuscleCount)
        return -1;
    // Searching the table keeps kBodyBones the single source of the mapping, at the price of up to
    // 72 comparisons per call.
    for (int bone = 0; bone < kLastBodyBone; ++bone)
        for (int dof = 0; dof < 3; ++dof)
            if (kBodyBones[bone].muscle[dof] == muscle)
                return bone;
    return -1;
}

int32_t FingerMuscleFromBone(int handBone, int dof)
{
    if (handBone < 0 || handBone >= kHandBoneCount || dof < 0 || dof > 2)
        return -1;
    const int kind = kFingerBones[handBone].kind[dof];
    if (kind < 0)
        return -1;
    // Bone 6 with dof 1 has kind 1, which gives (6 / 3) * 4 + 1 = 9. FingerBoneFromMuscle(9) leads
    // back to bone 6.
    return (handBone / 3) * 4 + kind;
}

int32_t FingerBoneFromMuscle(int handMuscle)
{
    if (handMuscle < 0 || handMuscle >= kHandMuscleCount)
        return -1;
    return kFingerBoneOfHandMuscle[handMuscle];
}

bool IsRequiredBodyBone(int bone)
{
    return bone >= 0 && bone < kLastBodyBone && kBodyBones[bone].required;
}

bool IsRequiredHumanBone(int humanBone)
{
    // Finger bones lie beyond the body range, so the answer for them is false: no finger is
    // required.
    return IsRequiredBodyBone(humanBone);
}

// The parent in the humanoid numbering, not in the skeleton. No Human is consulted, so the result
// may be an optional bone that a given character lacks, for example the chest for a shoulder.
int32_t GetHumanParentBone(int humanBone)
{
    static const int8_t kBodyParents[kLastBodyBone] = {-1, 0, 0, 1, 2, 3, 4, 0, 7, 8, 9, 8, 8, 11, 12, 13, 14, 15, 16, 5, 6, 10, 10, 10};
    if (humanBone < 0 || humanBone >= kHumanBoneCount)
        return -1;
    if (humanBone < kLastBodyBone)
        return kBodyParents[humanBone];
    const bool left = humanBone < kLastBodyBone + kHandBoneCount;
    const int handBone = humanBone - (left ? kLastBodyBone : kLastBodyBone + kHandBoneCount);
    // The first bone of each finger hangs on the hand and the others on the bone numbered just
    // before. Human bone 43 is hand bone 43 - 39 = 4 on the right; 4 % 3 is 1, so its parent is
    // 42.
    return handBone % kPhalanxCount == 0 ? (left ? kLeftHand : kRightHand) : humanBone - 1;
}

const DefaultBoneAxes& GetDefaultBodyAxes(int bone)
{
    // A reference has no value for "none", so numbers out of range are clamped to the first or
    // last row. Callers that must tell bad input apart have to check it themselves.
    return kBodyBones[std::min(std::max(bone, 0), kLastBodyBone - 1)].axes;
}

const DefaultBoneAxes& GetDefaultFingerAxes(int handBone)
{
    return kFingerBones[std::min(std::max(handBone, 0), kHandBoneCount - 1)].axes;
}

float GetDefaultBodyBoneMass(int bone)
{
    if (bone < 0 || bone >= kLastBodyBone)
        return 0.0f;
    // A fraction of the whole body: the hips give 12 / 82.5, about 0.145.
    return kBodyBones[bone].mass / kBodyMassSum;
}

// The inverse of BoneFromMuscle. With 52 body muscles and 20 per hand, the left hand starts at 52
// and the right at 72. Human bone 39, the right thumb's proximal bone, has hand muscle 0 on dof 2
// and so returns 72.
int32_t MuscleFromBone(int humanBone, int dof)
{
    if (humanBone >= 0 && humanBone < kLastBodyBone)
        return BodyMuscleFromBone(humanBone, dof);
    if (humanBone >= kLastBodyBone && humanBone < kLastBodyBone + kHandBoneCount)
    {
        const int32_t m = FingerMuscleFromBone(humanBone - kLastBodyBone, dof);
        // The test for -1 comes before the shift; otherwise a missing muscle would turn into the
        // valid number 51.
        return m < 0 ? -1 : m + kBodyMuscleCount;
    }
    if (humanBone >= kLastBodyBone + kHandBoneCount && humanBone < kHumanBoneCount)
    {
        const int32_t m = FingerMuscleFromBone(humanBone - kLastBodyBone - kHandBoneCount, dof);
        return m < 0 ? -1 : m + kBodyMuscleCount + kHandMuscleCount;
    }
    return -1;
}

int32_t BoneFromMuscle(int muscle)
{
    if (muscle >= 0 && muscle < kBodyMuscleCount)
        return BodyBoneFromMuscle(muscle);
    // The range test guarantees a valid hand muscle, so the lookup cannot return -1 and be hidden
    // by the added offset.
    if (muscle >= kBodyMuscleCount && muscle < kBodyMuscleCount + kHandMuscleCount)
        return FingerBoneFromMuscle(muscle - kBodyMuscleCount) + kLastBodyBone;
    if (muscle >= kBodyMuscleCount + kHandMuscleCount && muscle < kHumanMuscleCount)
        return FingerBoneFromMuscle(muscle - kBodyMuscleCount - kHandMuscleCount) + kLastBodyBone + kHandBoneCount;
    return -1;
}

namespace
{
// The limit of a muscle's bone record at the DoF that carries it.
float HumanMuscleDefaultLimit(int muscle, bool maximum)
{
    const int bone = BoneFromMuscle(muscle);
    if (bone < 0)
        return 0.0f;
    // The remainder maps both hands onto the same fifteen finger records.
    const DefaultBoneAxes& axes = bone < kLastBodyBone ? GetDefaultBodyAxes(bone) : GetDefaultFingerAxes((bone - kLastBodyBone) % kHandBoneCount);
    // Finds the axis by asking the forward mapping, so limits and muscles cannot disagree. Muscle
    // 18 sits on Z of LeftUpperLeg, which gives -90 and 50 degrees.
    for (int dof = 0; dof < 3; ++dof)
        if (MuscleFromBone(bone, dof) == muscle)
            return maximum ? axes.m_LimitMax[dof] : axes.m_LimitMin[dof];
    return 0.0f;
}
}

float GetMuscleDefaultMin(int muscle)
{
    return HumanMuscleDefaultLimit(muscle, false);
}

float GetMuscleDefaultMax(int muscle)
{
    return HumanMuscleDefaultLimit(muscle, true);
}

void ResetHand(Hand* hand)
{
    // An index of -1 marks a finger bone without a node.
    for (int i = 0; i < kHandBoneCount; ++i)
        hand->m_HandBoneIndex[i] = -1;
}

Hand* CreateHand(memory::Allocator& alloc)
{
    Hand* hand = alloc.Construct<Hand>();
    if (hand != nullptr)
        ResetHand(hand);
    return hand;
}

// Brings a Human to its empty state with default settings. Nothing is given back to an allocator
// here, so a Human that already holds hands, handles or colliders must have them freed first.
void ResetHuman(Human* human)
{
    // ComputeHumanRootRotation divides by this rotation, so it needs a valid value even before the
    // reference root is known.
    human->m_RootX = XformIdentity();
    human->m_Skeleton.Reset();
    human->m_SkeletonPose.Reset();
    human->m_LeftHand.Reset();
    human->m_RightHand.Reset();
    human->m_HandlesCount = 0;
    human->m_Handles.Reset();
    human->m_ColliderCount = 0;
    human->m_ColliderArray.Reset();
    for (int i = 0; i < kLastBodyBone; ++i)
    {
        human->m_HumanBoneIndex[i] = -1;
        human->m_HumanBoneMass[i] = GetDefaultBodyBoneMass(i);
        human->m_ColliderIndex[i] = -1;
    }
    human->m_Scale = 1.0f;
    human->m_ArmTwist = 0.5f;
    human->m_ForeArmTwist = 0.5f;
    human->m_UpperLegTwist = 0.5f;
    human->m_LegTwist = 0.5f;
    human->m_ArmStretch = 0.05f;
    human->m_LegStretch = 0.05f;
    human->m_FeetSpacing = 0.0f;
    human->m_HasLeftHand = false;
    human->m_HasRightHand = false;
}

// Returns null only if the Human itself cannot be allocated. The hands start out empty and every
// bone index is -1; both are left for the caller to fill in.
Human* CreateHuman(Skeleton* skeleton, SkeletonPose* skeletonPose, uint32_t handleCount, uint32_t colliderCount,
                   memory::Allocator& alloc)
{
    Human* human = alloc.Construct<Human>(16);
    if (human == nullptr)
        return nullptr;
    ResetHuman(human);
    human->m_Skeleton.Set(skeleton);
    human->m_SkeletonPose.Set(skeletonPose);
    Handle* handles = CreateHandleArray(alloc, handleCount, 16);
    human->m_Handles.Set(handles);
    // The count follows the allocation, so a failed array reads as empty rather than as handles
    // behind a null pointer. The colliders are treated likewise. A caller can detect the failure
    // by comparing the counts with those it asked for.
    human->m_HandlesCount = handles != nullptr ? handleCount : 0;
    Collider* colliders = CreateColliderArray(alloc, colliderCount, 16);
    human->m_ColliderArray.Set(colliders);
    human->m_ColliderCount = colliders != nullptr ? colliderCount : 0;
    return human;
}

// Frees the hands too, so they must come from this same allocator. The skeleton and its pose are
// not freed and remain the responsibility of whoever supplied them.
void DestroyHuman(Human* human, memory::Allocator& alloc)
{
    if (human == nullptr)
        return;
    // The members go first because their pointers are stored inside the Human.
    alloc.Deallocate(human->m_LeftHand.Get());
    alloc.Deallocate(human->m_RightHand.Get());
    alloc.Deallocate(human->m_Handles.Get());
    alloc.Deallocate(human->m_ColliderArray.Get());
    alloc.Deallocate(human);
}

// Body orientation relative to the rotation in m_RootX. Up runs from the middle of the hips to the
// middle of the shoulders, and right is averaged from the leg and arm pairs, so one limb out of
// place has less effect. Both upper arms and upper legs must have nodes.
float4 ComputeHumanRootRotation(const Human* human, const SkeletonPose* globalPose)
{
    const float4 up = Normalize3(HumanMid(human, globalPose, kLeftUpperArm, kRightUpperArm) -
                                 HumanMid(human, globalPose, kLeftUpperLeg, kRightUpperLeg));
    const float4 right = Normalize3((HumanBonePosition(human, globalPose, kRightUpperLeg) - HumanBonePosition(human, globalPose, kLeftUpperLeg)) +
                                    (HumanBonePosition(human, globalPose, kRightUpperArm) - HumanBonePosition(human, globalPose, kLeftUpperArm)));
    // Right is seldom exactly perpendicular to up. Up is kept, c is taken perpendicular to both,
    // and d replaces right.
    const float4 c = Cross3(right, up);
    const float4 d = Cross3(up, c);
    const float4 frame = HumanFrameQuaternion(d, up, c);
    // While m_RootX holds the identity, the result is the frame itself. Once it holds the
    // reference frame, a body in the reference pose gives the identity.
    return QuatNormalize(QuatMul(frame, QuatConj(human->m_RootX.q)));
}

// Places the root at the centre of mass of the bones that are present, with unit scale. The pose
// must be global.
xform ComputeHumanRootX(const Human* human, const SkeletonPose* globalPose)
{
    float4 weighted(0.0f, 0.0f, 0.0f, 0.0f);
    float massSum = 0.0f;
    for (int bone = 0; bone < kLastBodyBone; ++bone)
    {
        if (!HumanHasBone(human, bone))
            continue;
        weighted = weighted + HumanBoneCentre(human, globalPose, bone) * human->m_HumanBoneMass[bone];
        massSum += human->m_HumanBoneMass[bone];
    }
    xform root;
    // Dividing by the mass actually found makes up for missing bones. With default masses and no
    // chest the sum is 58.5 / 82.5, about 0.71, and without the division the centre would be
    // pulled towards the origin. A sum of zero leaves the position unscaled.
    root.t = massSum > 0.0f ? weighted * (1.0f / massSum) : weighted;
    root.t.w = 0.0f;
    root.q = ComputeHumanRootRotation(human, globalPose);
    root.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    return root;
}

// Moves the values of muscles whose bone is absent onto the neighbouring bone, so that their
// motion is not lost. The pose is changed in place, and the indices are those of kBodyMuscleNames.
void FoldMissingBoneMuscles(const Human* human, HumanPose* pose)
{
    float* dof = pose->m_DoFArray;
    if (!HumanHasBone(human, kNeck))
        for (int i = 0; i < 3; ++i)
            HumanFoldMuscle(dof, 6 + i, 9 + i, 1.0f);
    if (!HumanHasBone(human, kChest))
        for (int i = 0; i < 3; ++i)
            HumanFoldMuscle(dof, 3 + i, 0 + i, 1.0f);
    if (!HumanHasBone(human, kLeftShoulder))
    {
        HumanFoldMuscle(dof, 34, 36, 0.15f);
        HumanFoldMuscle(dof, 35, 37, 0.28125f);
    }
    if (!HumanHasBone(human, kRightShoulder))
    {
        HumanFoldMuscle(dof, 43, 45, 0.15f);
        HumanFoldMuscle(dof, 44, 46, 0.28125f);
    }
}

// Covers body bones only. The result is reset first, so a finger bone, a bone without a node or a
// node without a joint frame leaves default axes rather than the caller's earlier values.
void GetHumanBoneAxes(Axes& axes, const Human* human, int bone)
{
    axes = Axes();
    if (bone < 0 || bone >= kLastBodyBone)
        return;
    const int32_t node = human->m_HumanBoneIndex[bone];
    const Skeleton* skeleton = human->m_Skeleton.Get();
    if (node < 0 || skeleton == nullptr)
        return;
    const int32_t axesId = skeleton->m_Node[node].m_AxesId;
    if (axesId >= 0)
        axes = skeleton->m_AxesArray[axesId];
}

float GetFootHeight(const Human* human, bool left)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t node = human->m_HumanBoneIndex[left ? kLeftFoot : kRightFoot];
    // A foot without a node or a joint frame has no height.
    if (skeleton == nullptr || node < 0 || static_cast<uint32_t>(node) >= skeleton->m_Count ||
        skeleton->m_Node[node].m_AxesId < 0)
        return 0.0f;
    // The foot's joint length serves as its height. SetupBoneAxes writes it as the distance to the
    // reference node times the absolute length factor, so the frames must be set up beforehand.
    return skeleton->m_AxesArray[skeleton->m_Node[node].m_AxesId].m_Length;
}

float4 GetGoalRotationOffset(int goal)
{
    const float* q = kGoalRotationOffsets[std::min(std::max(goal, 0), kHumanGoalCount - 1)];
    return float4(q[0], q[1], q[2], q[3]);
}

float4 GetGoalHintPosition(const Human* human, const SkeletonPose* globalPose, int goal)
{
    // Column 2 is the middle joint of the limb, the lower leg or lower arm, whose position is the
    // knee or the elbow.
    return HumanBonePosition(human, globalPose, GetGoalBone(goal, 2));
}

int GetGoalBone(int goal, int column)
{
    // Both indices are clamped, so the result is always a bone from the table. Columns 0 and 3
    // name the same bone.
    return kGoalBones[std::min(std::max(goal, 0), kHumanGoalCount - 1)][std::min(std::max(column, 0), 3)];
}
}
