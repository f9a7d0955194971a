#include "Runtime/Animation/Animator/AnimatorEvaluation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Animation/Clips/AnimationSetBindings.h"
#include "Runtime/Animation/Clips/GenericBindingCache.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Avatar/RootMotion.h"
#include "Runtime/Animation/Kernel/Controller/StateMachine.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Animation/Kernel/Clips/ValueArrayBlend.h"

using namespace trovel;

namespace
{
// A leaf weight this close to 1 is a single clip playing alone.
const float kFullWeightEpsilon = 1e-6f;

// Clips of up to this many curves are sampled into the thread's own buffer,
// which stays in its cache from one Animator to the next; larger ones into
// the evaluation's.
const uint32_t kThreadSampleCount = 256;
thread_local float t_Samples[kThreadSampleCount];
}

enum LeanState : uint8_t
{
    kLeanNone = 0,    // the output holds the last step's values
    kLeanPending = 1, // the clip is yet to be sampled at the lean step's time
    kLeanSampled = 2  // sampled into the transforms; the output is not filled
};

// The result a layer left last step (for states that do not write defaults
// and for interrupted transitions).
struct LayerBlendingState
{
    ValueArray* values;
    RootMotionRecord motion;
    HumanPose* pose; // human avatars only
};

// What a step of one layer playing one clip reads and writes comes first, in
// the record and in the order its arrays are made: over many Animators each
// step misses at every line it touches, and these sit in a few neighbouring
// lines. Blending, transition and human-avatar storage follows.
struct AnimatorEvaluation
{
    const AnimationSetBindings* set;
    const ValueArray* defaults;
    uint32_t layerCount;
    uint32_t slotCapacity;
    uint32_t evaluatedCapacity;
    uint32_t evaluatedCount;
    // A lean step (see EvaluateLeanStep) leaves its clip and time here and
    // the output as it was: the transform write samples the clip straight
    // into the transforms, and the output is filled only when read.
    bool leanAllowed;
    LeanState leanState;
    uint32_t leanClip; // set clip index
    float leanTime;    // clip time
    ValueArray* output;
    float* slotWeights;
    bool* layerMaskFull;              // per layer: its mask lets every value through
    bool* layerKeepsResult;           // per layer: some state of it plays on the last result
    bool pendingCleared;              // no flag of pendingMask is set
    ClipMemory** clipMemories; // per set clip; null for a clip without a blob
    EvaluatedClip* evaluatedClips;
    ValueArrayMask* leafMask;
    LayerBlendingState* layerStates;  // B per layer
    const Human* human;
    // Generic avatars with a root-motion bone (null otherwise): the avatar,
    // three value indices per node of its root-motion chain, and that chain's
    // local and global frames.
    const AvatarConstant* rootMotionAvatar;
    int32_t* rootMotionIndices;
    xform* rootMotionLocal;
    xform* rootMotionGlobal;
    // With stabilized feet: the fastest the clips moved each foot this step
    // (left, right linear; left, right angular).
    float4 feetSpeeds;
    RootMotionRecord* slotMotion; // slotCapacity entries
    ClipOutput* clipOutput; // large enough for the set's biggest clip
    ValueArray* blend;
    ValueArray* start;     // first frame of the leaf being sampled (additive reference, loop blend)
    ValueArray* stop;      // its last frame (loop blend)
    ValueArray** slots;    // slotCapacity entries
    const ValueArray** slotInputs;
    LayerBlendingState* interrupted;  // J per layer
    ValueArrayMask* writtenMask;
    ValueArrayMask* pendingMask;
    ValueArrayMask* fullMask;
    // Human avatars only (null otherwise): each slot's pose, the layer's
    // blended pose and a scratch pose for additive references.
    HumanPose* slotPoses; // slotCapacity entries, side by side
    HumanPose* blendPose;
    HumanPose* scratchPose;
    RootMotionRecord blendMotion;
};

namespace
{
// Three-curve values (positions, scales) with the fourth lane `w`.
template<bool Mark>
void VectorsFromClip(const int16_t* indices, uint32_t count, const float4* defaults, const float* sampled, float w,
                     float4* target, uint8_t* mask, uint8_t undrivenFlag)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const int16_t c = indices[i];
        target[i] = c < 0 ? defaults[i] : float4(sampled[c], sampled[c + 1], sampled[c + 2], w);
        if (Mark)
            mask[i] = c < 0 ? undrivenFlag : 1;
    }
}

// A clip's sampled curves into the dynamic values; values no curve of the
// clip drives take the defaults. With Mark, `mask` says which the clip drove
// (`undrivenFlag` for the others); without, it is left alone.
template<bool Mark>
void ValuesFromClip(const ValueArray& defaults, const AnimationSetClip& clip, const float* sampled,
                    int32_t integerTableStride, ValueArray& target, ValueArrayMask& mask, uint8_t undrivenFlag)
{
    VectorsFromClip<Mark>(clip.bindingIndices[kSetPositionValues], target.m_PositionCount, defaults.m_PositionValues.Get(),
                          sampled, 0.0f, target.m_PositionValues.Get(), mask.m_PositionValues.Get(), undrivenFlag);
    const int16_t* rotations = clip.bindingIndices[kSetRotationValues];
    for (uint32_t i = 0; i < target.m_QuaternionCount; ++i)
    {
        const int16_t c = rotations[i];
        target.m_QuaternionValues[i] =
            c < 0 ? defaults.m_QuaternionValues[i] : float4(sampled[c], sampled[c + 1], sampled[c + 2], sampled[c + 3]);
        if (Mark)
            mask.m_QuaternionValues[i] = c < 0 ? undrivenFlag : 1;
    }
    VectorsFromClip<Mark>(clip.bindingIndices[kSetScaleValues], target.m_ScaleCount, defaults.m_ScaleValues.Get(),
                          sampled, 1.0f, target.m_ScaleValues.Get(), mask.m_ScaleValues.Get(), undrivenFlag);
    const int16_t* floats = clip.bindingIndices[kSetFloatValues];
    for (uint32_t i = 0; i < target.m_FloatCount; ++i)
    {
        const int16_t c = floats[i];
        target.m_FloatValues[i] = c < 0 ? defaults.m_FloatValues[i] : sampled[c];
        if (Mark)
            mask.m_FloatValues[i] = c < 0 ? undrivenFlag : 1;
    }
    const int16_t* integers = clip.bindingIndices[kSetIntegerValues];
    const uint32_t stride = integerTableStride > 0 ? static_cast<uint32_t>(integerTableStride) / 4 : 1;
    for (uint32_t i = 0; i < target.m_IntCount; ++i)
    {
        const int16_t c = integers[i];
        int32_t value = defaults.m_IntValues[i];
        if (c >= 0 && clip.pptrTable != nullptr)
        {
            // The sampled float is an index into the clip's reference table;
            // one outside the table keeps the default.
            const float index = sampled[c];
            if (index >= 0.0f && static_cast<uint32_t>(index) < clip.pptrTableCount)
                value = clip.pptrTable[static_cast<uint32_t>(index) * stride];
        }
        target.m_IntValues[i] = value;
        if (Mark)
            mask.m_IntValues[i] = c < 0 ? undrivenFlag : 1;
    }
}

