/*
 * Combines, masks, mirrors and resets humanoid poses, and finally turns their muscle values into
 * bone rotations. The operations walk a pose the same way: the root and the four goals as one list
 * of xforms, then the body muscles, then the muscles of both hands. Masked operations test the bit
 * that belongs to each of those entries. Apart from the resets that rebuild a whole HumanPose or
 * HandPose, nothing here writes the look-at data, the goal weights and hints, or a hand's other
 * fields, so a destination keeps its own.
 */
#include "Runtime/Animation/Kernel/Human/HumanPose.h"

#include <algorithm>
#include <utility>
#include "Runtime/Animation/Kernel/Skeleton/PoseChain.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"

namespace trovel
{
HandPose::HandPose() : m_Override(0.0f), m_CloseOpen(0.0f), m_InOut(0.0f), m_Grab(0.0f)
{
    // A plain float array has no defined content until it is written, and ResetHandPose relies on
    // this constructor for its zeros.
    std::fill(m_DoFArray, m_DoFArray + kHandMuscleCount, 0.0f);
}

HumanPose::HumanPose() : m_LookAtPosition(0.0f, 0.0f, 0.0f, 0.0f), m_LookAtWeight(0.0f, 0.0f, 0.0f, 0.0f)
{
    std::fill(m_DoFArray, m_DoFArray + kBodyMuscleCount, 0.0f);
}

void HumanPoseMask::Set(int bit, bool on)
{
    // Bits 0-31 live in word0 and the rest in word1. Bit 40, for example, selects word1 and flag 1
    // << 8. The range is not checked.
    uint32_t& word = bit < 32 ? word0 : word1;
    const uint32_t flag = 1u << (bit & 31);
    word = on ? (word | flag) : (word & ~flag);
}

namespace
{
// The first 18 body muscles have no partner on the other side, so mirroring only keeps or flips
// their sign: muscle 0 stays at 0.5, while muscle 1 goes from 0.5 to -0.5. The muscles from 18 up
// are swapped in pairs instead, so this limit must match the first swap index in MirrorHumanPose.
const int kMirrorBodyMuscleLimit = 18;
const float kMirrorBodyMuscleSigns[kMirrorBodyMuscleLimit] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};

HandPose& PoseHand(HumanPose* pose, int side)
{
    return side == 0 ? pose->m_LeftHandPose : pose->m_RightHandPose;
}

const HandPose& PoseHand(const HumanPose* pose, int side)
{
    return side == 0 ? pose->m_LeftHandPose : pose->m_RightHandPose;
}

// Expresses a in the frame of b, ignoring both scales and returning scale 1. PoseAddLayerXform is
// the inverse step: with b unrotated and unscaled, a.t.x = 5 and b.t.x = 2 give 3, and layering
// that on b at weight 1 gives 5 again.
xform PoseSubtractXform(const xform& a, const xform& b)
{
    xform r;
    r.t = QuatRotate(QuatConj(b.q), a.t - b.t);
    r.q = QuatMul(QuatConj(b.q), a.q);
    r.s = float4(1.0f);
    return r;
}

// Scales a difference toward "no change": weight 0 leaves no translation, and the scale is 1
// whatever the input held.
xform PoseWeightXform(const xform& in, float w)
{
    xform r;
    r.t = in.t * w;
    r.t.w = 0.0f;
    r.q = QuatWeight(in.q, w);
    r.s = float4(1.0f);
    return r;
}

xform PoseMixXform(const xform& out, const xform& in, float w)
{
    xform r;
    r.t = out.t + (in.t - out.t) * w;
    r.q = QuatLerp(out.q, in.q, w);
    r.s = out.s + (in.s - out.s) * w;
    return r;
}

// The offset is weighted first, then scaled and rotated by the current xform, so the layer moves
// in the frame of what it is added to. The layer's own scale is ignored.
xform PoseAddLayerXform(const xform& out, const xform& in, float w)
{
    xform r;
    r.t = out.t + QuatRotate(out.q, out.s * (in.t * w));
    r.q = QuatMul(out.q, QuatWeight(in.q, w));
    r.s = out.s;
    return r;
}

// Every xform of a pose in one list: the root, then the four goals.
const int kPoseXformCount = 1 + kHumanGoalCount;

// Index 0 is the root and index i is goal i - 1. PoseXformBit must follow the same order: index 3
// is goal 2, the left hand, and its mask bit is 53 + 3 - 1 = 55.
xform& PoseXform(HumanPose* pose, int i)
{
    return i == 0 ? pose->m_RootX : pose->m_GoalArray[i - 1].m_X;
}

const xform& PoseXform(const HumanPose* pose, int i)
{
    return i == 0 ? pose->m_RootX : pose->m_GoalArray[i - 1].m_X;
}

int PoseXformBit(int i)
{
    return i == 0 ? HumanPoseMask::kRootBit : HumanPoseMask::kFirstGoalBit + i - 1;
}

// Reflects across the plane x = 0: the translation's x changes sign, and so do the rotation's y
// and z. The extra half turn, applied in the goal's own frame, accounts for left and right end
// bones having differently oriented axes.
void MirrorPoseXform(xform& x, const float4& turn)
{
    x.t.x = -x.t.x;
    x.q = QuatMul(float4(x.q.x, -x.q.y, -x.q.z, x.q.w), turn);
}
}

