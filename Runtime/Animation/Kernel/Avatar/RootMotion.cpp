/*
 * Turns the curves of a muscle clip into root motion: the velocities of a step, the motion frame
 * at its end and, for humans, a pose relative to that frame. SlotSource reads the curves for all
 * the samplers, whether from the clip, its start and stop values or an array.
 * ComputeGenericRootMotion samples both ends of the step itself, while ComputeHumanRootMotion
 * needs SamplePrevMotion to have filled the record first. Both set the delta time in
 * ComputeStepTimes and divide by it in SetStepVelocities, and GetDeltaX multiplies by it again to
 * recover the step.
 */
#include "Runtime/Animation/Kernel/Avatar/RootMotion.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"

namespace trovel
{
namespace
{
// First slots of the seven-curve groups of m_IndexArray (t.xyz, q.xyzw).
enum
{
    // The groups lie back to back: motion in slots 0 to 6, root in 7 to 13, then four goals of
    // seven slots from 14 to 41, so the body muscles start at 42.
    kMotionSlot = 0,
    kRootSlot = 7,
    kGoalSlot = 14,
    kGroupSize = 7,
    kBodyMuscleSlot = 42,
    kLeftHandSlot = 94,
    kRightHandSlot = 114
};

// Where the value of a curve slot comes from: the clip sampled at a time,
// the start or stop of its value deltas, or an array of sampled values.
struct SlotSource
{
    enum Kind { kSample, kStart, kStop, kValues };
    Kind kind;
    const ClipMuscleConstant* constant;
    ClipMemory* memory;
    float time;
    const float* values;     // kValues
    const ValueDelta* deltas; // kStart, kStop; the constant's own unless given
    // Stays the constant's own count even when deltas is replaced, so a replacement array needs at
    // least that many entries.
    uint32_t deltaCount;

    SlotSource(Kind inKind, const ClipMuscleConstant* inConstant)
        : kind(inKind), constant(inConstant), memory(nullptr), time(0.0f), values(nullptr),
          deltas(inConstant->m_ValueArrayDelta.Get()), deltaCount(inConstant->m_ValueArrayDeltaCount)
    {
    }

    // A slot holds a curve index, not a value. A negative index means the clip has no such curve,
    // and the caller's default comes back, as it does for a null clip or a delta index past the
    // count.
    float Read(int slot, float missing) const
    {
        const int32_t index = constant->m_IndexArray[slot];
        if (index < 0)
            return missing;
        switch (kind)
        {
        case kSample:
        {
            const Clip* clip = constant->m_Clip.Get();
            if (clip == nullptr)
                return missing;
            ClipInput input;
            input.m_Time = time;
            return EvaluateClipCurve(clip, &input, memory, index);
        }
        case kValues:
            // The array is indexed by curve, not by slot, so it has to hold a value for every
            // curve the index array refers to.
            return values[index];
        case kStart:
        case kStop:
            if (deltas == nullptr || uint32_t(index) >= deltaCount)
                return missing;
            return kind == kStart ? deltas[index].m_Start : deltas[index].m_Stop;
        }
        return missing;
    }

    void ReadGroup(int firstSlot, float4& t, float4& q) const
    {
        t = float4(Read(firstSlot + 0, 0.0f), Read(firstSlot + 1, 0.0f), Read(firstSlot + 2, 0.0f), 0.0f);
        // The default of 1 for w makes a group without curves the identity; with 0 there, a zero
        // quaternion would be normalized.
        q = QuatNormalize(float4(Read(firstSlot + 3, 0.0f), Read(firstSlot + 4, 0.0f), Read(firstSlot + 5, 0.0f),
                                 Read(firstSlot + 6, 1.0f)));
    }