// The first and last frames' values of the curves that drive masked values:
// the reference an additive layer subtracts, and the ends a loop-blended
// clip is bent to meet.
void DeltasFromClip(const ClipMuscleConstant& muscle, const AnimationSetClip& clip, const ValueArrayMask& mask,
                    ValueArray& start, ValueArray& stop)
{
    const ValueDelta* deltas = muscle.m_ValueArrayDelta.Get();
    const uint32_t deltaCount = muscle.m_ValueArrayDeltaCount;
    struct Part
    {
        const int16_t* indices;
        const uint8_t* flags;
        uint32_t count;
        float4* starts;
        float4* stops;
        uint32_t width;
        float w;
    } parts[] = {
        {clip.bindingIndices[kSetPositionValues], mask.m_PositionValues.Get(), start.m_PositionCount,
         start.m_PositionValues.Get(), stop.m_PositionValues.Get(), 3, 0.0f},
        {clip.bindingIndices[kSetRotationValues], mask.m_QuaternionValues.Get(), start.m_QuaternionCount,
         start.m_QuaternionValues.Get(), stop.m_QuaternionValues.Get(), 4, 0.0f},
        {clip.bindingIndices[kSetScaleValues], mask.m_ScaleValues.Get(), start.m_ScaleCount, start.m_ScaleValues.Get(),
         stop.m_ScaleValues.Get(), 3, 1.0f},
    };
    for (const Part& p : parts)
        for (uint32_t i = 0; i < p.count; ++i)
        {
            const int16_t c = p.indices[i];
            if (c < 0 || !p.flags[i] || static_cast<uint32_t>(c) + p.width > deltaCount)
                continue;
            float a[4] = {0.0f, 0.0f, 0.0f, p.w};
            float b[4] = {0.0f, 0.0f, 0.0f, p.w};
            for (uint32_t k = 0; k < p.width; ++k)
            {
                a[k] = deltas[c + k].m_Start;
                b[k] = deltas[c + k].m_Stop;
            }
            p.starts[i] = float4(a[0], a[1], a[2], a[3]);
            p.stops[i] = float4(b[0], b[1], b[2], b[3]);
        }
    const int16_t* floats = clip.bindingIndices[kSetFloatValues];
    for (uint32_t i = 0; i < start.m_FloatCount; ++i)
    {
        const int16_t c = floats[i];
        if (c >= 0 && mask.m_FloatValues[i] && static_cast<uint32_t>(c) < deltaCount)
        {
            start.m_FloatValues[i] = deltas[c].m_Start;
            stop.m_FloatValues[i] = deltas[c].m_Stop;
        }
    }
}

// Takes the motion `motion` out of the root-motion bone's own values: the
// chain from the avatar root to the bone is posed from the values (the
// avatar's pose where a component is not animated), the bone's frame is
// seen from the motion, and its animated components are written back.
void RemoveMotionFromRootBone(AnimatorEvaluation& e, const xform& motion, ValueArray& values)
{
    const AvatarConstant& avatar = *e.rootMotionAvatar;
    const uint32_t count = avatar.m_RootMotionSkeletonIndexCount;
    const SkeletonPose& pose = *avatar.m_AvatarSkeletonPose;
    const int32_t* indices = e.rootMotionIndices;
    for (uint32_t k = 0; k < count; ++k)
    {
        const int32_t node = avatar.m_RootMotionSkeletonIndexArray[k];
        xform x = node >= 0 && static_cast<uint32_t>(node) < pose.m_Count ? pose.m_X[node] : xform();
        if (indices[3 * k] >= 0)
            x.t = values.m_PositionValues[indices[3 * k]];
        if (indices[3 * k + 1] >= 0)
            x.q = values.m_QuaternionValues[indices[3 * k + 1]];
        if (indices[3 * k + 2] >= 0)
            x.s = values.m_ScaleValues[indices[3 * k + 2]];
        e.rootMotionLocal[k] = x;
        e.rootMotionGlobal[k] = k == 0 ? x : XformMul(e.rootMotionGlobal[k - 1], x);
    }
    // The bone's parent as seen from the avatar root, the bone from the motion.
    const uint32_t bone = count - 1;
    xform parent;
    for (uint32_t k = 1; k < bone; ++k)
        parent = XformMul(parent, e.rootMotionLocal[k]);
    const xform relative = XformInvMul(motion, e.rootMotionGlobal[bone]);
    const xform local = bone == 0 ? relative : XformInvMul(parent, relative);
    if (indices[3 * bone] >= 0)
        values.m_PositionValues[indices[3 * bone]] = float4(local.t.x, local.t.y, local.t.z, 0.0f);
    if (indices[3 * bone + 1] >= 0)
        values.m_QuaternionValues[indices[3 * bone + 1]] = local.q;
    if (indices[3 * bone + 2] >= 0)
        values.m_ScaleValues[indices[3 * bone + 2]] = float4(local.s.x, local.s.y, local.s.z, 1.0f);
}

// The rotation vector of q: each axis 2 x atan(v / w), a w of 0 taken as 1e-6.
float4 RotationVector(const float4& q)
{
    const float w = q.w == 0.0f ? 1e-6f : q.w;
    return float4(2.0f * std::atan(q.x / w), 2.0f * std::atan(q.y / w), 2.0f * std::atan(q.z / w), 0.0f);
}

// How fast the slot's clip moves each foot goal: against its previous foot
// frames, brought into this step's motion frame.
float4 FootSpeeds(const RootMotionRecord& motion, const HumanPose& pose)
{
    xform delta;
    GetDeltaX(delta, motion);
    const xform* previous[2] = {&motion.m_PrevLeftFootX, &motion.m_PrevRightFootX};
    float4 speeds(0.0f, 0.0f, 0.0f, 0.0f);
    for (int foot = 0; foot < 2; ++foot)
    {
        const xform moved = XformInvMul(delta, *previous[foot]);
        const xform& goal = pose.m_GoalArray[foot].m_X;
        const float linear = Length3(goal.t - moved.t) / motion.m_DeltaTime;
        const float angular = Length3(RotationVector(QuatMul(QuatConj(moved.q), goal.q))) / motion.m_DeltaTime;
        (foot == 0 ? speeds.x : speeds.y) = linear;
        (foot == 0 ? speeds.z : speeds.w) = angular;
    }
    return speeds;
}

float4 Max4(const float4& a, const float4& b)
{
    return float4(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w));
}

void ScaleMotion(RootMotionRecord& record, float factor)
{
    record.m_Velocity = record.m_Velocity * factor;
    record.m_AngularVelocity = record.m_AngularVelocity * factor;
}