void ResetHandPose(HandPose* hand)
{
    *hand = HandPose();
}

void ResetHumanPose(HumanPose* pose)
{
    *pose = HumanPose();
}

// Unlike ResetHumanPose, this keeps the look-at data, the goal weights and hints, and the other
// hand fields.
void ResetHumanPoseValues(HumanPose* pose)
{
    for (int i = 0; i < kPoseXformCount; ++i)
        PoseXform(pose, i) = XformIdentity();
    std::fill(pose->m_DoFArray, pose->m_DoFArray + kBodyMuscleCount, 0.0f);
    for (int side = 0; side < 2; ++side)
        std::fill(PoseHand(pose, side).m_DoFArray, PoseHand(pose, side).m_DoFArray + kHandMuscleCount, 0.0f);
}

void CopyHandPoseMuscles(const HandPose* source, HandPose* destination)
{
    std::copy(source->m_DoFArray, source->m_DoFArray + kHandMuscleCount, destination->m_DoFArray);
}

void CopyHumanPose(HumanPose* destination, const HumanPose* source, bool musclesOnly)
{
    if (!musclesOnly)
        for (int i = 0; i < kPoseXformCount; ++i)
            PoseXform(destination, i) = PoseXform(source, i);
    std::copy(source->m_DoFArray, source->m_DoFArray + kBodyMuscleCount, destination->m_DoFArray);
    CopyHandPoseMuscles(&source->m_LeftHandPose, &destination->m_LeftHandPose);
    CopyHandPoseMuscles(&source->m_RightHandPose, &destination->m_RightHandPose);
}

void CopyHumanPoseMasked(HumanPose* destination, const HumanPose* source, const HumanPoseMask& mask)
{
    if (mask.IsFull())
    {
        CopyHumanPose(destination, source, false);
        return;
    }
    // Entries outside the mask are set to identity or zero, not left as they were.
    // OverrideHumanPose is the one that leaves them alone.
    for (int i = 0; i < kPoseXformCount; ++i)
        PoseXform(destination, i) = mask.Test(PoseXformBit(i)) ? PoseXform(source, i) : XformIdentity();
    for (int m = 0; m < kBodyMuscleCount; ++m)
        destination->m_DoFArray[m] = mask.Test(HumanPoseMask::kFirstMuscleBit + m) ? source->m_DoFArray[m] : 0.0f;
    for (int side = 0; side < 2; ++side)
    {
        HandPose& to = PoseHand(destination, side);
        if (mask.Test(side == 0 ? HumanPoseMask::kLeftHandBit : HumanPoseMask::kRightHandBit))
            CopyHandPoseMuscles(&PoseHand(source, side), &to);
        else
            std::fill(to.m_DoFArray, to.m_DoFArray + kHandMuscleCount, 0.0f);
    }
}

