/*
 * Turns the spine, head and eyes towards a look target, then pulls feet and hands to their goals.
 * Local and global poses are edited side by side: a turn updates one node in both, and
 * ChainLocalToGlobal refreshes the globals of the nodes below it before they are read again.
 * Look-at runs first because turning the spine carries the arms along. Within the goals, limb
 * positions and hints are solved for all four limbs before end rotations are applied.
 */
#include "Runtime/Animation/Kernel/Human/HumanLookAtAndGoals.h"

#include <algorithm>
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Human/HumanTwist.h"
#include "Runtime/Animation/Kernel/Skeleton/PoseChain.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"

namespace trovel
{
namespace
{
float4 LookPoint(const float4& t)
{
    return float4(t.x, t.y, t.z, 0.0f);
}

// Only for nodes that have a joint frame, as m_AxesId is used directly as the array index.
const Axes& LookAxes(const Skeleton* skeleton, int32_t node)
{
    return skeleton->m_AxesArray[skeleton->m_Node[node].m_AxesId];
}

// Turns a node by `r` in global space and keeps its local rotation in step; translations stay.
void ApplyLookAt(const Skeleton* skeleton, SkeletonPose* local, SkeletonPose* global, int32_t node, const float4& r)
{
    // The turn is multiplied on the left, so it acts in global axes. The parent's global rotation
    // must be current, because the local one is derived from it. Globals of nodes below this one
    // are out of date until the chain is refreshed.
    global->m_X[node].q = QuatNormalize(QuatMul(r, global->m_X[node].q));
    const int32_t parent = skeleton->m_Node[node].m_ParentId;
    const float4 parentQ = parent < 0 ? QuatIdentity() : global->m_X[parent].q;
    local->m_X[node].q = QuatNormalize(QuatMul(QuatConj(parentQ), global->m_X[node].q));
}

// The head's look origin (between the eyes when both are mapped) and its frame.
struct HeadLook
{
    float4 origin;
    float4 frame;
};

// Needs a mapped head. The result is a copy, so read it again after a turn that moves the head.
HeadLook ReadHeadLook(const Human* human, const SkeletonPose* global)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t headNode = human->m_HumanBoneIndex[kHead];
    const xform& head = global->m_X[headNode];
    HeadLook look;
    look.origin = LookPoint(head.t);
    const int32_t leftEye = human->m_HumanBoneIndex[kLeftEye];
    const int32_t rightEye = human->m_HumanBoneIndex[kRightEye];
    if (leftEye >= 0 && rightEye >= 0)
    {
        const SkeletonPose* reference = human->m_SkeletonPose.Get();
        // These are local translations from the reference pose, applied below in the head's space.
        // That fits eyes parented directly to the head node.
        const float4 mid = (reference->m_X[leftEye].t + reference->m_X[rightEye].t) * 0.5f;
        look.origin = LookPoint(head.t + QuatRotate(head.q, head.s * LookPoint(mid)));
    }
    look.frame = QuatNormalize(QuatMul(head.q, LookAxes(skeleton, headNode).m_PostQ));
    return look;
}

// Moves the target into the cone of half-angle (1 - clamp) * 90 degrees around the head's look axis.
float4 ClampLookTarget(const float4& target, const HeadLook& look, float clamp)
{
    const float4 toTarget = target - look.origin;
    // The look direction is the frame's negative Y axis. Giving it the target's distance means the
    // clamped point stays comparable to the original target.
    const float4 ahead = QuatRotate(look.frame, float4(0.0f, -Length3(toTarget), 0.0f, 0.0f));
    const float4 q = QuatArc(ahead, toTarget);
    // The limit is compared with the w of the arc, not with an angle: clamp 0.5 gives the cosine
    // of 45 degrees, about 0.707, and a larger clamp raises the threshold.
    const float c = CosA((1.0f - clamp) * 180.0f * 0.0174532924f * 0.5f);
    if (c <= q.w)
        return target;
    // Past the limit the vector part fades with q.w. At q.w = c, k is 1 and w is c, so the result
    // meets the unclamped target without a jump. As q.w falls to 0, k does too, and the point ends
    // up straight ahead.
    const float k = q.w / c;
    const float4 u(q.x * k, q.y * k, q.z * k, 0.0f);
    const float w = c + (1.0f - c) * (c - q.w) / c;
    const float4 uxp = Cross3(u, ahead);
    // This expands the rotation of `ahead` by the quaternion (u, w) as v + 2w(u x v) + 2u x (u x
    // v).
    return LookPoint(look.origin + ahead + uxp * (2.0f * w) + Cross3(u, uxp) * 2.0f);
}

float4 Splat(float w)
{
    return float4(w, w, w, w);
}

// The look-at weights have separate roles: x narrows the target, y drives spine and chest, z neck
// and head, w the eyes. Spine and head nodes are used without a presence test, while chest, neck
// and eyes are optional.
void SolveLookAt(const Human* human, const HumanPose* pose, SkeletonPose* local, SkeletonPose* global)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const float4 weight(Clamp01(pose->m_LookAtWeight.x), Clamp01(pose->m_LookAtWeight.y),
                        Clamp01(pose->m_LookAtWeight.z), Clamp01(pose->m_LookAtWeight.w));
    const int32_t headNode = human->m_HumanBoneIndex[kHead];
    const int32_t spineNode = human->m_HumanBoneIndex[kSpine];
    const int32_t chestNode = human->m_HumanBoneIndex[kChest];
    const int32_t neckNode = human->m_HumanBoneIndex[kNeck];
    const float4 up(0.0f, 1.0f, 0.0f, 0.0f);

