/*
 * Moves poses between local and global space along one ancestor chain, and poses three-joint limbs
 * on top of that. The chain passes touch only the nodes from `node` up to and including `stop`, so
 * the global xform of the parent of `stop` must already be right. The limb functions measure
 * positions in the global pose, turn a joint there and write the rotation back to the local pose.
 * They leave some global xforms behind the local ones, so a caller that needs the whole limb in
 * global space has to run ChainLocalToGlobal afterwards.
 */
#include "Runtime/Animation/Kernel/Skeleton/PoseChain.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Animation/Kernel/Skeleton/AxesConversion.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"

namespace trovel
{
namespace
{
int32_t ChainParent(const Skeleton* skeleton, int32_t node)
{
    return skeleton->m_Node[node].m_ParentId;
}

// The chain's nodes from `node` up to `stop` (or the root), child first.
int ChainCollect(const Skeleton* skeleton, int32_t node, int32_t stop, int32_t* out, int capacity)
{
    int count = 0;
    int32_t n = node;
    while (n >= 0 && count < capacity)
    {
        out[count++] = n;
        if (n == stop)
            break;
        n = ChainParent(skeleton, n);
    }
    return count;
}

// Bounds the stack buffer of the forward pass only; ChainToLocal walks upwards without a buffer.
const int kChainCapacity = 256;

float4 ChainPosition(const SkeletonPose* pose, int32_t node)
{
    const float4& t = pose->m_X[node].t;
    return float4(t.x, t.y, t.z, 0.0f);
}

// A limb's three global positions, its segment lengths and its reach to a target.
struct ChainLimbPoints
{
    // Declared before the lengths because members initialise in this order and the lengths read
    // them.
    float4 a, b, c;
    float upper, lower, reach;

    ChainLimbPoints(const SkeletonPose* global, int32_t root, int32_t mid, int32_t end, const float4& target)
        : a(ChainPosition(global, root)), b(ChainPosition(global, mid)), c(ChainPosition(global, end)),
          upper(Length3(b - a)), lower(Length3(c - b)), reach(Length3(target - a))
    {
    }
};

float ChainInnerAngle(float a, float b, float c)
{
    // Law of cosines for the angle between sides a and b, opposite c. Sides that cannot form a
    // triangle are clamped: 1, 1 and a reach of 3 give -3.5, taken as -1, a straight limb. Neither
    // a nor b may be 0.
    const float cosine = (a * a + b * b - c * c) / (2.0f * a * b);
    return AcosA(std::min(std::max(cosine, -1.0f), 1.0f));
}

// The chain's inverse step for one node: local from the parent's and the node's global xforms.
void ChainNodeToLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t n, bool rotationOnly)
{
    const int32_t parent = ChainParent(skeleton, n);
    if (parent < 0)
    {
        if (rotationOnly)
            local->m_X[n].q = global->m_X[n].q;
        else
            local->m_X[n] = global->m_X[n];
        return;
    }
    if (rotationOnly)
        local->m_X[n].q = QuatNormalize(QuatMul(QuatConj(global->m_X[parent].q), global->m_X[n].q));
    else
        local->m_X[n] = XformInvMul(global->m_X[parent], global->m_X[n]);
}

void ChainToLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t node, int32_t stop, bool rotationOnly)
{
    int32_t n = node;
    while (n >= 0)
    {
        // Going child first, each step reads the parent's global xform before that node's own
        // turn, so the pass also works when both poses are the same object.
        ChainNodeToLocal(skeleton, global, local, n, rotationOnly);
        if (n == stop || ChainParent(skeleton, n) < 0)
            break;
        n = ChainParent(skeleton, n);
    }
}

void ChainToGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t node, int32_t stop, bool rotationOnly)
{
    int32_t chain[kChainCapacity];
    const int count = ChainCollect(skeleton, node, stop, chain, kChainCapacity);
    // The list is child first, so it is run backwards: each node needs its parent's finished
    // global xform.
    for (int i = count - 1; i >= 0; --i)
    {
        const int32_t n = chain[i];
        const int32_t parent = ChainParent(skeleton, n);
        if (rotationOnly)
            global->m_X[n].q = parent < 0 ? local->m_X[n].q : QuatNormalize(QuatMul(global->m_X[parent].q, local->m_X[n].q));
        else
            global->m_X[n] = parent < 0 ? local->m_X[n] : XformMul(global->m_X[parent], local->m_X[n]);
    }
}
}

void ChainLocalToGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t node, int32_t stop)
{
    ChainToGlobal(skeleton, local, global, node, stop, false);
}