void AddHumanPose(HumanPose* out, const HumanPose* a, const HumanPose* b)
{
    // Xforms compose with a as the parent, so swapping a and b changes the result for the root and
    // goals, though not for the muscles.
    for (int i = 0; i < kPoseXformCount; ++i)
        PoseXform(out, i) = XformMul(PoseXform(a, i), PoseXform(b, i));
    for (int m = 0; m < kBodyMuscleCount; ++m)
        out->m_DoFArray[m] = a->m_DoFArray[m] + b->m_DoFArray[m];
    for (int side = 0; side < 2; ++side)
        for (int m = 0; m < kHandMuscleCount; ++m)
            PoseHand(out, side).m_DoFArray[m] = PoseHand(a, side).m_DoFArray[m] + PoseHand(b, side).m_DoFArray[m];
}

void SubtractHumanPose(HumanPose* out, const HumanPose* a, const HumanPose* b)
{
    for (int i = 0; i < kPoseXformCount; ++i)
        PoseXform(out, i) = PoseSubtractXform(PoseXform(a, i), PoseXform(b, i));
    for (int m = 0; m < kBodyMuscleCount; ++m)
        out->m_DoFArray[m] = a->m_DoFArray[m] - b->m_DoFArray[m];
    for (int side = 0; side < 2; ++side)
        for (int m = 0; m < kHandMuscleCount; ++m)
            PoseHand(out, side).m_DoFArray[m] = PoseHand(a, side).m_DoFArray[m] - PoseHand(b, side).m_DoFArray[m];
}

void WeightHumanPose(HumanPose* out, const HumanPose* in, float w)
{
    for (int i = 0; i < kPoseXformCount; ++i)
        PoseXform(out, i) = PoseWeightXform(PoseXform(in, i), w);
    for (int m = 0; m < kBodyMuscleCount; ++m)
        out->m_DoFArray[m] = w * in->m_DoFArray[m];
    for (int side = 0; side < 2; ++side)
        for (int m = 0; m < kHandMuscleCount; ++m)
            PoseHand(out, side).m_DoFArray[m] = w * PoseHand(in, side).m_DoFArray[m];
}

void BlendHumanPoses(HumanPose* out, const HumanPose* poses, const float* weights, uint32_t count)
{
    // The rotations start as all-zero sums, not identity, so that they can be accumulated. The
    // output is cleared before any input is read, so it must not be one of the input poses. Scale
    // is set to 1 here and never blended.
    for (int i = 0; i < kPoseXformCount; ++i)
        PoseXform(out, i) = xform(float4(0.0f, 0.0f, 0.0f, 0.0f), float4(0.0f, 0.0f, 0.0f, 0.0f), float4(1.0f));
    std::fill(out->m_DoFArray, out->m_DoFArray + kBodyMuscleCount, 0.0f);
    for (int side = 0; side < 2; ++side)
        std::fill(PoseHand(out, side).m_DoFArray, PoseHand(out, side).m_DoFArray + kHandMuscleCount, 0.0f);

    float weightSum = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
    {
        const float w = weights[k];
        const HumanPose& pose = poses[k];
        weightSum += w;
        for (int i = 0; i < kPoseXformCount; ++i)
        {
            xform& sum = PoseXform(out, i);
            const xform& x = PoseXform(&pose, i);
            sum.t = sum.t + x.t * w;
            // q and -q are the same rotation, so each input is first brought to the sign that
            // agrees with the running sum. Without that, two nearly equal rotations could cancel
            // out.
            sum.q = sum.q + QuatAlign(sum.q, x.q) * w;
        }
        for (int m = 0; m < kBodyMuscleCount; ++m)
            out->m_DoFArray[m] += w * pose.m_DoFArray[m];
        for (int side = 0; side < 2; ++side)
            for (int m = 0; m < kHandMuscleCount; ++m)
                PoseHand(out, side).m_DoFArray[m] += w * PoseHand(&pose, side).m_DoFArray[m];
    }
    // Weight missing from a total below 1 counts as identity: weights adding up to 0.7 put 0.3
    // into w before normalizing. With no poses the share is 1, which gives identity instead of
    // normalizing a zero quaternion. Translations and muscles are not divided by the total, so
    // there the missing share pulls toward zero.
    const float identityShare = std::min(std::max(1.0f - weightSum, 0.0f), 1.0f);
    for (int i = 0; i < kPoseXformCount; ++i)
    {
        xform& sum = PoseXform(out, i);
        sum.q.w += identityShare;
        sum.q = QuatNormalize(sum.q);
    }
}