    float4 target = LookPoint(pose->m_LookAtPosition);
    // The target is clamped once, against the head as it stands before any turn; the later stages
    // all aim at this same point.
    if (weight.x > 0.0f)
        target = ClampLookTarget(target, ReadHeadLook(human, global), weight.x);

    if (weight.y > 0.0f)
    {
        HeadLook look = ReadHeadLook(human, global);
        // With a chest mapped the spine takes half the weight, and the chest then corrects what
        // remains at the full weight.
        const float spineWeight = chestNode >= 0 ? weight.y * 0.5f : weight.y;
        ApplyLookAt(skeleton, local, global, spineNode,
                    LookAtRotation(LookPoint(global->m_X[spineNode].t), LookPoint(global->m_X[headNode].t), look.frame, up,
                                   target, Splat(spineWeight)));
        // The spine's turn moved everything above it, so the head must be refreshed before its
        // look frame is read for the chest.
        ChainLocalToGlobal(skeleton, local, global, headNode, spineNode);
        if (chestNode >= 0)
        {
            look = ReadHeadLook(human, global);
            ApplyLookAt(skeleton, local, global, chestNode,
                        LookAtRotation(LookPoint(global->m_X[chestNode].t), LookPoint(global->m_X[headNode].t), look.frame,
                                       up, target, Splat(weight.y)));
        }
    }

    if (weight.z > 0.0f)
    {
        // Brings the neck and head up to date after a chest turn, which changed only the chest
        // node itself.
        ChainLocalToGlobal(skeleton, local, global, headNode, spineNode);
        if (neckNode >= 0)
        {
            const HeadLook look = ReadHeadLook(human, global);
            ApplyLookAt(skeleton, local, global, neckNode,
                        LookAtRotation(LookPoint(global->m_X[neckNode].t), look.origin, look.frame, up, target,
                                       Splat(0.5f * weight.z)));
        }
        // Turning the head also moves the look origin when that lies between the eyes, so one turn
        // need not land on the target. Each pass applies the squared weight: z = 0.5 gives 0.25
        // per pass.
        for (int iteration = 0; iteration < 3; ++iteration)
        {
            const HeadLook look = ReadHeadLook(human, global);
            ApplyLookAt(skeleton, local, global, headNode,
                        LookAtRotation(LookPoint(global->m_X[headNode].t), look.origin, look.frame, up, target,
                                       Splat(weight.z * weight.z)));
            ChainLocalToGlobal(skeleton, local, global, headNode, headNode);
        }
    }

    if (weight.w > 0.0f)
    {
        for (int bone : {int(kLeftEye), int(kRightEye)})
        {
            const int32_t eye = human->m_HumanBoneIndex[bone];
            if (eye < 0)
                continue;
            // The eyes still hold globals from before the head turned, so they are rebuilt from
            // their local pose first.
            ChainLocalToGlobal(skeleton, local, global, eye, eye);
            const float4 eyeT = LookPoint(global->m_X[eye].t);
            const float4 frame = QuatNormalize(QuatMul(global->m_X[eye].q, LookAxes(skeleton, eye).m_PostQ));
            // Pivot and look origin coincide for an eye, so no repeated passes are needed. The
            // negative X vector makes the frame's positive X axis the look direction, unlike the
            // head's negative Y.
            ApplyLookAt(skeleton, local, global, eye,
                        LookAtRotation(eyeT, eyeT, frame, float4(-1.0f, 0.0f, 0.0f, 0.0f), target, Splat(weight.w)));
        }
    }
}

