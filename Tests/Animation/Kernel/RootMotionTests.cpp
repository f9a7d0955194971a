/*
 * Builds a small streamed clip in memory from closed formulas and compares the root motion
 * computed from it with the same formulas. The slot given to the clip decides whether its curves
 * drive the motion, the root or neither, which selects the path under test. Generic tests make a
 * step with one call; human tests first sample the previous motion into the record, then pass the
 * current values to get both motion and pose. Tests of the time mapping and of the velocity and
 * loop arithmetic stand apart and need no clip.
 */
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Avatar/RootMotion.h"
#include "Tests/Animation/AnimationTestSupport.h"

namespace root_motion_tests
{
using namespace trovel;
using AnimationTest::AxisAngle;
using AnimationTest::ExpectNear3;
using AnimationTest::ExpectSameRotation;
using AnimationTest::HeapAllocator;
using AnimationTest::Multiply;
using AnimationTest::Rotate;

// The inverse of a unit quaternion. The tests use it to turn a step in clip space into the
// character's own frame.
float4 Conjugate(const float4& q) { return float4(-q.x, -q.y, -q.z, q.w); }
// Angular velocities go through the kernel's arc-sine polynomial (about 1e-3 rad per step).
const float kAngularTolerance = 1e-2f;

// A one-second clip whose motion (or root) moves `speed` units per second
// along X while turning `turn` radians per second about Y, keyed every tenth
// of a second with straight segments so samples at key times are exact.
struct MotionClip
{
    const double speed;
    const double turn;
    // These two vectors back the clip's data. They must be complete before data() is handed over
    // in the constructor, because a later push_back could move their storage.
    std::vector<uint32_t> stream;
    std::vector<ValueDelta> deltas;
    Clip clip;
    ClipMuscleConstant* constant;

    MotionClip(int firstSlot, double inSpeed, double inTurn, bool loop) : speed(inSpeed), turn(inTurn), clip()
    {
        constant = CreateClipMuscleConstant(HeapAllocator());
        constant->m_KeepOriginalPositionY = false;
        constant->m_LoopTime = loop;
        // A turn about Y has zero x and z quaternion parts, so three curves describe the whole
        // motion. First slot 0 makes them motion curves and 7 root curves; 42 is neither.
        const int slots[3] = {firstSlot + 0, firstSlot + 4, firstSlot + 6}; // T.x, Q.y, Q.w
        for (int curve = 0; curve < 3; ++curve)
        {
            constant->m_IndexArray[slots[curve]] = curve;
            deltas.push_back(ValueDelta{float(Value(curve, 0.0)), float(Value(curve, 1.0))});
        }
        // Eleven keys, the last at 1.0, so sampling the clip's end also lands on a key. A frame is
        // its time, the curve count, then per curve an index and four coefficients: two zeros, the
        // slope and the value at the key.
        for (int k = 0; k <= 10; ++k)
        {
            const double t0 = k * 0.1, t1 = (k + 1) * 0.1;
            Word(float(t0));
            stream.push_back(3);
            for (uint32_t curve = 0; curve < 3; ++curve)
            {
                const double slope = (Value(curve, t1) - Value(curve, t0)) / (t1 - t0);
                stream.push_back(curve);
                Word(0.0f), Word(0.0f), Word(float(slope)), Word(float(Value(curve, t0)));
            }
        }
        // The closing frame lies after any time a test samples, so the segment that begins at 1.0
        // still has a frame following it.
        Word(FLT_MAX);
        stream.push_back(1);
        stream.push_back(0);
        Word(0.0f), Word(0.0f), Word(0.0f), Word(0.0f);

        clip.m_StreamedClip.curveCount = 3;
        // Counted in 32-bit words, not bytes: eleven frames of 2 + 3 * 5 = 17 words plus a closing
        // frame of 7 make 194.
        clip.m_StreamedClip.dataSize = uint32_t(stream.size());
        clip.m_StreamedClip.data.Set(stream.data());
        constant->m_Clip.Set(&clip);
        constant->m_ValueArrayDeltaCount = uint32_t(deltas.size());
        constant->m_ValueArrayDelta.Set(deltas.data());
        memory = CreateClipMemory(&clip, 3, HeapAllocator());
    }
    ~MotionClip()
    {
        DestroyClipMemory(memory, HeapAllocator());
        HeapAllocator().Deallocate(constant);
    }