void ChainLocalToGlobalRotation(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t node, int32_t stop)
{
    ChainToGlobal(skeleton, local, global, node, stop, true);
}

void ChainGlobalToLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t node, int32_t stop)
{
    ChainToLocal(skeleton, global, local, node, stop, false);
}

void ChainGlobalToLocalRotation(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t node, int32_t stop)
{
    ChainToLocal(skeleton, global, local, node, stop, true);
}

float4 GetNodeMuscles(const Skeleton* skeleton, const SkeletonPose* pose, int32_t node)
{
    const float4& q = pose->m_X[node].q;
    const int32_t axesId = skeleton->m_Node[node].m_AxesId;
    // Without axes the result is the tangents of the half angles, unscaled by limits.
    // SetNodeMuscles ignores such nodes, so these values cannot be written back through it.
    if (axesId < 0)
        return float4(q.x / q.w, q.y / q.w, q.z / q.w, 0.0f);
    float4 muscles = AxesToMuscles(skeleton->m_AxesArray[axesId], q);
    muscles.w = 0.0f;
    return muscles;
}

void SetNodeMuscles(const Skeleton* skeleton, SkeletonPose* pose, const float4& muscles, int32_t node)
{
    const int32_t axesId = skeleton->m_Node[node].m_AxesId;
    if (axesId < 0)
        return;
    pose->m_X[node].q = AxesFromMuscles(skeleton->m_AxesArray[axesId], muscles);
}

void AlignBoneDirection(const Skeleton* skeleton, const float4& reference, float4& rotation, int32_t node)
{
    const int32_t axesId = skeleton->m_Node[node].m_AxesId;
    if (axesId < 0)
        return;
    // The bone's own direction in its local space: the x axis of the joint frame carried through
    // m_PostQ.
    const float4 axis = QuatRotate(skeleton->m_AxesArray[axesId].m_PostQ, float4(1.0f, 0.0f, 0.0f, 0.0f));
    const float4 u = QuatRotate(rotation, axis);
    const float4 v = QuatRotate(reference, axis);
    // The arc is applied in global space, after the rotation, so the bone takes the reference's
    // direction without copying its twist.
    rotation = QuatNormalize(QuatMul(QuatArc(u, v), rotation));
}

void StretchLimb(const Skeleton*, int32_t root, int32_t mid, int32_t end, const float4& target, const float4& stretch,
                 SkeletonPose* local, const SkeletonPose* global)
{
    const ChainLimbPoints limb(global, root, mid, end, target);
    const float total = limb.upper + limb.lower;
    const float s = stretch.x;
    if (total <= 0.0f || s <= 0.0f)
        return;
    const float ratio = limb.reach / total;
    // Stretching starts before the limb is fully extended: with s = 0.1, once the target is beyond
    // 90% of its length.
    if (ratio <= 1.0f - s)
        return;
    // k runs from 0 at a ratio of 1 - s to 1 at 1 + s, and squaring it eases the stretch in. With
    // s = 0.1, a ratio of 1.0 gives k = 0.5 and f = 1.025, and a ratio of 1.1 gives f = 1.1. Up to
    // there f is no smaller than the ratio, so the target stays within reach.
    const float k = std::min(std::max((ratio - (1.0f - s)) / (2.0f * s), 0.0f), 1.0f);
    const float f = 1.0f + s * k * k;
    // Only local translations change; the global pose keeps the old lengths until it is rebuilt.
    local->m_X[mid].t = local->m_X[mid].t * f;
    local->m_X[end].t = local->m_X[end].t * f;
}