void SolveGoals(const Human* human, const HumanPose* pose, SkeletonPose* local, SkeletonPose* global, SkeletonPose* scratch)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t hips = human->m_HumanBoneIndex[kHips];
    for (int i = 0; i < kHumanGoalCount; ++i)
    {
        const HumanGoal& goal = pose->m_GoalArray[i];
        const int32_t root = human->m_HumanBoneIndex[GetGoalBone(i, 1)];
        const int32_t mid = human->m_HumanBoneIndex[GetGoalBone(i, 2)];
        const int32_t end = human->m_HumanBoneIndex[GetGoalBone(i, 3)];
        if (goal.m_WeightT > 0.0f)
        {
            // Refreshing from the hips picks up the spine's look-at turns, which move the arms.
            ChainLocalToGlobal(skeleton, local, global, end, hips);
            const float tw = Clamp01(goal.m_WeightT);
            const float4 endT = LookPoint(global->m_X[end].t);
            const float4 goalT = LookPoint(goal.m_X.t);
            // Goals 0 and 1 are feet and use the leg stretch; 2 and 3 are hands. A weight of 0.5
            // halves the permitted stretch.
            const float stretch = tw * (i < kLeftHandGoal ? human->m_LegStretch : human->m_ArmStretch);
            // Stretching aims at the weighted point: an end at y = 0 with its goal at y = 0.4 and
            // weight 0.5 aims at 0.2. The two-bone solve below gets the full goal and the weight
            // separately.
            StretchLimb(skeleton, root, mid, end, endT + (goalT - endT) * tw, Splat(stretch), local, global);
            ChainLocalToGlobal(skeleton, local, global, end, root);
            SolveTwoBoneLimb(skeleton, root, mid, end, goalT, tw, local, global);
        }
        if (goal.m_HintWeightT > 0.0f)
        {
            ChainLocalToGlobal(skeleton, local, global, end, root);
            SolveLimbHint(skeleton, root, mid, end, LookPoint(goal.m_HintT), Clamp01(goal.m_HintWeightT), local, global, 0.05f);
        }
    }
    // Rotations wait until the limbs are in place, since position and hint solving turn the bones
    // above the end.
    for (int i = 0; i < kHumanGoalCount; ++i)
    {
        const HumanGoal& goal = pose->m_GoalArray[i];
        if (goal.m_WeightR <= 0.0f)
            continue;
        const int32_t end = human->m_HumanBoneIndex[GetGoalBone(i, 3)];
        ChainLocalToGlobal(skeleton, local, global, end, hips);
        const float4 postQ = LookAxes(skeleton, end).m_PostQ;
        const float4 current = QuatNormalize(QuatMul(global->m_X[end].q, postQ));
        // A quaternion and its negative are the same rotation but blend differently, so the goal
        // is aligned with the current rotation before mixing.
        const float4 g = QuatAlign(current, goal.m_X.q);
        const float4 blended = QuatNormalize(current + (g - current) * Clamp01(goal.m_WeightR));
        // The blend happened in the joint frame; multiplying by the conjugate of postQ returns it
        // to the node's own rotation.
        LimbSetEndRotation(human, QuatMul(blended, QuatConj(postQ)), i, local, global, scratch);
    }
}
}

// Gives the global turn about pivot `a` that swings the look ray starting at `b` towards the
// target. `v` points opposite to the look direction in frame `q`.
float4 LookAtRotation(const float4& a, const float4& b, const float4& q, const float4& v, const float4& target,
                      const float4& weight)
{
    const float d = Length3(target - b);
    const float4 p = b - QuatRotate(q, v * d);
    const float4 f = QuatArc(p - a, target - a);
    // Scaling the vector part and normalising is not linear in angle: weight 0.5 on a 90 degree
    // arc gives about 53 degrees. Weight 0 gives no turn, 1 the whole arc.
    return QuatNormalize(float4(f.x * weight.x, f.y * weight.y, f.z * weight.z, f.w));
}

// On entry the global pose must already match the local one, because the look-at stage reads the
// head and spine globals before refreshing any chain.
void HumanSolveLookAtAndGoals(const Human* human, const HumanPose* pose, SkeletonPose* local, SkeletonPose* global,
                              SkeletonPose* scratch)
{
    SolveLookAt(human, pose, local, global);
    SolveGoals(human, pose, local, global, scratch);
}
}