// Weighted sum of the slots' displacements; motion frames from the heaviest.
// One frame of the records, weighted: translations summed, rotations
// gathered on the side of the sum so far and normalised.
xform BlendFrames(const RootMotionRecord* records, const float* weights, uint32_t count, xform RootMotionRecord::*frame)
{
    float4 t(0.0f, 0.0f, 0.0f, 0.0f), q(0.0f, 0.0f, 0.0f, 0.0f);
    for (uint32_t k = 0; k < count; ++k)
    {
        const xform& x = records[k].*frame;
        t = t + x.t * weights[k];
        q = q + (Dot4(q, x.q) < 0.0f ? -x.q : x.q) * weights[k];
    }
    xform out;
    out.t = float4(t.x, t.y, t.z, 0.0f);
    out.q = Dot4(q, q) > 0.0f ? QuatNormalize(q) : QuatIdentity();
    return out;
}

// Lerps one frame of `out` toward the layer's by `weight`.
void LerpFrame(const xform& layer, float weight, xform& out)
{
    out.t = out.t + (layer.t - out.t) * weight;
    out.q = QuatNormalize(out.q + (QuatAlign(out.q, layer.q) - out.q) * weight);
}

// The slots' motion (and, for a human, the previous body and feet, the
// target and the pivot weight); `human` says whether to carry those.
void BlendSlotMotion(const RootMotionRecord* records, const float* weights, uint32_t count, bool human,
                     RootMotionRecord& out)
{
    if (human && count > 0)
    {
        out.m_PrevRootX = BlendFrames(records, weights, count, &RootMotionRecord::m_PrevRootX);
        out.m_TargetX = BlendFrames(records, weights, count, &RootMotionRecord::m_TargetX);
        out.m_PrevLeftFootX = BlendFrames(records, weights, count, &RootMotionRecord::m_PrevLeftFootX);
        out.m_PrevRightFootX = BlendFrames(records, weights, count, &RootMotionRecord::m_PrevRightFootX);
        out.m_PivotXZWeight = 0.0f;
        for (uint32_t k = 0; k < count; ++k)
            out.m_PivotXZWeight += records[k].m_PivotXZWeight * weights[k];
    }
    out.m_Velocity = float4(0.0f);
    out.m_AngularVelocity = float4(0.0f);
    out.m_GravityWeight = 0.0f;
    uint32_t heaviest = 0;
    for (uint32_t k = 0; k < count; ++k)
    {
        out.m_Velocity = out.m_Velocity + records[k].m_Velocity * weights[k];
        out.m_AngularVelocity = out.m_AngularVelocity + records[k].m_AngularVelocity * weights[k];
        out.m_GravityWeight += records[k].m_GravityWeight * weights[k];
        if (weights[k] > weights[heaviest])
            heaviest = k;
    }
    if (count > 0)
    {
        out.m_MotionX = records[heaviest].m_MotionX;
        out.m_MotionStartX = records[heaviest].m_MotionStartX;
        out.m_MotionStopX = records[heaviest].m_MotionStopX;
    }
}

// The clip's curves at `time`, in the thread's buffer when they fit.
const float* SampleClip(AnimatorEvaluation& e, const ClipMuscleConstant& muscle, ClipMemory* memory, float time)
{
    ClipInput clipInput = {time};
    if (ClipCurveCount(&muscle) > kThreadSampleCount)
    {
        EvaluateClip(muscle.m_Clip.Get(), &clipInput, memory, e.clipOutput);
        return e.clipOutput->m_Values.Get();
    }
    ClipOutput threadOutput;
    threadOutput.m_Count = kThreadSampleCount;
    threadOutput.m_Values.Set(t_Samples);
    EvaluateClip(muscle.m_Clip.Get(), &clipInput, memory, &threadOutput);
    return t_Samples;
}

// The output a lean step left unfilled, as the full pass fills it. A clip
// the write sampled is sampled again at the same time: its key cache
// already stands there and stays.
void FillLeanOutput(AnimatorEvaluation& e)
{
    const AnimationSetClip& clip = e.set->clips[e.leanClip];
    const float* sampled = SampleClip(e, *clip.clip, e.clipMemories[e.leanClip], e.leanTime);
    ValuesFromClip<false>(*e.defaults, clip, sampled, e.set->integerTableStride, *e.output, *e.leafMask, 0);
    e.leanState = kLeanNone;
}

bool HasLeaves(const StateOutput& state, uint32_t motionSet)
{
    return state.m_Leaves != nullptr && state.m_Leaves[motionSet].m_Count > 0;
}

// The common step: one layer over every value playing one clip alone at
// full weight, outside transitions, writing defaults, without root motion,
// a human, a kept result, an additive or loop-blended clip or clip events,
// on values that are all transform values. It does what the full pass does in that case
// but sample the clip, which is left to whoever reads the values; false
// (nothing done) when the step is not such a one.
bool EvaluateLeanStep(const LayerPassInput& input, AnimatorEvaluation& e, RootMotionRecord& rootMotion)
{
    const ControllerConstant& constant = *input.constant;
    if (!e.leanAllowed || input.clipsHaveEvents || e.rootMotionAvatar != nullptr || constant.m_LayerCount != 1 || e.layerCount < 1 ||
        !e.layerMaskFull[0] || e.layerKeepsResult[0] || e.slotCapacity == 0 || e.evaluatedCapacity == 0)
        return false;
    const LayerConstant* layer = GetLink(constant.m_LayerArray, constant.m_LayerCount, 0);
    if (layer == nullptr || layer->m_StateMachineIndex >= constant.m_StateMachineCount ||
        layer->m_LayerBlendingMode == kLayerBlendingAdditive)
        return false;
    const StateMachineOutput& output = *input.outputs[layer->m_StateMachineIndex];
    const StateMachineMemory& memory = *input.memories[layer->m_StateMachineIndex];
    const uint32_t motionSet = layer->m_StateMachineMotionSetIndex;
    if (motionSet >= output.m_MotionSetCount || output.m_Interrupted || memory.m_InInterruptedTransition ||
        memory.m_InTransition || output.m_BlendFactor > 0.0f)
        return false;
    const StateOutput& state = output.m_CurrentState;
    if (!state.m_WriteDefaultValues || !HasLeaves(state, motionSet) || state.m_Leaves[motionSet].m_Count != 1)
        return false;
    const MotionSetLeaves& leaves = state.m_Leaves[motionSet];
    const AnimationSetBindings& set = *e.set;
    const int32_t clipIndex = leaves.m_ClipIndices[0];
    if (clipIndex < 0 || static_cast<uint32_t>(clipIndex) >= set.clipCount)
        return false;
    const AnimationSetClip& clip = set.clips[clipIndex];
    if (clip.clip == nullptr || e.clipMemories[clipIndex] == nullptr || clip.clip->m_Clip.IsNull())
        return false;
    const ClipMuscleConstant& muscle = *clip.clip;
    const float weight = leaves.m_Weights[0] * 1.0f;
    if ((muscle.m_LoopTime && muscle.m_LoopBlend) || !(std::fabs(weight - 1.0f) <= kFullWeightEpsilon))
        return false;

    // The feet's speeds stay zero without a human.
    rootMotion.m_Velocity = rootMotion.m_AngularVelocity = float4(0.0f);
    rootMotion.m_GravityWeight = 0.0f;
    if (!e.pendingCleared)
        ValueArrayMaskFill(e.pendingMask, false);
    e.pendingCleared = true;
    const float speed = leaves.m_TimeScales != nullptr ? leaves.m_TimeScales[0] : 1.0f;
    const float leafCycle = leaves.m_CycleOffsets != nullptr ? leaves.m_CycleOffsets[0] : 0.0f;
    float normalized = 0.0f, cycles = 0.0f;
    e.leanTime = ComputeClipTime(state.m_NormalizedTime, muscle.m_StartTime, muscle.m_StopTime,
                                 muscle.m_CycleOffset + leafCycle, muscle.m_LoopTime, speed < 0.0f, normalized, cycles);
    e.leanClip = static_cast<uint32_t>(clipIndex);
    e.leanState = kLeanPending;
    e.slotWeights[0] = weight;
    EvaluatedClip& played = e.evaluatedClips[0];
    played.clipIndex = clip.clipIndex;
    played.layerIndex = 0;
    played.stateID = state.m_StateID;
    played.weight = weight;
    played.previousTime = state.m_PreviousNormalizedTime;
    played.time = state.m_NormalizedTime;
    played.speed = speed;
    e.evaluatedCount = 1;
    return true;
}

