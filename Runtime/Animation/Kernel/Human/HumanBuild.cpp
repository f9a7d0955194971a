/*
 * Turns a humanoid's reference pose into bone masses, a root frame and scale, joint frames and
 * collider settings, kept on the human and its skeleton. A negative node index marks an absent
 * bone; the steps skip such a bone, hand its mass on, or pick another bone as reference. The steps
 * share state, so their order matters: the root frame is computed from the folded masses, and the
 * collider sizes read lengths from the joint frames. Fingers go through the same joint frame
 * set-up as body bones, with references chosen within one finger.
 */
#include "Runtime/Animation/Kernel/Human/HumanBuild.h"

#include <cstdint>
#include <initializer_list>

#include "Runtime/Animation/Kernel/Human/BoneAxesSetup.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"

namespace trovel
{
namespace
{
bool HasBone(const Human* human, int bone)
{
    // Node 0 counts as present; only negative indices mean the bone is unmapped.
    return human->m_HumanBoneIndex[bone] >= 0;
}

// A mapped `from` keeps its mass. Otherwise the total is unchanged, as `to` gains what `from`
// loses. `to` is not tested for a node, so when it may be absent too, a later call has to move the
// sum on.
void MoveMass(Human* human, int from, int to)
{
    if (HasBone(human, from))
        return;
    human->m_HumanBoneMass[to] += human->m_HumanBoneMass[from];
    human->m_HumanBoneMass[from] = 0.0f;
}

// The first of `bones` that has a node; -1 when none has.
int FirstPresent(const Human* human, std::initializer_list<int> bones)
{
    // List order is preference order: {kChest, kNeck, kHead} without a chest gives kNeck even
    // though a head is mapped as well.
    for (int bone : bones)
        if (HasBone(human, bone))
            return bone;
    return -1;
}

// The reference is a body bone number, not a node index; SetupHumanAxes translates it and passes
// the factor on as it is.
struct AxesChoice
{
    int referenceBone; // -1 none
    float factor;
};

// Call this only for a mapped bone, because the foot case uses the bone's node to index the pose.
// The reference it returns can itself be unmapped, such as kHead for the neck.
AxesChoice BodyAxesChoice(const Human* human, const SkeletonPose* globalPose, int bone)
{
    switch (bone)
    {
        case kHips: return {kSpine, 1.0f};
        case kLeftUpperLeg: return {kLeftLowerLeg, 1.0f};
        case kRightUpperLeg: return {kRightLowerLeg, 1.0f};
        case kLeftLowerLeg: return {kLeftFoot, 1.0f};
        case kRightLowerLeg: return {kRightFoot, 1.0f};
        case kLeftFoot:
        // Feet take no reference bone. Their factor is the negated height of the foot node, so a
        // foot at y = 0.1 gives -0.1, which makes it depend on where the reference pose stands
        // relative to y = 0.
        case kRightFoot: return {-1, -globalPose->m_X[human->m_HumanBoneIndex[bone]].t.y};
        case kSpine: return {FirstPresent(human, {kChest, kNeck, kHead}), 1.0f};
        case kChest: return {FirstPresent(human, {kNeck, kHead}), 1.0f};
        case kNeck: return {kHead, 1.0f};
        // The head is set up from a bone below it, hence the negative factors. They shrink as the
        // reference lies further down: -1 from the neck, -0.5 from the chest, -0.25 from the
        // spine.
        case kHead:
            if (HasBone(human, kNeck))
                return {kNeck, -1.0f};
            if (HasBone(human, kChest))
                return {kChest, -0.5f};
            return {kSpine, -0.25f};
        case kLeftShoulder: return {kLeftUpperArm, 1.0f};
        case kRightShoulder: return {kRightUpperArm, 1.0f};
        case kLeftUpperArm: return {kLeftLowerArm, 1.0f};
        case kRightUpperArm: return {kRightLowerArm, 1.0f};
        case kLeftLowerArm: return {kLeftHand, 1.0f};
        case kRightLowerArm: return {kRightHand, 1.0f};
        case kLeftHand: return {kLeftLowerArm, -0.5f};
        case kRightHand: return {kRightLowerArm, -0.5f};
        case kLeftToes: return {kLeftFoot, 0.5f};
        case kRightToes: return {kRightFoot, 0.5f};
        default: return {-1, 0.1f}; // eyes and jaw
    }
}

// Fixed settings per bone. With `limited` false the limit values are fillers that are not copied.
// X has a minimum and a maximum, Y and Z only a maximum.
struct ColliderShape
{
    uint32_t type;
    uint32_t motion[3];
    bool limited;
    float minX, maxX, maxY, maxZ;
};

ColliderShape ShapeOf(int bone)
{
    switch (bone)
    {
        case kHips: return {1, {0, 0, 0}, false, 0, 0, 0, 0};
        case kLeftUpperLeg:
        case kRightUpperLeg: return {4, {2, 2, 2}, true, -70, 10, 45, 60};
        case kLeftLowerLeg:
        case kRightLowerLeg: return {4, {2, 1, 2}, true, 0, 130, 0, 10};
        case kLeftFoot:
        case kRightFoot: return {1, {2, 2, 2}, true, -45, 20, 30, 50};
        case kSpine: return {2, {2, 2, 2}, true, -7, 7, 7, 7};
        case kChest: return {1, {2, 2, 2}, true, -11, 11, 11, 11};
        case kNeck: return {2, {2, 2, 2}, true, -10, 10, 20, 5};
        case kHead: return {2, {2, 2, 2}, true, -5, 8, 20, 10};
        case kLeftUpperArm:
        case kRightUpperArm: return {4, {2, 2, 2}, true, -100, 100, 20, 45};
        // The lower arms mirror each other's X range, -130 to 0 against 0 to 130, so unlike the
        // upper arms they cannot share a case.
        case kLeftLowerArm: return {4, {2, 1, 2}, true, -130, 0, 5, 20};
        case kRightLowerArm: return {4, {2, 1, 2}, true, 0, 130, 5, 20};
        case kLeftHand:
        case kRightHand: return {1, {2, 2, 2}, true, -30, 30, 40, 25};
        default: return {0, {0, 0, 0}, false, 0, 0, 0, 0}; // shoulders, toes, eyes, jaw
    }
}

// Translation and scale of a bone's collider from its frame length L, the
// upper legs' spread H and the upper arms' spread S.
void ColliderPlacement(int bone, float L, float H, float S, float4& t, float4& s)
{
    // Half the length along X centres the collider on the bone: an upper leg with L = 0.4 gets x =
    // 0.1 * 2 = 0.2 and scale (0.4, 0.07, 0.07). The hips replace this with zero, and some cases
    // also shift Y.
    t = float4(L * 0.5f, 0.0f, 0.0f, 0.0f);
    switch (bone)
    {
        case kHips: t = float4(0, 0, 0, 0); s = float4(L, H, 1.5f * H, 1); break;
        case kLeftUpperLeg: case kRightUpperLeg: case kLeftLowerLeg: case kRightLowerLeg:
            s = float4(L, 0.175f * L, 0.175f * L, 1); break;
        case kLeftFoot: case kRightFoot: t.y = -0.2125f * S; s = float4(L, 0.85f * S, 0.4f * S, 1); break;
        case kSpine: s = float4(L, 0.8f * H, 1.2f * H, 1); break;
        case kChest: s = float4(L, 0.6f * S, S, 1); break;
        case kNeck: t.y = 0.1f * L; s = float4(L, 0.33f * L, 0.33f * L, 1); break;
        case kHead: t.y = 0.12f * S; s = float4(0.6f * S, 0.45f * S, 0.4f * S, 1); break;
        case kLeftShoulder: case kRightShoulder: s = float4(L, 0.2f * S, 0.1f * S, 1); break;
        case kLeftUpperArm: case kRightUpperArm: case kLeftLowerArm: case kRightLowerArm:
            s = float4(L, 0.25f * L, 0.25f * L, 1); break;
        case kLeftHand: case kRightHand: s = float4(L, 0.2f * L, 0.5f * L, 1); break;
        case kLeftToes: case kRightToes: t.y = -0.1f * S; s = float4(L, 0.2f * S, 0.4f * S, 1); break;
        default: s = float4(L, 0, 0, 1); break; // eyes and jaw
    }
}

// Gives 0 when either bone is unmapped; collider sides scaled by that spread then become 0 too.
float BoneDistance(const Human* human, const SkeletonPose* globalPose, int a, int b)
{
    if (!HasBone(human, a) || !HasBone(human, b))
        return 0.0f;
    return Length3(globalPose->m_X[human->m_HumanBoneIndex[a]].t - globalPose->m_X[human->m_HumanBoneIndex[b]].t);
}
}

void AdjustHumanMass(Human* human)
{
    // The chest must come after the neck and shoulders. With neck and chest both absent, the
    // neck's mass lands on the chest first and then travels on to the spine; moving the chest
    // earlier would leave that mass on an absent bone.
    MoveMass(human, kNeck, kChest);
    MoveMass(human, kLeftShoulder, kChest);
    MoveMass(human, kRightShoulder, kChest);
    MoveMass(human, kChest, kSpine);
    MoveMass(human, kLeftToes, kLeftFoot);
    MoveMass(human, kRightToes, kRightFoot);
}

// Run this after AdjustHumanMass, since the root frame's position is a mass-weighted centre.
void SetupHumanAxes(Human* human, const SkeletonPose* globalPose)
{
    // With the identity in place, the root rotation is the reference body frame itself.
    human->m_RootX = XformIdentity();
    human->m_RootX = ComputeHumanRootX(human, globalPose);
    // The scale is the height of the body's mass centre in the reference pose: a centre at y =
    // 0.95 gives 0.95.
    human->m_Scale = human->m_RootX.t.y;
    Skeleton* skeleton = human->m_Skeleton.Get();
    GlobalToLocalPose(skeleton, globalPose, human->m_SkeletonPose.Get());
    for (int bone = 0; bone < kLastBodyBone; ++bone)
    {
        if (!HasBone(human, bone))
            continue;
        const AxesChoice choice = BodyAxesChoice(human, globalPose, bone);
        // A choice without a reference and a reference bone without a node both reach
        // SetupBoneAxes as -1.
        const int32_t reference = choice.referenceBone >= 0 ? human->m_HumanBoneIndex[choice.referenceBone] : -1;
        SetupBoneAxes(skeleton, globalPose, GetDefaultBodyAxes(bone), human->m_HumanBoneIndex[bone], reference, 1,
                      choice.factor);
    }
}

// Run this after SetupHumanAxes, because each collider's L is the length held in the bone's joint
// frame.
void SetupHumanColliders(Human* human, const SkeletonPose* globalPose)
{
    const float H = BoneDistance(human, globalPose, kLeftUpperLeg, kRightUpperLeg);
    const float S = BoneDistance(human, globalPose, kLeftUpperArm, kRightUpperArm);
    Collider* colliders = human->m_ColliderArray.Get();
    uint32_t next = 0;
    for (int bone = 0; bone < kLastBodyBone; ++bone)
    {
        // Unmapped bones use up no slot, so without a chest the next mapped bone takes the slot
        // the chest would have had. The count test keeps writes inside the array. A skipped bone's
        // m_ColliderIndex entry is not touched.
        if (!HasBone(human, bone) || next >= human->m_ColliderCount)
            continue;
        Axes axes;
        GetHumanBoneAxes(axes, human, bone);
        Collider& collider = colliders[next];
        human->m_ColliderIndex[bone] = static_cast<int32_t>(next);
        ++next;
        // Only translation and scale are written here; the rotation in m_X keeps its earlier
        // value.
        ColliderPlacement(bone, axes.m_Length, H, S, collider.m_X.t, collider.m_X.s);
        const ColliderShape shape = ShapeOf(bone);
        collider.m_Type = shape.type;
        collider.m_XMotionType = shape.motion[0];
        collider.m_YMotionType = shape.motion[1];
        collider.m_ZMotionType = shape.motion[2];
        // Hips, shoulders, toes, eyes and jaw leave the collider's limit fields as they were.
        if (shape.limited)
        {
            collider.m_MinLimitX = shape.minX;
            collider.m_MaxLimitX = shape.maxX;
            collider.m_MaxLimitY = shape.maxY;
            collider.m_MaxLimitZ = shape.maxZ;
        }
    }
}

void SetupHandAxes(const Hand* hand, const SkeletonPose* globalPose, Skeleton* skeleton, int sideFlag)
{
    for (int finger = 0; finger < kFingerCount; ++finger)
    {
        for (int phalanx = 0; phalanx < kPhalanxCount; ++phalanx)
        {
            const int handBone = finger * kPhalanxCount + phalanx;
            const int32_t node = hand->m_HandBoneIndex[handBone];
            if (node < 0)
                continue;
            // Neighbours must stay within one finger: bone 2 is the last phalanx of finger 0, and
            // bone 3 already belongs to finger 1.
            const int32_t next = phalanx + 1 < kPhalanxCount ? hand->m_HandBoneIndex[handBone + 1] : -1;
            const int32_t previous = phalanx > 0 ? hand->m_HandBoneIndex[handBone - 1] : -1;
            int32_t reference = -1;
            float factor = 1.0f;
            // The next phalanx is preferred. A last phalanx, or one whose next is unmapped, uses
            // the previous one with factor -0.75. With neither neighbour, -1 and 1.0 are passed.
            if (phalanx + 1 < kPhalanxCount && next >= 0)
                reference = next;
            else if (phalanx > 0 && previous >= 0)
            {
                reference = previous;
                factor = -0.75f;
            }
            SetupBoneAxes(skeleton, globalPose, GetDefaultFingerAxes(handBone), node, reference, sideFlag, factor);
        }
    }
}
}