    // The quaternion parts use half the turned angle: with turn 0.7, time 1 gives sin 0.35 =
    // 0.3429 and cos 0.35 = 0.9394.
    double Value(int curve, double t) const
    {
        switch (curve)
        {
        case 0: return speed * t;
        case 1: return std::sin(turn * t * 0.5);
        default: return std::cos(turn * t * 0.5);
        }
    }
    // Stores the float's bits in the integer stream; a plain conversion would cut 0.1 down to 0.
    void Word(float f)
    {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        stream.push_back(w);
    }
    float4 Position(double t) const { return float4(float(speed * t), 0.0f, 0.0f, 0.0f); }
    float4 Rotation(double t) const { return AxisAngle(0, 1, 0, turn * t); }

    // One step on a fresh record. The clip lasts one second, so normalized times and seconds are
    // the same numbers here.
    RootMotionRecord Run(float from, float to, float playSpeed = 1.0f)
    {
        ClipMotionParams params;
        params.previousTime = from;
        params.time = to;
        params.speed = playSpeed;
        RootMotionRecord record;
        ComputeGenericRootMotion(constant, params, record, memory);
        return record;
    }

    ClipMemory* memory;
};

TEST(AnimationClipTime, MapsNormalizedTimeToClipTime)
{
    struct Case
    {
        float time, start, stop, offset;
        bool loop, reverse;
        float clipTime, normalized, whole;
    };
    // The whole part is cut towards zero, so -0.2 gives -0.0, which compares equal to 0. In the
    // last row 2.75 splits into 2 cycles and 0.75, and 0.75 * 2 is clip time 1.5.
    const Case cases[] = {
        {1.3f, 0.5f, 2.5f, 0.4f, false, false, 2.5f, 1.0f, 1.0f},   // clamped; the offset is ignored
        {-0.2f, 0.5f, 2.5f, 0.0f, false, false, 0.5f, 0.0f, -0.0f},
        {0.3f, 0.0f, 1.0f, 0.9f, true, false, 0.2f, 0.2f, 1.0f},    // offset wraps into the next cycle
        {0.25f, 0.0f, 2.0f, 0.0f, false, true, 1.5f, 0.75f, 0.0f},  // reverse lerps from the end
        {2.75f, 0.0f, 2.0f, 0.0f, true, false, 1.5f, 0.75f, 2.0f},
    };
    for (const Case& c : cases)
    {
        // No row expects -1, so an output that is never written fails the comparison.
        float normalized = -1.0f, whole = -1.0f;
        const float clipTime = ComputeClipTime(c.time, c.start, c.stop, c.offset, c.loop, c.reverse, normalized, whole);
        EXPECT_NEAR(c.clipTime, clipTime, 1e-5f) << c.time;
        EXPECT_NEAR(c.normalized, normalized, 1e-5f) << c.time;
        EXPECT_EQ(c.whole, whole) << c.time;
    }
}

TEST(AnimationMotionMath, VelocitiesRoundTripThroughDeltas)
{
    RootMotionRecord record;
    record.m_DeltaTime = 0.5f;
    // A quarter turn in half a second is pi radians per second; multiplying by the same time gives
    // the quarter turn back.
    SetAngularVelocityFromRotation(record, AxisAngle(0, 1, 0, M_PI / 2));
    ExpectNear3(float4(0.0f, float(M_PI), 0.0f, 0.0f), record.m_AngularVelocity, kAngularTolerance);
    ExpectSameRotation(AxisAngle(0, 1, 0, M_PI / 2), GetDeltaRotation(record), 2e-3f);

    SetVelocitiesFromDeltaX(record, xform(float4(1.0f, 2.0f, -3.0f, 0.0f), AxisAngle(1, 0, 0, 0.3), float4(1.0f)));
    ExpectNear3(float4(2.0f, 4.0f, -6.0f, 0.0f), record.m_Velocity, 1e-6f);
    xform delta;
    GetDeltaX(delta, record);
    ExpectNear3(float4(1.0f, 2.0f, -3.0f, 0.0f), delta.t, 1e-6f);
    ExpectSameRotation(AxisAngle(1, 0, 0, 0.3), delta.q, 1e-3f);

    // No time, no velocity, whatever the step.
    record.m_DeltaTime = 0.0f;
    SetVelocitiesFromDeltaX(record, xform(float4(1.0f, 0.0f, 0.0f, 0.0f), AxisAngle(0, 0, 1, 1.0), float4(1.0f)));
    ExpectNear3(float4(0.0f), record.m_Velocity, 0.0f);
    ExpectNear3(float4(0.0f), record.m_AngularVelocity, 0.0f);
    record.m_DeltaTime = 0.2f;
    ExpectSameRotation(QuatIdentity(), GetDeltaRotation(record), 0.0f);
}

TEST(AnimationMotionMath, XformPowerAndLoopedDelta)
{
    const xform step(float4(1.0f, 0.0f, 0.0f, 0.0f), AxisAngle(0, 1, 0, 0.5), float4(1.0f));
    xform out;
    XformPower(out, step, 0);
    ExpectNear3(float4(0.0f), out.t, 0.0f);
    // A negative count gives the identity, like zero, and not the inverse step.
    XformPower(out, step, -3);
    ExpectSameRotation(QuatIdentity(), out.q, 0.0f);
    XformPower(out, step, 1);
    ExpectNear3(step.t, out.t, 0.0f);
    XformPower(out, step, 3);
    const float4 expected = float4(1.0f, 0.0f, 0.0f, 0.0f) + Rotate(step.q, step.t) +
                            Rotate(AxisAngle(0, 1, 0, 1.0), step.t);
    // Each further step is taken in the frame turned by those before it, at 0.5 and then 1.0 rad,
    // so x is 1 + 0.878 + 0.540 = 2.418 and not 3.
    ExpectNear3(expected, out.t, 1e-5f);
    ExpectSameRotation(AxisAngle(0, 1, 0, 1.5), out.q, 1e-5f);

    // A clip moving 0 -> 2 along X: crossing three boundaries adds two whole cycles.
    const xform start, stop(float4(2.0f, 0.0f, 0.0f, 0.0f), QuatIdentity(), float4(1.0f));
    const xform previous(float4(1.5f, 0.0f, 0.0f, 0.0f), QuatIdentity(), float4(1.0f));
    const xform current(float4(0.5f, 0.0f, 0.0f, 0.0f), QuatIdentity(), float4(1.0f));
    // Without a wrap the step is 0.5 - 1.5 = -1, and a wrap adds the cycle length 2. One wrap
    // gives 0.5 up to the end plus 0.5 after it, which is 1; three give 5.
    const struct { int wraps; float x; } cases[] = {{0, -1.0f}, {1, 1.0f}, {3, 5.0f}};
    for (const auto& c : cases)
    {
        ComputeLoopedDelta(out, current, previous, start, stop, c.wraps);
        EXPECT_NEAR(c.x, out.t.x, 1e-5f) << c.wraps;
        EXPECT_EQ(1.0f, out.s.x);
    }
}

TEST(AnimationGenericRootMotion, ForwardStepGivesTimeAndVelocities)
{
    MotionClip clip(0, 1.0, 0.7, false);
    const RootMotionRecord record = clip.Run(0.1f, 0.3f);
    EXPECT_NEAR(0.2f, record.m_DeltaTime, 1e-6f);
    ExpectNear3(float4(0.0f, 0.7f, 0.0f, 0.0f), record.m_AngularVelocity, kAngularTolerance);
    // The step is seen from where the character stood at 0.1.
    const float4 step = Rotate(Conjugate(clip.Rotation(0.1)), clip.Position(0.3) - clip.Position(0.1));
    // The factor 5 is 1 / 0.2 seconds. By 0.1 the character has turned 0.07 rad, so one unit per
    // second along X becomes about (0.998, 0, 0.070) in its own frame.
    ExpectNear3(step * 5.0f, record.m_Velocity, 1e-4f);
    ExpectNear3(clip.Position(0.3), record.m_MotionX.t, 1e-5f);
    ExpectSameRotation(clip.Rotation(0.3), record.m_MotionX.q, 1e-5f);
    ExpectNear3(clip.Position(1.0), record.m_MotionStopX.t, 1e-5f);
}

TEST(AnimationGenericRootMotion, PlaybackSpeedScalesTimeAndVelocities)
{
    MotionClip clip(0, 1.0, 0.7, false);
    const RootMotionRecord normal = clip.Run(0.1f, 0.3f);
    // The path stays the same and the time is divided by the speed, 0.2 / 2 = 0.1, which doubles
    // the velocities. The angular error doubles with them, hence the wider tolerance.
    const RootMotionRecord twice = clip.Run(0.1f, 0.3f, 2.0f);
    EXPECT_NEAR(0.1f, twice.m_DeltaTime, 1e-6f);
    ExpectNear3(normal.m_Velocity * 2.0f, twice.m_Velocity, 1e-4f);
    ExpectNear3(normal.m_AngularVelocity * 2.0f, twice.m_AngularVelocity, 2.0f * kAngularTolerance);

    const RootMotionRecord stopped = clip.Run(0.1f, 0.3f, 0.0f);
    EXPECT_EQ(0.0f, stopped.m_DeltaTime);
    ExpectNear3(float4(0.0f), stopped.m_Velocity, 0.0f);

    // Backwards: sampled at 1 - u, so the character walks back.
    const RootMotionRecord back = clip.Run(0.1f, 0.3f, -1.0f);
    EXPECT_NEAR(0.2f, back.m_DeltaTime, 1e-6f);
    const float4 backStep = Rotate(Conjugate(clip.Rotation(0.9)), clip.Position(0.7) - clip.Position(0.9));
    ExpectNear3(backStep * 5.0f, back.m_Velocity, 1e-4f);
    EXPECT_NEAR(-0.7f, back.m_AngularVelocity.y, kAngularTolerance);
    // The size of the speed divides the time, so playing backwards still gives a positive 0.2 / 2.
    EXPECT_NEAR(0.1f, clip.Run(0.1f, 0.3f, -2.0f).m_DeltaTime, 1e-6f);
}

TEST(AnimationGenericRootMotion, LoopingAcrossTheEndFollowsTheUnbrokenPath)
{
    MotionClip looping(0, 1.0, 0.7, true);
    // The samples are at 0.9 and, after one wrap, at 0.2. Their plain difference would be a jump
    // back of 0.7, so the clip's start and stop have to join the two parts.
    const RootMotionRecord record = looping.Run(0.9f, 1.2f);
    EXPECT_NEAR(0.3f, record.m_DeltaTime, 1e-6f);
    ExpectNear3(float4(0.0f, 0.7f, 0.0f, 0.0f), record.m_AngularVelocity, kAngularTolerance);
    // The path goes on from the clip's end: end of cycle, then 0.2 of the next.
    const float4 world = looping.Position(1.0) + Rotate(looping.Rotation(1.0), looping.Position(0.2));
    const float4 step = Rotate(Conjugate(looping.Rotation(0.9)), world - looping.Position(0.9));
    ExpectNear3(step * (1.0f / 0.3f), record.m_Velocity, 1e-4f);

    // Without looping only the last tenth is spread over the same time.
    MotionClip once(0, 1.0, 0.7, false);
    const RootMotionRecord clamped = once.Run(0.9f, 1.2f);
    EXPECT_NEAR(0.3f, clamped.m_DeltaTime, 1e-6f);
    // Sampling stops at 1.0, so the turn is 0.1 * 0.7 = 0.07 rad while the step still lasts 0.3
    // seconds.
    ExpectNear3(float4(0.0f, 0.07f / 0.3f, 0.0f, 0.0f), clamped.m_AngularVelocity, kAngularTolerance);
}

TEST(AnimationGenericRootMotion, RootCurvesShapedByBakeFlags)
{
    MotionClip clip(7, 1.0, 0.7, false);
    RootMotionRecord record = clip.Run(0.1f, 0.3f);
    ExpectNear3(float4(0.0f, 0.7f, 0.0f, 0.0f), record.m_AngularVelocity, kAngularTolerance);
    ExpectNear3(clip.Position(0.3), record.m_MotionX.t, 1e-5f);

    // With both flags set the motion takes nothing from this clip's X travel or its turn about Y,
    // so both velocities drop to zero.
    clip.constant->m_LoopBlendPositionXZ = true;
    clip.constant->m_LoopBlendOrientation = true;
    record = clip.Run(0.1f, 0.3f);
    ExpectNear3(float4(0.0f), record.m_Velocity, 1e-6f);
    ExpectNear3(float4(0.0f), record.m_AngularVelocity, 1e-6f);

    clip.constant->m_LoopBlendPositionXZ = false;
    clip.constant->m_LoopBlendOrientation = false;
    // Given in degrees and multiplied on the right of the sampled rotation. At time 0 the clip has
    // not turned, so the start transform holds the offset alone.
    clip.constant->m_OrientationOffsetY = 90.0f;
    record = clip.Run(0.1f, 0.3f);
    ExpectSameRotation(Multiply(clip.Rotation(0.3), AxisAngle(0, 1, 0, M_PI / 2)), record.m_MotionX.q, 2e-3f);
    ExpectSameRotation(AxisAngle(0, 1, 0, M_PI / 2), record.m_MotionStartX.q, 2e-3f);
}

TEST(AnimationGenericRootMotion, ClipWithoutMotionOrRootCurvesLeavesTheTimeAlone)
{
    MotionClip clip(42, 1.0, 0.7, false);
    RootMotionRecord record;
    // Values that could not come from this clip show what the call touches: the time must stay 7,
    // while velocity and motion are reset. Run would hide this because it makes its own record.
    record.m_DeltaTime = 7.0f;
    record.m_Velocity = float4(1.0f);
    record.m_MotionX.t = float4(3.0f, 0.0f, 0.0f, 0.0f);
    ClipMotionParams params;
    params.previousTime = 0.1f;
    params.time = 0.3f;
    ComputeGenericRootMotion(clip.constant, params, record, clip.memory);
    EXPECT_EQ(7.0f, record.m_DeltaTime);
    ExpectNear3(float4(0.0f), record.m_Velocity, 0.0f);
    ExpectNear3(float4(0.0f), record.m_MotionX.t, 0.0f);
    EXPECT_FALSE(HasMotionCurves(clip.constant));
    xform identity;
    SampleMotionX(identity, clip.constant, 0.5f, clip.memory);
    ExpectSameRotation(QuatIdentity(), identity.q, 0.0f);
}

// One human step of `clip` from `from` to `to`: the previous samples first, then the pose and motion
// from the values sampled now (the three curves' exact values).
RootMotionRecord RunHuman(MotionClip& clip, float from, float to, HumanPose& pose, bool mirror = false)
{
    ClipMotionParams params;
    params.previousTime = from;
    params.time = to;
    params.mirror = mirror;
    RootMotionRecord record;
    // Has to come first: it puts the previous sample into the record, and the next call measures
    // the step against it.
    SamplePrevMotion(clip.constant, params, record, clip.memory);
    // Order follows the curve numbers stored in m_IndexArray: T.x, Q.y, Q.w.
    const float values[3] = {float(clip.Value(0, to)), float(clip.Value(1, to)), float(clip.Value(2, to))};
    ComputeHumanRootMotion(clip.constant, params, values, record, pose, clip.memory);
    return record;
}

TEST(HumanoidRootMotion, MotionCurvesGiveTheGenericStepAndTheBodySeenFromTheMotion)
{
    MotionClip clip(0, 1.0, 0.7, false);
    const RootMotionRecord generic = clip.Run(0.1f, 0.3f);
    HumanPose pose;
    const RootMotionRecord record = RunHuman(clip, 0.1f, 0.3f, pose);
    EXPECT_NEAR(0.2f, record.m_DeltaTime, 1e-6f);
    ExpectNear3(generic.m_Velocity, record.m_Velocity, 1e-5f);
    ExpectNear3(generic.m_AngularVelocity, record.m_AngularVelocity, 1e-5f);
    ExpectNear3(clip.Position(0.3), record.m_MotionX.t, 1e-5f);
    // The clip's body stands at the origin: seen from the motion, it is the motion undone.
    ExpectNear3(Rotate(Conjugate(clip.Rotation(0.3)), -clip.Position(0.3)), pose.m_RootX.t, 1e-4f);
    // With the motion at x = 0.3 and turned 0.21 rad, a body at the origin appears at about
    // (-0.293, 0, -0.063), turned by -0.21 rad.
    ExpectSameRotation(Conjugate(clip.Rotation(0.3)), pose.m_RootX.q, 1e-4f);
    // The goals ride on the body.
    ExpectNear3(pose.m_RootX.t, pose.m_GoalArray[kLeftHandGoal].m_X.t, 1e-6f);
}

TEST(HumanoidRootMotion, MirroringFlipsTheStepButNotTheMotion)
{
    MotionClip clip(0, 1.0, 0.7, false);
    HumanPose pose;
    const RootMotionRecord plain = RunHuman(clip, 0.1f, 0.3f, pose);
    const RootMotionRecord mirrored = RunHuman(clip, 0.1f, 0.3f, pose, true);
    EXPECT_NEAR(-plain.m_Velocity.x, mirrored.m_Velocity.x, 1e-6f);
    EXPECT_NEAR(plain.m_Velocity.z, mirrored.m_Velocity.z, 1e-6f);
    EXPECT_NEAR(-plain.m_AngularVelocity.y, mirrored.m_AngularVelocity.y, 1e-6f);
    // Mirroring negates X travel and the turn about Y in the velocities, but the recorded motion
    // transform stays as sampled.
    ExpectNear3(plain.m_MotionX.t, mirrored.m_MotionX.t, 0.0f);
    // The clip's own mirror flag and the state's cancel out.
    clip.constant->m_Mirror = true;
    const RootMotionRecord both = RunHuman(clip, 0.1f, 0.3f, pose, true);
    ExpectNear3(plain.m_Velocity, both.m_Velocity, 0.0f);
    ExpectNear3(plain.m_AngularVelocity, both.m_AngularVelocity, 0.0f);
}

TEST(HumanoidRootMotion, LoopBlendSpreadsThePoseDifferenceOverTheCycle)
{
    MotionClip clip(0, 1.0, 0.0, true);
    clip.constant->m_LoopBlend = true;
    clip.constant->m_DeltaPose.m_DoFArray[5] = 0.1f;
    const struct
    {
        float time, muscle;
    } cases[] = {{0.3f, 0.03f}, {0.6f, 0.06f}, {1.3f, 0.03f}};
    // The share is the difference times the position within the cycle: 0.1 * 0.3 = 0.03. Time 1.3
    // is 0.3 into the second cycle and gives 0.03 again, not 0.13.
    for (const auto& c : cases)
    {
        HumanPose pose;
        RunHuman(clip, c.time - 0.1f, c.time, pose);
        EXPECT_NEAR(c.muscle, pose.m_DoFArray[5], 1e-6f) << c.time;
    }
}

TEST(HumanoidRootMotion, WithoutMotionCurvesTheMotionComesFromTheBody)
{
    MotionClip clip(7, 1.0, 0.0, false); // the body's curves
    HumanPose pose;
    const RootMotionRecord record = RunHuman(clip, 0.1f, 0.3f, pose);
    EXPECT_EQ(1.0f, record.m_PivotXZWeight);
    // The motion takes over the body's full travel of 0.3, so the body seen from the motion stays
    // at the origin. Counting the travel in both places would move the character twice.
    ExpectNear3(clip.Position(0.3), record.m_MotionX.t, 1e-6f);
    ExpectNear3(float4(0.0f), pose.m_RootX.t, 1e-6f);
    ExpectNear3(float4(1.0f, 0.0f, 0.0f, 0.0f), record.m_Velocity, 1e-4f); // one unit a second
}
}