struct LayerContext
{
    const LayerPassInput* input;
    AnimatorEvaluation* e;
    uint32_t layerIndex;
    uint32_t motionSet;
    bool additive;
    bool rootMotion;
    // The base layer over every value: its first slot is the output itself
    // and its result needs no mask.
    bool direct;
    uint32_t slotCount;
};

ValueArray* SlotValues(const LayerContext& c, uint32_t slot)
{
    return c.direct && slot == 0 ? c.e->output : c.e->slots[slot];
}

void AddSlot(LayerContext& c, const LayerBlendingState& state, float weight)
{
    AnimatorEvaluation& e = *c.e;
    if (c.slotCount >= e.slotCapacity)
        return;
    ValueArrayCopy(state.values, SlotValues(c, c.slotCount));
    if (!c.direct)
        ValueArrayMaskOr(e.writtenMask, e.fullMask);
    e.slotMotion[c.slotCount] = state.motion;
    if (e.human != nullptr)
        CopyHumanPose(&e.slotPoses[c.slotCount], state.pose, false);
    e.slotWeights[c.slotCount] = weight;
    ++c.slotCount;
}

// Samples the leaves of one side of the layer into slots; false when the
// side has no leaf in the layer's motion set.
void EvaluateStateLeaves(LayerContext& c, const StateOutput& state, float sideWeight)
{
    AnimatorEvaluation& e = *c.e;
    const AnimationSetBindings& set = *e.set;
    const MotionSetLeaves* leaves = state.m_Leaves != nullptr ? &state.m_Leaves[c.motionSet] : nullptr;
    const uint32_t leafCount = leaves != nullptr ? leaves->m_Count : 0;
    if (leafCount == 0)
    {
        // An empty state that keeps the scene's values holds the layer's last result.
        if (!state.m_WriteDefaultValues && sideWeight > 0.0f)
            AddSlot(c, e.layerStates[c.layerIndex], sideWeight);
        return;
    }
    const ValueArray& defaultSource = state.m_WriteDefaultValues ? *e.defaults : *e.layerStates[c.layerIndex].values;
    for (uint32_t k = 0; k < leafCount && c.slotCount < e.slotCapacity; ++k)
    {
        const int32_t clipIndex = leaves->m_ClipIndices[k];
        if (clipIndex < 0 || static_cast<uint32_t>(clipIndex) >= set.clipCount)
            continue;
        const AnimationSetClip& clip = set.clips[clipIndex];
        ClipMemory* memory = e.clipMemories[clipIndex];
        if (clip.clip == nullptr || memory == nullptr || clip.clip->m_Clip.IsNull())
            continue;
        const ClipMuscleConstant& muscle = *clip.clip;
        const float speed = leaves->m_TimeScales != nullptr ? leaves->m_TimeScales[k] : 1.0f;
        const float leafCycle = leaves->m_CycleOffsets != nullptr ? leaves->m_CycleOffsets[k] : 0.0f;
        const float weight = leaves->m_Weights[k] * sideWeight;
        const uint32_t slot = c.slotCount;

        ClipMotionParams params;
        params.time = state.m_NormalizedTime;
        params.previousTime = state.m_PreviousNormalizedTime;
        params.speed = speed;
        params.mirror = leaves->m_Mirrors != nullptr && leaves->m_Mirrors[k];
        params.cycleOffset = leafCycle;
        RootMotionRecord& motion = e.slotMotion[slot];
        if (e.human != nullptr)
            SamplePrevMotion(&muscle, params, motion, memory);

        float normalized = 0.0f, cycles = 0.0f;
        const float time = ComputeClipTime(state.m_NormalizedTime, muscle.m_StartTime, muscle.m_StopTime,
                                           muscle.m_CycleOffset + leafCycle, muscle.m_LoopTime, speed < 0.0f, normalized, cycles);
        const float* sampled = SampleClip(e, muscle, memory, time);
        ValueArray* target = SlotValues(c, slot);
        const bool loopBlend = muscle.m_LoopTime && muscle.m_LoopBlend;
        // Which values the clip drove matters only to a blend, an additive
        // or loop-blended clip and the root motion's gravity weight.
        const uint8_t undrivenFlag = state.m_WriteDefaultValues ? 0 : 1;
        if (!c.direct || c.additive || loopBlend || c.rootMotion)
            ValuesFromClip<true>(defaultSource, clip, sampled, set.integerTableStride, *target, *e.leafMask, undrivenFlag);
        else
            ValuesFromClip<false>(defaultSource, clip, sampled, set.integerTableStride, *target, *e.leafMask, undrivenFlag);
        if (!c.direct)
            ValueArrayMaskOr(e.writtenMask, e.leafMask);
        if (c.additive || loopBlend)
            DeltasFromClip(muscle, clip, *e.leafMask, *e.start, *e.stop);

        // Only the layer's root motion reads the slot's.
        if (c.rootMotion)
        {
            motion.m_Velocity = motion.m_AngularVelocity = float4(0.0f);
            motion.m_GravityWeight = 1.0f;
        }
        if (c.rootMotion && !c.additive && e.human == nullptr)
        {
            ComputeGenericRootMotion(&muscle, params, motion, memory);
            // The bone that carries the motion keeps only what the motion leaves.
            if (e.rootMotionAvatar != nullptr)
            {
                RemoveMotionFromRootBone(e, motion.m_MotionX, *target);
                if (loopBlend)
                {
                    RemoveMotionFromRootBone(e, motion.m_MotionStartX, *e.start);
                    RemoveMotionFromRootBone(e, motion.m_MotionStopX, *e.stop);
                }
            }
        }
        if (e.human != nullptr)
        {
            HumanPose& pose = e.slotPoses[slot];
            params.targetIndex = c.input->targetIndex < 1 ? 0 : (c.input->targetIndex > 4 ? 5 : c.input->targetIndex);
            params.targetTime = c.input->targetTime;
            ComputeHumanRootMotion(&muscle, params, sampled, motion, pose, memory);
            motion.m_GravityWeight = muscle.m_LoopBlendPositionY ? 1.0f : 0.0f;
            if (c.additive)
            {
                // Only the change since the clip's first frame adds on.
                DeltaStartToHumanPose(&muscle, muscle.m_ValueArrayDelta.Get(), *e.scratchPose);
                if (muscle.m_Mirror)
                    MirrorHumanPose(e.scratchPose);
                SubtractHumanPose(&pose, &pose, e.scratchPose);
                for (HumanGoal& goal : pose.m_GoalArray)
                    goal.m_X = XformIdentity();
                RootMotionRecordReset(motion);
            }
            else if (c.input->stabilizeFeet && motion.m_DeltaTime != 0.0f)
                e.feetSpeeds = Max4(e.feetSpeeds, FootSpeeds(motion, pose));
        }
        if (c.additive)
            ValueArraySubtract(e.start, target, e.leafMask);
        // A loop-blended clip spreads its end-to-start gap over the cycle, so
        // its last frame meets its first.
        if (loopBlend)
            ValueArrayAddWeightedDelta(e.start, e.stop, target, normalized, e.leafMask);
        if (c.rootMotion && (!c.additive || e.human != nullptr))
        {
            if (e.rootMotionAvatar != nullptr)
                motion.m_GravityWeight = muscle.m_LoopBlendPositionY ? 1.0f : 0.0f;
            if (set.gravityWeightIndex >= 0 && e.leafMask->m_FloatValues[set.gravityWeightIndex])
                motion.m_GravityWeight = target->m_FloatValues[set.gravityWeightIndex];
            // Leaves blend displacements; the layer pass turns them back into velocities.
            if (!c.input->linearVelocityBlending)
                ScaleMotion(motion, motion.m_DeltaTime);
        }
        e.slotWeights[slot] = weight;
        ++c.slotCount;

        if (e.evaluatedCount < e.evaluatedCapacity)
        {
            EvaluatedClip& played = e.evaluatedClips[e.evaluatedCount++];
            played.clipIndex = clip.clipIndex;
            played.layerIndex = static_cast<int32_t>(c.layerIndex);
            played.stateID = state.m_StateID;
            played.weight = weight;
            played.previousTime = state.m_PreviousNormalizedTime;
            played.time = state.m_NormalizedTime;
            played.speed = speed;
        }
    }
}