    xform Group(int firstSlot) const
    {
        xform x;
        ReadGroup(firstSlot, x.t, x.q);
        return x;
    }
};

SlotSource SampleAt(const ClipMuscleConstant* constant, float time, ClipMemory* memory)
{
    SlotSource source(SlotSource::kSample, constant);
    source.time = time;
    source.memory = memory;
    return source;
}

bool HasGroup(const ClipMuscleConstant* constant, int firstSlot)
{
    for (int i = 0; i < kGroupSize; ++i)
        if (constant->m_IndexArray[firstSlot + i] != -1)
            return true;
    return false;
}

// Expects a unit quaternion, whose conjugate is its inverse, and no zero in the scale. With no
// rotation, translation x = 2 and scale 2 give scale 0.5 and translation x = -1.
xform XformInverse(const xform& x)
{
    xform r;
    r.q = QuatConj(x.q);
    r.s = float4(1.0f / x.s.x, 1.0f / x.s.y, 1.0f / x.s.z, 1.0f);
    const float4 t = QuatRotate(r.q, x.t);
    r.t = float4(-t.x * r.s.x, -t.y * r.s.y, -t.z * r.s.z, 0.0f);
    return r;
}

// Composition for motion steps: scale is dropped, translation keeps w = 0.
xform MotionMul(const xform& a, const xform& b)
{
    xform r;
    // b is expressed in a's frame, so its translation is turned by a's rotation before it is
    // added.
    r.t = a.t + QuatRotate(a.q, b.t);
    r.t.w = 0.0f;
    r.q = QuatNormalize(QuatMul(a.q, b.q));
    return r;
}

// The rotation about Y alone; identity for a rotation with no yaw part.
float4 Yaw(const xform& x)
{
    // Keeping only y and w and normalizing leaves the turn about Y. A half turn about X has both
    // at 0, which is the case that falls back to identity.
    const float4 q(0.0f, x.q.y, 0.0f, x.q.w);
    const float lengthSquared = Dot4(q, q);
    return lengthSquared > 0.0f ? q * RSqrt(lengthSquared) : QuatIdentity();
}

const float kDegreesToRadians = 3.14159265f / 180.0f;

// A motion transform made of a root transform: its yaw and position shaped
// by the clip's bake flags, relative to the root at the clip's start.
xform RootToMotion(const ClipMuscleConstant* c, const xform& root, const xform& rootStart)
{
    xform m;
    // With the orientation baked, the yaw is the start's at every time, so the motion does not
    // turn and the turning stays in the pose.
    float4 q = c->m_LoopBlendOrientation ? Yaw(rootStart) : Yaw(root);
    if (c->m_KeepOriginalOrientation)
        q = QuatMul(QuatConj(Yaw(rootStart)), q);
    // A quaternion takes half the angle: an offset of 90 degrees gives half = 0.785 and the
    // rotation (0, 0.707, 0, 0.707).
    const float half = c->m_OrientationOffsetY * kDegreesToRadians * 0.5f;
    m.q = QuatNormalize(QuatMul(q, float4(0.0f, SinA(half), 0.0f, CosA(half))));

    // One flag freezes the height at the start's, the other subtracts the start's. For a root at
    // 1.2 that started at 1.0, the result before m_Level is 1.2 with neither, 1.0 with the first,
    // 0.2 with the second and 0 with both.
    const float y = (c->m_LoopBlendPositionY ? rootStart.t.y : root.t.y) -
                    (c->m_KeepOriginalPositionY ? rootStart.t.y : 0.0f) + c->m_Level;
    const float x = (c->m_LoopBlendPositionXZ ? rootStart.t.x : root.t.x) -
                    (c->m_KeepOriginalPositionXZ ? rootStart.t.x : 0.0f);
    const float z = (c->m_LoopBlendPositionXZ ? rootStart.t.z : root.t.z) -
                    (c->m_KeepOriginalPositionXZ ? rootStart.t.z : 0.0f);
    m.t = float4(x, y, z, 0.0f);
    return m;
}

}

// Maps a time in cycles to a time in the clip. For a clip from 2 to 4, time 1.25 and offset 0.5, a
// loop gives 1 whole cycle, fraction 0.75 and clip time 3.5, or 2.5 in reverse. Without looping
// the offset does not move the clip time: 1.25 is clamped to 1 and gives 4. The whole cycles are
// reported in both cases.
float ComputeClipTime(float time, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse,
                      float& normalizedTime, float& wholeCycles)
{
    const float clamped = Clamp01(time);
    float whole = 0.0f;
    const float fraction = std::modf(time + cycleOffset, &whole);
    wholeCycles = whole;
    float u = loop ? fraction : clamped;
    if (reverse)
        u = 1.0f - u;
    normalizedTime = u;
    return startTime + (stopTime - startTime) * u;
}

void SampleMotionX(xform& out, const ClipMuscleConstant* constant, float time, ClipMemory* memory)
{
    out = SampleAt(constant, time, memory).Group(kMotionSlot);
}

void SampleRootX(xform& out, const ClipMuscleConstant* constant, float time, ClipMemory* memory)
{
    out = SampleAt(constant, time, memory).Group(kRootSlot);
}

void SampleGoalX(xform& out, const ClipMuscleConstant* constant, float time, ClipMemory* memory, int32_t goalIndex)
{
    // The goal comes back relative to the body root, so a caller that wants it in the clip's space
    // multiplies it by the root of the same time.
    out = SampleAt(constant, time, memory).Group(kGoalSlot + kGroupSize * goalIndex);
}

void GetMotionStartX(xform& out, const ClipMuscleConstant* constant)
{
    // Start and stop values are stored with the clip, so no curve is evaluated and no clip memory
    // is needed.
    out = SlotSource(SlotSource::kStart, constant).Group(kMotionSlot);
}

void GetMotionStopX(xform& out, const ClipMuscleConstant* constant)
{
    out = SlotSource(SlotSource::kStop, constant).Group(kMotionSlot);
}

void GetRootStartX(xform& out, const ClipMuscleConstant* constant)
{
    out = SlotSource(SlotSource::kStart, constant).Group(kRootSlot);
}

void GetRootStopX(xform& out, const ClipMuscleConstant* constant)
{
    out = SlotSource(SlotSource::kStop, constant).Group(kRootSlot);
}

bool HasMotionCurves(const ClipMuscleConstant* constant) { return HasGroup(constant, kMotionSlot); }
bool HasRootCurves(const ClipMuscleConstant* constant) { return HasGroup(constant, kRootSlot); }

uint32_t ClipCurveCount(const ClipMuscleConstant* constant)
{
    const Clip* clip = constant->m_Clip.Get();
    return clip != nullptr ? GetClipCurveCount(clip) : 0;
}

namespace
{
void SourceToHumanPose(const SlotSource& source, HumanPose& pose)
{
    // Fields without a curve are overwritten with defaults rather than left as they were: frames
    // become identity and muscles 0.
    pose.m_RootX = source.Group(kRootSlot);
    for (int k = 0; k < kHumanGoalCount; ++k)
        source.ReadGroup(kGoalSlot + kGroupSize * k, pose.m_GoalArray[k].m_X.t, pose.m_GoalArray[k].m_X.q);
    for (int i = 0; i < kBodyMuscleCount; ++i)
        pose.m_DoFArray[i] = source.Read(kBodyMuscleSlot + i, 0.0f);
    for (int i = 0; i < kHandMuscleCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = source.Read(kLeftHandSlot + i, 0.0f);
        pose.m_RightHandPose.m_DoFArray[i] = source.Read(kRightHandSlot + i, 0.0f);
    }
}
}

void ValuesToHumanPose(const ClipMuscleConstant* constant, const float* values, HumanPose& pose)
{
    SlotSource source(SlotSource::kValues, constant);
    source.values = values;
    SourceToHumanPose(source, pose);
}

void DeltaStartToHumanPose(const ClipMuscleConstant* constant, const ValueDelta* deltas, HumanPose& pose)
{
    SlotSource source(SlotSource::kStart, constant);
    source.deltas = deltas;
    SourceToHumanPose(source, pose);
}

void SamplePrevMotion(const ClipMuscleConstant* constant, const ClipMotionParams& params, RootMotionRecord& record,
                      ClipMemory* memory)
{
    float normalized = 0.0f, whole = 0.0f;
    // Offset and direction are combined as in ComputeStepTimes, so the frames sampled here belong
    // to the same instant as its `before` time.
    const float time = ComputeClipTime(params.previousTime, constant->m_StartTime, constant->m_StopTime,
                                       constant->m_CycleOffset + params.cycleOffset, constant->m_LoopTime,
                                       params.speed < 0.0f, normalized, whole);
    const SlotSource source = SampleAt(constant, time, memory);
    record.m_PrevMotionX = source.Group(kMotionSlot);
    record.m_PrevRootX = source.Group(kRootSlot);
    // The first two goals are the feet. They are stored relative to the body root here;
    // ComputeHumanRootMotion moves them into the previous motion frame.
    record.m_PrevLeftFootX = source.Group(kGoalSlot);
    record.m_PrevRightFootX = source.Group(kGoalSlot + kGroupSize);
}

float4 GetDeltaTranslation(const RootMotionRecord& record) { return record.m_Velocity * record.m_DeltaTime; }

float4 GetDeltaRotation(const RootMotionRecord& record)
{
    const float4 v = record.m_AngularVelocity * record.m_DeltaTime;
    const float angle = SqrtA(Dot4(v, v));
    // No rotation has no axis, and the division below would be by zero.
    if (angle == 0.0f)
        return QuatIdentity();
    const float s = SinA(angle * 0.5f) / angle;
    return float4(v.x * s, v.y * s, v.z * s, CosA(angle * 0.5f));
}

void GetDeltaX(xform& out, const RootMotionRecord& record)
{
    out = xform(GetDeltaTranslation(record), GetDeltaRotation(record), float4(1.0f));
}

void SetVelocityFromTranslation(RootMotionRecord& record, const float4& displacement)
{
    // A step without duration gets no velocity, so its displacement is dropped and
    // GetDeltaTranslation returns zero for it.
    record.m_Velocity = record.m_DeltaTime != 0.0f ? displacement * (1.0f / record.m_DeltaTime) : float4(0.0f);
}

void SetAngularVelocityFromRotation(RootMotionRecord& record, const float4& rotation)
{
    const float4 q = QuatNormalize(rotation);
    const float s = Length3(q);
    if (s == 0.0f || record.m_DeltaTime == 0.0f)
    {
        record.m_AngularVelocity = float4(0.0f);
        return;
    }
    // Rounding can leave the length slightly above 1, outside the arcsine's domain. A quarter turn
    // about Y has length 0.707 and angle 1.571, which over 0.5 seconds is 3.14 radians per second.
    const float angle = 2.0f * AsinA(std::min(s, 1.0f));
    const float scale = angle / s / record.m_DeltaTime;
    record.m_AngularVelocity = float4(q.x * scale, q.y * scale, q.z * scale, 0.0f);
}

void SetVelocitiesFromDeltaX(RootMotionRecord& record, const xform& delta)
{
    SetVelocityFromTranslation(record, delta.t);
    SetAngularVelocityFromRotation(record, delta.q);
}

// Composes x with itself n times; n below 1 gives the identity. For n = 3 the loop runs twice.
void XformPower(xform& out, const xform& x, int32_t n)
{
    if (n < 1)
    {
        out = xform();
        return;
    }
    if (n == 1)
    {
        out = x;
        return;
    }
    // Working on a copy lets `out` be the same object as `x`, which the loop still reads.
    xform r = x;
    for (int32_t i = 1; i < n; ++i)
    {
        r.t = r.t + QuatRotate(r.q, x.t);
        r.q = QuatNormalize(QuatMul(r.q, x.q));
    }
    r.s = float4(1.0f);
    out = r;
}

// Gives the step from previous to current when the clip wrapped in between: on to the stop, over
// any full cycles, then from the start to current. On a line from 0 to 10, going from 9 to 1 is -8
// with no wrap, 1 + 1 = 2 with one and 12 with two.
void ComputeLoopedDelta(xform& out, const xform& current, const xform& previous, const xform& start, const xform& stop,
                        int32_t wraps)
{
    const xform fromPrevious = XformInverse(previous);
    if (wraps <= 0)
    {
        out = MotionMul(fromPrevious, current);
        return;
    }
    const xform startInverse = XformInverse(start);
    xform path = MotionMul(fromPrevious, stop);
    if (wraps >= 2)
    {
        xform cycles;
        // The first wrap is covered by the stretches before and after it, so only the remaining
        // wraps add a full cycle.
        XformPower(cycles, MotionMul(startInverse, stop), wraps - 1);
        path = MotionMul(path, cycles);
    }
    out = MotionMul(MotionMul(path, startInverse), current);
}

namespace
{
// Both clip times of a step, their whole cycles, and the wrapped normalized time now.
struct StepTimes
{
    float cycleOffset;
    bool reverse;
    float normalized;
    float now, before;
    float wholeNow, wholeBefore;
};

// The step's clip times; the record's delta time from the normalized times before clamping.
StepTimes ComputeStepTimes(const ClipMuscleConstant* c, const ClipMotionParams& params, RootMotionRecord& record)
{
    StepTimes t;
    t.cycleOffset = c->m_CycleOffset + params.cycleOffset;
    t.reverse = params.speed < 0.0f;
    float ignored = 0.0f;
    t.now = ComputeClipTime(params.time, c->m_StartTime, c->m_StopTime, t.cycleOffset, c->m_LoopTime, t.reverse,
                            t.normalized, t.wholeNow);
    t.before = ComputeClipTime(params.previousTime, c->m_StartTime, c->m_StopTime, t.cycleOffset, c->m_LoopTime,
                               t.reverse, ignored, t.wholeBefore);
    const float speed = std::fabs(params.speed);
    // Times are in cycles, so the clip's length converts them to clip seconds and the speed to
    // played seconds. From 0.25 to 0.5 in a clip of 2 seconds at speed 2 is 0.25 seconds. At speed
    // 0 the velocities become zero as well.
    record.m_DeltaTime =
        speed != 0.0f ? (params.time - params.previousTime) * (c->m_StopTime - c->m_StartTime) / speed : 0.0f;
    return t;
}

// The motion from previous to current (across loop wraps), shaped by the
// bake flags, as the record's velocities.
void SetStepVelocities(const ClipMuscleConstant* c, const StepTimes& t, const xform& current, const xform& previous,
                       const xform& start, const xform& stop, RootMotionRecord& record)
{
    // Left as identity when both times of a clip that does not loop are equal, for example once
    // both are clamped to its end.
    xform step;
    if (c->m_LoopTime)
    {
        const float cycles = t.wholeNow - t.wholeBefore;
        const int32_t wraps = int32_t(std::fabs(cycles));
        // Moving through the clip from stop to start leaves at the start and re-enters at the
        // stop, so the two swap roles. That happens in reverse play with rising time, or in
        // forward play with falling time; when both are reversed they cancel out.
        if ((cycles < 0.0f) != t.reverse)
            ComputeLoopedDelta(step, current, previous, stop, start, wraps);
        else
            ComputeLoopedDelta(step, current, previous, start, stop, wraps);
    }
    else if (t.now != t.before)
        step = MotionMul(XformInverse(previous), current);
    // Motion curves are sampled as they are, without RootToMotion, so for them the bake flags take
    // effect only here.
    if (c->m_LoopBlendOrientation)
        step.q = QuatIdentity();
    if (c->m_LoopBlendPositionY)
        step.t.y = 0.0f;
    if (c->m_LoopBlendPositionXZ)
    {
        step.t.x = 0.0f;
        step.t.z = 0.0f;
    }
    SetVelocitiesFromDeltaX(record, step);
}
}

void ComputeGenericRootMotion(const ClipMuscleConstant* c, const ClipMotionParams& params, RootMotionRecord& record,
                              ClipMemory* memory)
{
    // Cleared before the early return, so a clip with neither motion nor root curves yields no
    // movement whatever delta time the record still holds.
    record.m_Velocity = float4(0.0f);
    record.m_AngularVelocity = float4(0.0f);
    record.m_MotionX = xform();
    const bool hasMotion = HasMotionCurves(c);
    if (!hasMotion && !HasRootCurves(c))
        return;

    const StepTimes times = ComputeStepTimes(c, params, record);
    xform start, stop, current, previous;
    if (hasMotion)
    {
        GetMotionStartX(start, c);
        GetMotionStopX(stop, c);
        SampleMotionX(current, c, times.now, memory);
        SampleMotionX(previous, c, times.before, memory);
    }
    else
    {
        xform rootStart, root;
        GetRootStartX(rootStart, c);
        // Start, stop and both samples are all shaped against the same start root. With another
        // reference for one of them, the differences between them would no longer be the body's
        // movement.
        start = RootToMotion(c, rootStart, rootStart);
        GetRootStopX(root, c);
        stop = RootToMotion(c, root, rootStart);
        SampleRootX(root, c, times.now, memory);
        current = RootToMotion(c, root, rootStart);
        SampleRootX(root, c, times.before, memory);
        previous = RootToMotion(c, root, rootStart);
    }
    record.m_MotionX = current;
    record.m_MotionStartX = start;
    record.m_MotionStopX = stop;

    SetStepVelocities(c, times, current, previous, start, stop, record);
}
}