void OverrideHumanPose(HumanPose* out, const HumanPose* in, float w, const HumanPoseMask& mask)
{
    // Written as a negated test so that a NaN weight also leaves the pose untouched.
    if (!(w > 0.0f))
        return;
    // From weight 1 up the input is copied exactly, so the mix never extrapolates. At 0.25, a
    // muscle going from 0.4 to 0.8 lands on 0.5.
    const bool copy = w >= 1.0f;
    for (int i = 0; i < kPoseXformCount; ++i)
        if (mask.Test(PoseXformBit(i)))
            PoseXform(out, i) = copy ? PoseXform(in, i) : PoseMixXform(PoseXform(out, i), PoseXform(in, i), w);
    for (int m = 0; m < kBodyMuscleCount; ++m)
        if (mask.Test(HumanPoseMask::kFirstMuscleBit + m))
            out->m_DoFArray[m] = copy ? in->m_DoFArray[m] : out->m_DoFArray[m] + (in->m_DoFArray[m] - out->m_DoFArray[m]) * w;
    for (int side = 0; side < 2; ++side)
    {
        if (!mask.Test(side == 0 ? HumanPoseMask::kLeftHandBit : HumanPoseMask::kRightHandBit))
            continue;
        float* to = PoseHand(out, side).m_DoFArray;
        const float* from = PoseHand(in, side).m_DoFArray;
        for (int m = 0; m < kHandMuscleCount; ++m)
            to[m] = copy ? from[m] : to[m] + (from[m] - to[m]) * w;
    }
}

void AddHumanPoseLayer(HumanPose* out, const HumanPose* in, float w, const HumanPoseMask& mask)
{
    if (!(w > 0.0f))
        return;
    // The input is taken as a difference, such as SubtractHumanPose produces, so an identity xform
    // or a zero muscle changes nothing. The weight has no upper cap: at 2 a muscle difference
    // counts twice.
    for (int i = 0; i < kPoseXformCount; ++i)
        if (mask.Test(PoseXformBit(i)))
            PoseXform(out, i) = PoseAddLayerXform(PoseXform(out, i), PoseXform(in, i), w);
    for (int m = 0; m < kBodyMuscleCount; ++m)
        if (mask.Test(HumanPoseMask::kFirstMuscleBit + m))
            out->m_DoFArray[m] += w * in->m_DoFArray[m];
    for (int side = 0; side < 2; ++side)
    {
        if (!mask.Test(side == 0 ? HumanPoseMask::kLeftHandBit : HumanPoseMask::kRightHandBit))
            continue;
        for (int m = 0; m < kHandMuscleCount; ++m)
            PoseHand(out, side).m_DoFArray[m] += w * PoseHand(in, side).m_DoFArray[m];
    }
}