// One layer's values, returned (the defaults, a slot, the output itself or
// the blend values), and kept as the layer's last result; its root motion
// goes to e.blendMotion.
const ValueArray* EvaluateLayer(LayerContext& c, const StateMachineOutput& output, const StateMachineMemory& memory)
{
    AnimatorEvaluation& e = *c.e;
    if (!c.direct)
        ValueArrayMaskFill(e.writtenMask, false);
    LayerBlendingState& last = e.layerStates[c.layerIndex];
    LayerBlendingState& frozen = e.interrupted[c.layerIndex];
    if (output.m_Interrupted)
    {
        ValueArrayCopy(last.values, frozen.values);
        frozen.motion = last.motion;
        if (e.human != nullptr)
            CopyHumanPose(frozen.pose, last.pose, false);
    }
    const float bf = output.m_BlendFactor;
    // A transition that completed in this step still blends (at 1) into its
    // destination, which the output reports as the next state.
    const bool transitioning = memory.m_InTransition || bf > 0.0f;
    c.slotCount = 0;
    if (memory.m_InInterruptedTransition)
        AddSlot(c, frozen, 1.0f - bf);
    else
    {
        const bool nextHoldsDefaults = output.m_NextState.m_WriteDefaultValues && !HasLeaves(output.m_NextState, c.motionSet);
        EvaluateStateLeaves(c, output.m_CurrentState, transitioning && !nextHoldsDefaults ? 1.0f - bf : 1.0f);
    }
    if (transitioning)
    {
        const bool currentHoldsDefaults = output.m_CurrentState.m_WriteDefaultValues &&
                                          !HasLeaves(output.m_CurrentState, c.motionSet) && !memory.m_InInterruptedTransition;
        EvaluateStateLeaves(c, output.m_NextState, currentHoldsDefaults ? 1.0f : bf);
    }

    const ValueArrayMask* layerMask = e.set->layerMasks[c.layerIndex];
    const bool fullMask = e.layerMaskFull[c.layerIndex];
    const ValueArray* result = e.blend;
    if (c.slotCount == 0)
    {
        if (fullMask)
            result = e.defaults;
        else
            ValueArrayCopyMasked(e.defaults, e.blend, layerMask);
    }
    else if (c.slotCount == 1 && std::fabs(e.slotWeights[0] - 1.0f) <= kFullWeightEpsilon)
    {
        if (fullMask)
            result = SlotValues(c, 0);
        else
            ValueArrayCopyMasked(e.slots[0], e.blend, layerMask);
    }
    else
    {
        for (uint32_t k = 0; k < c.slotCount; ++k)
            e.slotInputs[k] = SlotValues(c, k);
        ValueArrayBlend(c.additive ? nullptr : e.defaults, e.blend, e.slotInputs, e.slotWeights, c.slotCount, layerMask);
    }
    // The layer's result for the next step (the defaults outside its mask):
    // read by states that keep the scene's values, and frozen when a
    // running transition is interrupted.
    const bool keep = e.layerKeepsResult[c.layerIndex] || memory.m_InTransition;
    if (!fullMask)
        ValueArrayMaskAnd(e.writtenMask, layerMask);
    if (keep && fullMask)
        ValueArrayCopy(result, last.values);
    else if (keep)
    {
        ValueArrayCopyUnmasked(e.defaults, last.values, layerMask);
        ValueArrayCopyMasked(e.blend, last.values, layerMask);
    }

    if (c.rootMotion)
    {
        BlendSlotMotion(e.slotMotion, e.slotWeights, c.slotCount, e.human != nullptr, e.blendMotion);
        last.motion = e.blendMotion;
    }
    if (e.human != nullptr)
    {
        if (c.slotCount == 0)
            ResetHumanPose(e.blendPose);
        else if (c.slotCount == 1 && std::fabs(e.slotWeights[0] - 1.0f) <= kFullWeightEpsilon)
            CopyHumanPose(e.blendPose, &e.slotPoses[0], false);
        else
            BlendHumanPoses(e.blendPose, e.slotPoses, e.slotWeights, c.slotCount);
        CopyHumanPose(last.pose, e.blendPose, false);
    }
    return result;
}