namespace trovel
{
namespace
{
// The clip's pose at its stop: the start body undone by the loop's pose difference.
xform RootStopX(const ClipMuscleConstant* c)
{
    // With the difference D = inverse(stop) * start, start * inverse(D) reduces to the stop.
    return XformMul(c->m_StartX, XformInverse(c->m_DeltaPose.m_RootX));
}

// A body root seen as a motion transform, for clips without motion curves.
// With the height taken from the feet, the start's height is its lowest foot's.
xform BodyToMotion(const ClipMuscleConstant* c, const xform& root)
{
    xform reference = c->m_StartX;
    if (c->m_HeightFromFeet)
    {
        const float left = XformMul(c->m_StartX, c->m_LeftFootStartX).t.y;
        const float right = XformMul(c->m_StartX, c->m_RightFootStartX).t.y;
        // Only the reference height changes. A body starting at 1.0 with its feet at 0.05 and 0.02
        // gets 0.02, so with the start height subtracted the motion begins at 0.98 plus m_Level.
        reference.t.y = std::min(reference.t.y, std::min(left, right));
    }
    return RootToMotion(c, root, reference);
}

// Mirrors a frame across the body's sagittal plane, then turns it by `turn`.
xform MirrorX(const xform& x, const float4& turn)
{
    xform r = x;
    // Reflecting x also reverses the turns about Y and Z, while a turn about X keeps its sense.
    r.t.x = -r.t.x;
    r.q = QuatMul(float4(x.q.x, -x.q.y, -x.q.z, x.q.w), turn);
    return r;
}

const float4 kHalfTurnY(0.0f, 1.0f, 0.0f, 0.0f);
}

void ComputeHumanRootMotion(const ClipMuscleConstant* c, const ClipMotionParams& params, const float* values,
                            RootMotionRecord& record, HumanPose& pose, ClipMemory* memory)
{
    const StepTimes times = ComputeStepTimes(c, params, record);
    const float normalized = times.normalized;

    // The values have to be those of the clip at the step's current time, because the pose's root
    // is compared with a motion sampled at that time.
    ValuesToHumanPose(c, values, pose);
    const bool hasMotion = HasMotionCurves(c);
    const bool loopBlend = c->m_LoopTime && c->m_LoopBlend;

    xform start, stop, current, previous;
    if (hasMotion)
    {
        GetMotionStartX(start, c);
        GetMotionStopX(stop, c);
        SampleMotionX(current, c, times.now, memory);
        // Read from the record rather than sampled again, so SamplePrevMotion must have run for
        // this step.
        previous = record.m_PrevMotionX;
    }
    else
    {
        start = BodyToMotion(c, c->m_StartX);
        stop = BodyToMotion(c, RootStopX(c));
        // Has to come before the loop blend below changes the pose's root, since the previous
        // frame is taken from an unblended root too.
        current = BodyToMotion(c, pose.m_RootX);
        previous = BodyToMotion(c, record.m_PrevRootX);
        record.m_PivotXZWeight = 1.0f;
    }
    record.m_MotionX = current;

    // The start-to-end difference spread over the cycle, so a loop's end meets its start.
    const xform rootBefore = pose.m_RootX;
    // At normalized time 0 the pose is unchanged and at 1 it has received the whole difference;
    // halfway it gets half.
    if (loopBlend)
    {
        HumanPose spread;
        WeightHumanPose(&spread, &c->m_DeltaPose, normalized);
        AddHumanPose(&pose, &pose, &spread);
    }
    const xform fromCurrent = XformInverse(current);
    // Goals are relative to the body root, so they are kept aside until the root has its final
    // value.
    const xform bodyGoals[kHumanGoalCount] = {pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X,
                                              pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X};
    if (loopBlend && hasMotion)
    {
        const xform a0 = XformMul(fromCurrent, rootBefore);
        const xform a = XformMul(fromCurrent, pose.m_RootX);
        // Added in proportion to the normalized time, so the start of the cycle gets none of it.
        // If the motion ends with the rotation it started with, start and stop cancel and only the
        // pose difference's own turn is spread.
        const float4 spreadTurn =
            QuatWeight(QuatMul(QuatMul(c->m_DeltaPose.m_RootX.q, QuatConj(start.q)), stop.q), normalized);
        // The clip's origin as seen from the start and from the stop of the motion. The gap is
        // zero when both are the same frame, and then no drift is added.
        const float4 gap = XformInverse(start).t - XformInverse(stop).t;
        const float4 drift = QuatRotate(a0.q, QuatRotate(QuatMul(c->m_DeltaPose.m_RootX.q, stop.q), gap));
        pose.m_RootX.q = QuatNormalize(QuatMul(a0.q, spreadTurn));
        pose.m_RootX.t = a.t + drift * normalized;
        pose.m_RootX.t.w = 0.0f;
    }
    else if (loopBlend)
    {
        // The body-derived motion stays the unblended body's; the root keeps its offset from it.
        const xform offset = XformMul(fromCurrent, rootBefore);
        // Only the rotation of the blended root is kept; the next line puts back the translation
        // of the unblended one.
        pose.m_RootX = XformMul(fromCurrent, pose.m_RootX);
        pose.m_RootX.t = offset.t;
    }
    else
        pose.m_RootX = XformMul(fromCurrent, pose.m_RootX);
    // Puts the goals into the same motion-relative frame as the root, so that they follow every
    // change made to it above.
    for (int k = 0; k < kHumanGoalCount; ++k)
        pose.m_GoalArray[k].m_X = XformMul(pose.m_RootX, bodyGoals[k]);

    const xform fromPrevious = XformInverse(previous);
    // Takes the feet from the previous body root to the previous motion frame, in place. The
    // record therefore needs a new SamplePrevMotion before the next call, or the feet would be
    // transformed twice.
    record.m_PrevLeftFootX = XformMul(XformMul(fromPrevious, record.m_PrevRootX), record.m_PrevLeftFootX);
    record.m_PrevRightFootX = XformMul(XformMul(fromPrevious, record.m_PrevRootX), record.m_PrevRightFootX);

    // Where the matched part will be at the target time.
    const bool mirrored = params.mirror != c->m_Mirror;
    // 0 is the motion frame, 1 the body root and 2 to 5 the four goals; an index of -1 counts as
    // 0.
    int32_t target = params.targetIndex < 0 ? 0 : (params.targetIndex > 5 ? 5 : params.targetIndex);
    // The clip is read unmirrored and the result mirrored at the end, so the opposite side is
    // looked up: 2 becomes 3, and 5 becomes 4.
    if (mirrored && target >= 2)
        target ^= 1; // left and right goals trade places
    xform targetX;
    // The end needs its own case because a looping clip wraps it: without an offset, time 1.0 has
    // fraction 0 and would give the start of the clip.
    if (params.targetTime == 1.0f)
    {
        const xform rootStop = RootStopX(c);
        if (target == 0)
            targetX = stop;
        else if (target == 1)
            targetX = rootStop;
        else
            targetX = XformMul(rootStop, SlotSource(SlotSource::kStop, c).Group(kGoalSlot + kGroupSize * (target - 2)));
    }
    else
    {
        float targetNormalized = 0.0f, targetCycles = 0.0f;
        const float targetTime = ComputeClipTime(params.targetTime, c->m_StartTime, c->m_StopTime, times.cycleOffset,
                                                 c->m_LoopTime, times.reverse, targetNormalized, targetCycles);
        xform root;
        SampleRootX(root, c, targetTime, memory);
        if (target == 0 && hasMotion)
            SampleMotionX(targetX, c, targetTime, memory);
        else if (target == 0)
            targetX = BodyToMotion(c, root);
        else if (target == 1)
            targetX = root;
        else
        {
            xform goal;
            SampleGoalX(goal, c, targetTime, memory, target - 2);
            targetX = XformMul(root, goal);
        }
        if (loopBlend)
        {
            xform cycles;
            // A target in the current cycle gives power 0 and so the identity, which leaves it
            // where it is.
            XformPower(cycles, MotionMul(XformInverse(start), stop), int32_t(targetCycles - times.wholeNow));
            targetX = XformMul(targetX, cycles);
        }
    }
    record.m_TargetX = XformMul(fromCurrent, targetX);

    // Has to run before the mirroring below, which flips the velocities written here.
    SetStepVelocities(c, times, current, previous, start, stop, record);

    if (!mirrored)
        return;
    MirrorHumanPose(&pose);
    // Across the sagittal plane a velocity changes only its x, while an angular velocity keeps x
    // and changes y and z. A velocity of (1, 0, 2) becomes (-1, 0, 2).
    record.m_Velocity.x = -record.m_Velocity.x;
    record.m_AngularVelocity.y = -record.m_AngularVelocity.y;
    record.m_AngularVelocity.z = -record.m_AngularVelocity.z;
    // Goals get an extra half turn about their own Y after the reflection; the motion frame and
    // the body root do not.
    record.m_TargetX = MirrorX(record.m_TargetX, target >= 2 ? kHalfTurnY : QuatIdentity());
    // The feet trade places, so the left one is saved before it is overwritten.
    const xform left = record.m_PrevLeftFootX;
    record.m_PrevLeftFootX = MirrorX(record.m_PrevRightFootX, kHalfTurnY);
    record.m_PrevRightFootX = MirrorX(left, kHalfTurnY);
}
}