// Mirroring twice restores the pose: the signs and swaps undo themselves, and so do the half turns
// on the goals.
void MirrorHumanPose(HumanPose* pose)
{
    float* dof = pose->m_DoFArray;
    for (int m = 0; m < kMirrorBodyMuscleLimit; ++m)
        dof[m] *= kMirrorBodyMuscleSigns[m];
    // Muscles 18-25 trade places with 26-33, and below 34-42 with 43-51, which covers the rest of
    // the 52 body muscles.
    for (int m = 18; m < 26; ++m)
        std::swap(dof[m], dof[m + 8]);
    for (int m = 34; m < 43; ++m)
        std::swap(dof[m], dof[m + 9]);

    const float4 footTurn(0.0f, 1.0f, 0.0f, 0.0f);
    const float4 handTurn(0.0f, 0.0f, 1.0f, 0.0f);
    // Goals are stored as left and right neighbours, so a step of two visits the feet and then the
    // hands. Once swapped, both sides of a pair get the same half turn, about y for feet and about
    // z for hands.
    for (int goal = 0; goal < kHumanGoalCount; goal += 2)
    {
        xform& left = pose->m_GoalArray[goal].m_X;
        xform& right = pose->m_GoalArray[goal + 1].m_X;
        std::swap(left, right);
        const float4& turn = goal == kLeftFootGoal ? footTurn : handTurn;
        MirrorPoseXform(left, turn);
        MirrorPoseXform(right, turn);
    }
    std::swap(pose->m_LeftHandPose.m_DoFArray, pose->m_RightHandPose.m_DoFArray);
    pose->m_RootX.t.x = -pose->m_RootX.t.x;
    // The root has no left or right partner, so it is only reflected and takes no half turn.
    pose->m_RootX.q = float4(pose->m_RootX.q.x, -pose->m_RootX.q.y, -pose->m_RootX.q.z, pose->m_RootX.q.w);
}

bool HasLeftFootGoal(const HumanPoseMask& mask)
{
    return mask.Test(HumanPoseMask::kFirstGoalBit + kLeftFootGoal);
}

bool HasRightFootGoal(const HumanPoseMask& mask)
{
    return mask.Test(HumanPoseMask::kFirstGoalBit + kRightFootGoal);
}

void ApplyHumanPoseMuscles(const Human* human, const HumanPose* humanPose, SkeletonPose* skeletonPose)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    // The hips are left out because their transform comes from placing the body frame, so a second
    // call on the same skeleton pose does not disturb it.
    for (int bone = kHips + 1; bone < kLastBodyBone; ++bone)
    {
        const int32_t node = human->m_HumanBoneIndex[bone];
        // An unmapped bone has no node to write. The skeleton pose must therefore already hold
        // sensible rotations for whatever is skipped here.
        if (node < 0)
            continue;
        float4 muscles(0.0f, 0.0f, 0.0f, 0.0f);
        for (int dof = 0; dof < 3; ++dof)
        {
            // An axis without a muscle gives a negative index and stays at 0, the neutral value.
            const int32_t m = BodyMuscleFromBone(bone, dof);
            if (m >= 0)
                muscles[dof] = humanPose->m_DoFArray[m];
        }
        SetNodeMuscles(skeleton, skeletonPose, muscles, node);
    }
    for (int side = 0; side < 2; ++side)
    {
        const bool present = side == 0 ? human->m_HasLeftHand : human->m_HasRightHand;
        const Hand* hand = side == 0 ? human->m_LeftHand.Get() : human->m_RightHand.Get();
        if (!present || hand == nullptr)
            continue;
        const HandPose& handPose = PoseHand(humanPose, side);
        for (int bone = 0; bone < kHandBoneCount; ++bone)
        {
            const int32_t node = hand->m_HandBoneIndex[bone];
            if (node < 0)
                continue;
            float4 muscles(0.0f, 0.0f, 0.0f, 0.0f);
            // Finger bones start at axis 1: component 0, which carries the twist, stays zero.
            for (int dof = 1; dof < 3; ++dof)
            {
                const int32_t m = FingerMuscleFromBone(bone, dof);
                if (m >= 0)
                    muscles[dof] = handPose.m_DoFArray[m];
            }
            SetNodeMuscles(skeleton, skeletonPose, muscles, node);
        }
    }
}
}