// The layer's root motion into the frame's: layer 0 sets it, override
// layers blend toward theirs by weight, additive ones leave it.
// `bodyMask` is the layer's for a human, null otherwise.
void BlendLayerMotion(const RootMotionRecord& layer, uint32_t layerIndex, float weight, bool additive,
                      const HumanPoseMask* bodyMask, RootMotionRecord& out)
{
    if (layerIndex == 0)
    {
        if (bodyMask != nullptr)
        {
            out.m_PrevRootX = layer.m_PrevRootX;
            out.m_TargetX = layer.m_TargetX;
            out.m_PrevLeftFootX = layer.m_PrevLeftFootX;
            out.m_PrevRightFootX = layer.m_PrevRightFootX;
            out.m_PivotXZWeight = layer.m_PivotXZWeight;
        }
        out.m_Velocity = layer.m_Velocity;
        out.m_AngularVelocity = layer.m_AngularVelocity;
        out.m_GravityWeight = layer.m_GravityWeight;
        out.m_MotionX = layer.m_MotionX;
        out.m_MotionStartX = layer.m_MotionStartX;
        out.m_MotionStopX = layer.m_MotionStopX;
        return;
    }
    if (additive || weight <= 0.0f)
        return;
    // A human layer moves the body only when its mask holds the root.
    if (bodyMask == nullptr || bodyMask->Test(HumanPoseMask::kRootBit))
    {
        out.m_Velocity = out.m_Velocity + (layer.m_Velocity - out.m_Velocity) * weight;
        out.m_AngularVelocity = out.m_AngularVelocity + (layer.m_AngularVelocity - out.m_AngularVelocity) * weight;
        out.m_GravityWeight = out.m_GravityWeight + (layer.m_GravityWeight - out.m_GravityWeight) * weight;
    }
    if (bodyMask == nullptr)
        return;
    if (bodyMask->Test(HumanPoseMask::kRootBit))
    {
        LerpFrame(layer.m_PrevRootX, weight, out.m_PrevRootX);
        LerpFrame(layer.m_TargetX, weight, out.m_TargetX);
    }
    if (HasLeftFootGoal(*bodyMask))
        LerpFrame(layer.m_PrevLeftFootX, weight, out.m_PrevLeftFootX);
    if (HasRightFootGoal(*bodyMask))
        LerpFrame(layer.m_PrevRightFootX, weight, out.m_PrevRightFootX);
}

// The layer's pose into the outputs: layer 0 sets both (the default pose
// when it played nothing), other layers blend into the pose through their
// body mask, and into the base pose too when the mask holds the root.
void BlendLayerHumanPose(const Human& human, const HumanPose& layerPose, HumanPoseMask mask, uint32_t layerIndex,
                         float weight, bool additive, uint32_t slotCount, HumanPose& out, HumanPose& base)
{
    if (layerIndex == 0)
    {
        if (slotCount == 0)
        {
            ResetHumanPose(&out);
            ResetHumanPose(&base);
            return;
        }
        CopyHumanPose(&out, &layerPose, false);
        CopyHumanPose(&base, &layerPose, false);
        return;
    }
    if (weight <= 0.0f)
        return;
    // Fingers of a hand the model lacks are never blended.
    if (!human.m_HasLeftHand)
        mask.Set(HumanPoseMask::kLeftHandBit, false);
    if (!human.m_HasRightHand)
        mask.Set(HumanPoseMask::kRightHandBit, false);
    if (additive)
        AddHumanPoseLayer(&out, &layerPose, weight, mask);
    else
        OverrideHumanPose(&out, &layerPose, weight, mask);
    if (!mask.Test(HumanPoseMask::kRootBit))
        return;
    if (additive)
        AddHumanPoseLayer(&base, &layerPose, weight, mask);
    else
        OverrideHumanPose(&base, &layerPose, weight, mask);
}

bool FlagsAllSet(const uint8_t* flags, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (flags[i] == 0)
            return false;
    return true;
}

// Bools never animate: only the other parts count.
bool MaskIsFull(const ValueArrayMask& mask)
{
    return FlagsAllSet(mask.m_IntValues.Get(), mask.m_IntCount) && FlagsAllSet(mask.m_FloatValues.Get(), mask.m_FloatCount) &&
           FlagsAllSet(mask.m_PositionValues.Get(), mask.m_PositionCount) &&
           FlagsAllSet(mask.m_QuaternionValues.Get(), mask.m_QuaternionCount) &&
           FlagsAllSet(mask.m_ScaleValues.Get(), mask.m_ScaleCount);
}

ValueArray* NewValues(const AnimationSetBindings& set, const ValueArray& defaults, memory::Allocator& alloc)
{
    ValueArray* values = CreateValueArray(set.dynamicValues, alloc);
    ValueArrayCopy(&defaults, values);
    return values;
}
}

AnimatorEvaluation* CreateAnimatorEvaluation(const AnimationSetBindings& set, const ValueArray& defaults,
                                             uint32_t layerCount, uint32_t leafCapacity, const Human* human,
                                             memory::Allocator& alloc)
{
    if (set.dynamicValues == nullptr || set.layerCount < layerCount)
        return nullptr;
    AnimatorEvaluation* e = alloc.Construct<AnimatorEvaluation>();
    std::memset(static_cast<void*>(e), 0, sizeof(*e));
    e->set = &set;
    e->defaults = &defaults;
    e->layerCount = layerCount;
    // The current and the next state of a layer, or the frozen result and the next state.
    e->slotCapacity = 2 * leafCapacity + 1;
    e->evaluatedCapacity = e->slotCapacity * (layerCount + 1);
    // A step's own lines first (see the record).
    e->layerMaskFull = alloc.ConstructArray<bool>(layerCount + 1);
    e->layerKeepsResult = alloc.ConstructArray<bool>(layerCount + 1);
    e->slotWeights = alloc.ConstructArray<float>(e->slotCapacity);
    e->output = NewValues(set, defaults, alloc);
    e->leafMask = CreateValueArrayMask(set.dynamicValues, alloc);
    e->evaluatedClips = alloc.ConstructArray<EvaluatedClip>(e->evaluatedCapacity);
    uint32_t largest = 1;
    e->clipMemories = alloc.ConstructArray<ClipMemory*>(set.clipCount + 1);
    for (uint32_t i = 0; i < set.clipCount; ++i)
    {
        const ClipMuscleConstant* muscle = set.clips[i].clip;
        e->clipMemories[i] = nullptr;
        if (muscle == nullptr || muscle->m_Clip.IsNull())
            continue;
        const uint32_t curves = ClipCurveCount(muscle);
        e->clipMemories[i] = CreateClipMemory(muscle->m_Clip.Get(), static_cast<int32_t>(curves), alloc, set.clips[i].streamedKeys);
        if (curves > largest)
            largest = curves;
    }
    e->clipOutput = CreateClipOutput(largest, alloc);
    e->slotMotion = alloc.ConstructArray<RootMotionRecord>(e->slotCapacity);
    e->blend = NewValues(set, defaults, alloc);
    e->start = NewValues(set, defaults, alloc);
    e->stop = NewValues(set, defaults, alloc);
    e->slots = alloc.ConstructArray<ValueArray*>(e->slotCapacity);
    e->slotInputs = alloc.ConstructArray<const ValueArray*>(e->slotCapacity);
    for (uint32_t k = 0; k < e->slotCapacity; ++k)
        e->slots[k] = NewValues(set, defaults, alloc);
    e->layerStates = alloc.ConstructArray<LayerBlendingState>(layerCount + 1);
    e->interrupted = alloc.ConstructArray<LayerBlendingState>(layerCount + 1);
    for (uint32_t l = 0; l < layerCount; ++l)
    {
        e->layerStates[l].values = NewValues(set, defaults, alloc);
        e->interrupted[l].values = NewValues(set, defaults, alloc);
    }
    for (uint32_t l = 0; l < layerCount; ++l)
    {
        e->layerMaskFull[l] = MaskIsFull(*set.layerMasks[l]);
        e->layerKeepsResult[l] = false;
    }
    // Floats and integers take the main thread's write: only transform values go lean.
    e->leanAllowed = human == nullptr && !set.hasRootCurves && e->output->m_FloatCount == 0 && e->output->m_IntCount == 0;
    e->leanState = kLeanNone;
    e->writtenMask = CreateValueArrayMask(set.dynamicValues, alloc);
    e->pendingMask = CreateValueArrayMask(set.dynamicValues, alloc);
    e->fullMask = CreateValueArrayMask(set.dynamicValues, alloc);
    ValueArrayMaskFill(e->fullMask, true);
    if (human != nullptr)
    {
        e->human = human;
        e->slotPoses = alloc.ConstructArray<HumanPose>(e->slotCapacity, 16);
        e->blendPose = alloc.Construct<HumanPose>(16);
        e->scratchPose = alloc.Construct<HumanPose>(16);
        for (uint32_t l = 0; l < layerCount; ++l)
        {
            e->layerStates[l].pose = alloc.Construct<HumanPose>(16);
            e->interrupted[l].pose = alloc.Construct<HumanPose>(16);
        }
    }
    return e;
}