void SolveTwoBoneLimb(const Skeleton* skeleton, int32_t root, int32_t mid, int32_t end, const float4& target, float weight,
                      SkeletonPose* local, SkeletonPose* global)
{
    const float4 qr0 = local->m_X[root].q;
    const float4 qm0 = local->m_X[mid].q;

    // Pre-bend the middle joint a little so that a straight limb has a bend plane.
    if (skeleton->m_Node[mid].m_AxesId >= 0)
    {
        float4 m = GetNodeMuscles(skeleton, local, mid);
        m.y = 0.0f;
        m.z = 0.9f * m.z;
        SetNodeMuscles(skeleton, local, m, mid);
    }
    // Rebuilds from the middle joint down, reading its parent's global xform, which must be
    // current on entry.
    ChainLocalToGlobal(skeleton, local, global, end, mid);

    const ChainLimbPoints limb(global, root, mid, end, target);
    const float4 a = limb.a;
    if (limb.upper > 0.0f && limb.lower > 0.0f)
    {
        const float current = Length3(limb.c - a);
        // Positive when the limb must close. With both segments 1, a current distance of 1.73 is
        // an inner angle of 120 degrees and a reach of 1 needs 60, so the lower segment turns by
        // 60 about the limb's normal.
        const float delta = ChainInnerAngle(limb.upper, limb.lower, current) - ChainInnerAngle(limb.upper, limb.lower, limb.reach);
        const float4 normal = Cross3(limb.b - a, limb.c - limb.b);
        // This is the squared length, which is what RSqrt takes to normalise the axis.
        const float normalLength = Dot3(normal, normal);
        // A collinear limb has no bend axis: the bend is skipped.
        if (normalLength > 0.0f)
        {
            const float4 bend = QuatAxisAngle(normal * RSqrt(normalLength), delta);
            global->m_X[mid].q = QuatNormalize(QuatMul(bend, global->m_X[mid].q));
        }
    }
    ChainGlobalToLocal(skeleton, global, local, mid, mid);
    // q and -q are the same rotation, so the sign is matched first to make the blend take the
    // short way. Blending from qm0 also means that weight 0 undoes the pre-bend.
    const float4 solvedMid = QuatAlign(qm0, local->m_X[mid].q);
    local->m_X[mid].q = QuatNormalize(qm0 + (solvedMid - qm0) * weight);
    // The end has to be placed with the blended bend before the root can be aimed.
    ChainLocalToGlobal(skeleton, local, global, end, mid);

    const float4 endNow = ChainPosition(global, end);
    const float4 toEnd = endNow - a;
    const float4 toTarget = target - a;
    // A target at the root's position (or an end there) gives no turn direction.
    if (Dot3(toEnd, toEnd) > 0.0f && Dot3(toTarget, toTarget) > 0.0f)
    {
        // Bending set the distance from root to end; this turn about the root sets the direction.
        const float4 turn = QuatArc(toEnd, toTarget);
        global->m_X[root].q = QuatNormalize(QuatMul(turn, global->m_X[root].q));
        ChainGlobalToLocal(skeleton, global, local, root, root);
    }
    const float4 solvedRoot = local->m_X[root].q;
    const float4 oldRoot = QuatAlign(solvedRoot, qr0);
    // The root follows the target much sooner than the middle joint: weight 0.5 keeps only 0.0625
    // of the old rotation. Weight 0 keeps all of it and weight 1 none. The blend goes to the local
    // pose alone, so the root's global rotation still holds the full turn.
    const float keep = std::pow(1.0f - weight, 4.0f);
    local->m_X[root].q = QuatNormalize(solvedRoot + (oldRoot - solvedRoot) * keep);
}

void SolveLimbHint(const Skeleton* skeleton, int32_t root, int32_t mid, int32_t end, const float4& hint, float weight,
                   SkeletonPose* local, SkeletonPose* global, float straightness)
{
    const float4 a = ChainPosition(global, root);
    const float4 b = ChainPosition(global, mid);
    const float4 c = ChainPosition(global, end);
    const float4 n = c - a;
    const float nn = Dot3(n, n);
    if (nn == 0.0f)
        return;
    const float4 ab = b - a;
    const float4 ah = hint - a;
    // Removing the part along root to end leaves how far the middle joint and the hint stand off
    // that line. Turning one onto the other swings the limb about the line, so the end stays in
    // place.
    const float4 u = ab - n * (Dot3(ab, n) / nn);
    const float4 v = ah - n * (Dot3(ah, n) / nn);
    const float uu = Dot3(u, u);
    const float vv = Dot3(v, v);
    if (uu == 0.0f || vv == 0.0f)
        return;
    const float uLength = SqrtA(uu);
    const float threshold = straightness * (Length3(ab) + Length3(c - b));
    if (uLength <= threshold)
        return;
    // A nearly straight limb has an unreliable bend direction, so the effect fades in between one
    // and two thresholds: 0.015 against 0.01 gives 0.5. A threshold of 0 takes the first branch
    // and is never divided by.
    const float fade = uLength >= 2.0f * threshold ? 1.0f : (uLength - threshold) / threshold;
    const float4 axis = Cross3(u, v) * (fade * weight);
    // The shortest arc from u to v with its vector part scaled, which scales the tangent of the
    // half angle: a 90 degree turn at weight 0.5 becomes about 53 degrees.
    const float4 r = QuatNormalize(float4(axis.x, axis.y, axis.z, uLength * SqrtA(vv) + Dot3(u, v)));
    global->m_X[root].q = QuatNormalize(QuatMul(r, global->m_X[root].q));
    // Only the root is refreshed; the middle and end joints keep their earlier global xforms.
    ChainGlobalToLocal(skeleton, global, local, root, root);
}
}