void DestroyAnimatorEvaluation(AnimatorEvaluation* e, memory::Allocator& alloc)
{
    if (e == nullptr)
        return;
    DestroyValueArray(e->output, alloc);
    DestroyValueArray(e->blend, alloc);
    DestroyValueArray(e->start, alloc);
    DestroyValueArray(e->stop, alloc);
    for (uint32_t k = 0; k < e->slotCapacity; ++k)
        DestroyValueArray(e->slots[k], alloc);
    for (uint32_t l = 0; l < e->layerCount; ++l)
    {
        DestroyValueArray(e->layerStates[l].values, alloc);
        DestroyValueArray(e->interrupted[l].values, alloc);
        alloc.Destroy(e->layerStates[l].pose);
        alloc.Destroy(e->interrupted[l].pose);
    }
    if (e->slotPoses != nullptr)
        alloc.Deallocate(e->slotPoses);
    alloc.Destroy(e->blendPose);
    alloc.Destroy(e->scratchPose);
    if (e->rootMotionAvatar != nullptr)
    {
        alloc.Deallocate(e->rootMotionIndices);
        alloc.Deallocate(e->rootMotionLocal);
        alloc.Deallocate(e->rootMotionGlobal);
    }
    alloc.Deallocate(e->slots);
    alloc.Deallocate(e->slotWeights);
    alloc.Deallocate(e->slotMotion);
    alloc.Deallocate(e->slotInputs);
    alloc.Deallocate(e->layerStates);
    alloc.Deallocate(e->interrupted);
    alloc.Deallocate(e->layerMaskFull);
    alloc.Deallocate(e->layerKeepsResult);
    DestroyValueArrayMask(e->leafMask, alloc);
    DestroyValueArrayMask(e->writtenMask, alloc);
    DestroyValueArrayMask(e->pendingMask, alloc);
    DestroyValueArrayMask(e->fullMask, alloc);
    for (uint32_t i = 0; i < e->set->clipCount; ++i)
        if (e->clipMemories[i] != nullptr)
            DestroyClipMemory(e->clipMemories[i], alloc);
    alloc.Deallocate(e->clipMemories);
    DestroyClipOutput(e->clipOutput, alloc);
    alloc.Deallocate(e->evaluatedClips);
    alloc.Deallocate(e);
}

void SetRootMotionBone(AnimatorEvaluation& e, const AvatarConstant& avatar, const int32_t* nodeValueIndices,
                       memory::Allocator& alloc)
{
    const uint32_t count = avatar.m_RootMotionSkeletonIndexCount;
    if (e.rootMotionAvatar != nullptr || count == 0 || avatar.m_AvatarSkeletonPose.IsNull() ||
        avatar.m_RootMotionSkeletonIndexArray.IsNull())
        return;
    e.rootMotionAvatar = &avatar;
    e.rootMotionIndices = alloc.ConstructArray<int32_t>(3 * count);
    std::memcpy(e.rootMotionIndices, nodeValueIndices, 3 * count * sizeof(int32_t));
    e.rootMotionLocal = alloc.ConstructArray<xform>(count, 16);
    e.rootMotionGlobal = alloc.ConstructArray<xform>(count, 16);
}

void SetLayerKeepsResult(AnimatorEvaluation& e, uint32_t layer, bool keeps)
{
    if (layer < e.layerCount)
        e.layerKeepsResult[layer] = keeps;
}

void EvaluateLayers(const LayerPassInput& input, AnimatorEvaluation& e, RootMotionRecord& rootMotion)
{
    // Each step's clip time reaches the clip's key cache, in order.
    if (e.leanState == kLeanPending)
        FillLeanOutput(e);
    if (EvaluateLeanStep(input, e, rootMotion))
        return;
    if (e.leanState != kLeanNone)
        FillLeanOutput(e);
    const ControllerConstant& constant = *input.constant;
    const bool rootMotionPossible = e.set->hasRootCurves || e.human != nullptr || e.rootMotionAvatar != nullptr;
    const bool human = e.human != nullptr && input.humanPose != nullptr && input.humanBasePose != nullptr;
    e.feetSpeeds = float4(0.0f, 0.0f, 0.0f, 0.0f);
    // Whether the output holds a value everywhere; pending flags are filled
    // only when a layer blends into an output that does not.
    bool outputComplete = false, pendingFilled = false;
    e.evaluatedCount = 0;
    rootMotion.m_Velocity = rootMotion.m_AngularVelocity = float4(0.0f);
    rootMotion.m_GravityWeight = 0.0f;
    const uint32_t layerCount = constant.m_LayerCount < e.layerCount ? constant.m_LayerCount : e.layerCount;
    for (uint32_t i = 0; i < layerCount; ++i)
    {
        const LayerConstant* layer = GetLink(constant.m_LayerArray, constant.m_LayerCount, i);
        if (layer == nullptr || layer->m_StateMachineIndex >= constant.m_StateMachineCount)
            continue;
        const uint32_t m = layer->m_StateMachineIndex;
        const StateMachineMemory& memory = *input.memories[m];
        const uint32_t motionSet = layer->m_StateMachineMotionSetIndex;
        if (motionSet >= input.outputs[m]->m_MotionSetCount)
            continue;
        float weight = 1.0f;
        if (i != 0)
        {
            const float autoWeight = motionSet < memory.m_MotionSetCount ? memory.m_MotionSetAutoWeightArray[motionSet] : 1.0f;
            weight = input.layerWeights[i] * autoWeight;
        }
        const bool additive = layer->m_LayerBlendingMode == kLayerBlendingAdditive;
        LayerContext c = {&input, &e, i, motionSet, additive, rootMotionPossible, i == 0 && e.layerMaskFull[0] && !additive, 0};
        const ValueArray* result = EvaluateLayer(c, *input.outputs[m], memory);
        if (c.direct)
        {
            // Every value of the base layer's result is set: it is the output.
            if (result != e.output)
                ValueArrayCopy(result, e.output);
            outputComplete = true;
            if (!e.pendingCleared)
                ValueArrayMaskFill(e.pendingMask, false);
            e.pendingCleared = true;
        }
        else
        {
            if (!outputComplete && !pendingFilled)
            {
                ValueArrayMaskFill(e.pendingMask, true);
                e.pendingCleared = false;
                pendingFilled = true;
            }
            ValueArrayLayerBlend(e.defaults, result, e.writtenMask, weight, c.additive, e.output, e.pendingMask);
        }
        if (rootMotionPossible)
        {
            if (i == 0 && c.slotCount == 0)
                RootMotionRecordReset(rootMotion);
            else
                BlendLayerMotion(e.blendMotion, i, weight, c.additive, human ? &layer->m_BodyMask : nullptr, rootMotion);
        }
        if (human)
            BlendLayerHumanPose(*e.human, *e.blendPose, layer->m_BodyMask, i, weight, c.additive, c.slotCount,
                                *input.humanPose, *input.humanBasePose);
    }
    if (!outputComplete)
    {
        if (!pendingFilled)
            ValueArrayCopy(e.defaults, e.output);
        else
            ValueArrayCopyMasked(e.defaults, e.output, e.pendingMask);
    }

    // Curves named like a parameter drive it.
    const AnimationSetBindings& set = *e.set;
    const ValueArrayConstant* parameters = constant.m_Values.Get();
    if (input.parameters != nullptr && parameters != nullptr && set.parameterToValue != nullptr)
    {
        const uint32_t count = parameters->m_Count < set.parameterCount ? parameters->m_Count : set.parameterCount;
        for (uint32_t p = 0; p < count; ++p)
        {
            const int32_t source = set.parameterToValue[p];
            const ValueConstant& entry = parameters->m_ValueArray[p];
            if (source >= 0 && entry.m_Type == kFloatType && entry.m_Index < input.parameters->m_FloatCount &&
                static_cast<uint32_t>(source) < e.output->m_FloatCount)
                input.parameters->m_FloatValues[entry.m_Index] = e.output->m_FloatValues[source];
        }
    }

    if (!rootMotionPossible)
        return;
    rootMotion.m_DeltaTime = input.deltaTime;
    if (!input.linearVelocityBlending)
        ScaleMotion(rootMotion, input.deltaTime != 0.0f ? 1.0f / input.deltaTime : 0.0f);
}

const ValueArray& GetEvaluatedValues(AnimatorEvaluation& e)
{
    if (e.leanState != kLeanNone)
        FillLeanOutput(e);
    return *e.output;
}

bool GetLeanSamples(AnimatorEvaluation& e, SampledTransformValues& out)
{
    if (e.leanState == kLeanNone)
        return false;
    const AnimationSetClip& clip = e.set->clips[e.leanClip];
    out.samples = SampleClip(e, *clip.clip, e.clipMemories[e.leanClip], e.leanTime);
    out.positionCurves = clip.bindingIndices[kSetPositionValues];
    out.rotationCurves = clip.bindingIndices[kSetRotationValues];
    out.scaleCurves = clip.bindingIndices[kSetScaleValues];
    out.defaults = e.defaults;
    e.leanState = kLeanSampled;
    return true;
}

void PrefetchLeanSamples(const AnimatorEvaluation& e)
{
    __builtin_prefetch(&e.set);
    __builtin_prefetch(&e.clipMemories);
}

void PrefetchLeanClipMemory(const AnimatorEvaluation& e)
{
    if (e.leanState != kLeanPending)
        return;
    __builtin_prefetch(&e.clipMemories[e.leanClip]);
    if (const ClipMemory* memory = e.clipMemories[e.leanClip])
        __builtin_prefetch(memory);
}

void PrefetchLayerPass(const AnimatorEvaluation& e)
{
    __builtin_prefetch(e.slotWeights, 1);
    __builtin_prefetch(e.evaluatedClips, 1);
    __builtin_prefetch(e.layerMaskFull);
    __builtin_prefetch(e.layerKeepsResult);
    __builtin_prefetch(e.pendingMask);
}

float4 GetEvaluatedFeetSpeeds(const AnimatorEvaluation& e) { return e.feetSpeeds; }

uint32_t GetEvaluatedClipCount(const AnimatorEvaluation& e) { return e.evaluatedCount; }

const EvaluatedClip& GetEvaluatedClip(const AnimatorEvaluation& e, uint32_t index) { return e.evaluatedClips[index]; }

namespace
{
// Hands `part` every piece of every layer's last results (bytes and size), in one fixed order.
template<class Part>
void VisitLayerResults(AnimatorEvaluation& e, Part visit)
{
    // An empty value array has no storage: its pieces are skipped, not handed on as null.
    auto part = [&visit](void* bytes, size_t size) {
        if (size != 0)
            visit(bytes, size);
    };
    for (uint32_t l = 0; l < e.layerCount; ++l)
        for (LayerBlendingState* state : {&e.layerStates[l], &e.interrupted[l]})
        {
            ValueArray& v = *state->values;
            part(v.m_BoolValues.Get(), v.m_BoolCount * sizeof(uint8_t));
            part(v.m_IntValues.Get(), v.m_IntCount * sizeof(int32_t));
            part(v.m_FloatValues.Get(), v.m_FloatCount * sizeof(float));
            part(v.m_PositionValues.Get(), v.m_PositionCount * sizeof(float4));
            part(v.m_QuaternionValues.Get(), v.m_QuaternionCount * sizeof(float4));
            part(v.m_ScaleValues.Get(), v.m_ScaleCount * sizeof(float4));
            part(&state->motion, sizeof(RootMotionRecord));
            if (state->pose != nullptr)
                part(state->pose, sizeof(HumanPose));
        }
}
}

void SaveLayerResults(const AnimatorEvaluation& evaluation, std::vector<uint8_t>& out)
{
    out.clear();
    VisitLayerResults(const_cast<AnimatorEvaluation&>(evaluation), [&out](const void* bytes, size_t size) {
        out.insert(out.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    });
}

bool RestoreLayerResults(AnimatorEvaluation& evaluation, const std::vector<uint8_t>& in)
{
    size_t total = 0;
    VisitLayerResults(evaluation, [&total](const void*, size_t size) { total += size; });
    if (total != in.size())
        return false;
    const uint8_t* at = in.data();
    VisitLayerResults(evaluation, [&at](void* bytes, size_t size) {
        std::memcpy(bytes, at, size);
        at += size;
    });
    return true;
}
