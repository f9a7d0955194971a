#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Core/Math/AnimationCurve.h"

namespace animation_curve_tests
{
namespace
{
const float kInf = std::numeric_limits<float>::infinity();

// Script-facing wrap modes.
const int kLoop = 2;
const int kPingPong = 4;
const int kClampForever = 8;

Keyframe MakeKey(float time, float value, float inSlope, float outSlope)
{
    Keyframe k(time, value);
    k.inSlope = inSlope;
    k.outSlope = outSlope;
    return k;
}

// Keys (0, 0) and (1, 10), flat tangents: the curve of the wrap-mode tables.
class LinearRampCurve : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, curve.AddKey(Keyframe(0.0f, 0.0f)));
        ASSERT_EQ(1, curve.AddKey(Keyframe(1.0f, 10.0f)));
    }
    void SetWrap(int scriptMode)
    {
        curve.SetPreInfinity(scriptMode);
        curve.SetPostInfinity(scriptMode);
    }
    float Uncached(float t) const
    {
        float v = std::numeric_limits<float>::quiet_NaN();
        curve.EvaluateWithoutCache(t, v);
        return v;
    }
    AnimationCurve curve;
};

struct WrapCase
{
    int scriptMode;
    float time;
    float expected;
};

TEST_F(LinearRampCurve, WrapModesGiveTheTabulatedValues)
{
    const WrapCase cases[] = {
        {kClampForever, -0.5f, 0.0f}, {kClampForever, 0.25f, 1.5625f}, {kClampForever, 0.5f, 5.0f},
        {kClampForever, 1.0f, 10.0f}, {kClampForever, 2.5f, 10.0f},
        {kLoop, 1.0f, 0.0f}, {kLoop, 1.25f, 1.5625f}, {kLoop, -0.5f, 5.0f},
        {kPingPong, 1.0f, 10.0f}, {kPingPong, 1.25f, 8.4375f}, {kPingPong, 1.5f, 5.0f},
        {kPingPong, -0.5f, 5.0f}, {kPingPong, 2.5f, 5.0f},
    };
    for (const WrapCase& c : cases)
    {
        SetWrap(c.scriptMode);
        // Fresh cache and warm cache (a second call at the same time) must agree.
        EXPECT_NEAR(c.expected, curve.Evaluate(c.time), 1e-5f) << "mode " << c.scriptMode << " t " << c.time;
        EXPECT_NEAR(c.expected, curve.Evaluate(c.time), 1e-5f) << "mode " << c.scriptMode << " t " << c.time << " (cached)";
    }
}

TEST_F(LinearRampCurve, RepeatAtTheLastKeyStartsTheNextLoopButUncachedDoesNot)
{
    SetWrap(kLoop);
    EXPECT_FLOAT_EQ(0.0f, curve.Evaluate(1.0f));
    // The direct form only wraps times beyond the range; the last key itself stays.
    EXPECT_FLOAT_EQ(10.0f, Uncached(1.0f));
    // Repeat stores the loop offset: later times of the same loop reuse the segment.
    curve.Evaluate(2.25f);
    EXPECT_FLOAT_EQ(2.0f, curve.GetCache().time);
    EXPECT_FLOAT_EQ(3.0f, curve.GetCache().timeEnd);
    EXPECT_FLOAT_EQ(5.0f, curve.Evaluate(2.5f));
}

TEST_F(LinearRampCurve, EvaluateClampIgnoresWrapModes)
{
    SetWrap(kLoop);
    EXPECT_FLOAT_EQ(0.0f, curve.EvaluateClamp(-1.0f));
    EXPECT_FLOAT_EQ(10.0f, curve.EvaluateClamp(1.0f));
    EXPECT_FLOAT_EQ(10.0f, curve.EvaluateClamp(2.0f));
    EXPECT_FLOAT_EQ(1.5625f, curve.EvaluateClamp(0.25f));
    // The two evaluations keep separate caches: a clamped read does not spoil the looped one.
    EXPECT_FLOAT_EQ(1.5625f, curve.Evaluate(1.25f));
    EXPECT_FLOAT_EQ(10.0f, curve.EvaluateClamp(3.0f));
    EXPECT_FLOAT_EQ(1.5625f, curve.Evaluate(1.25f));
}

TEST_F(LinearRampCurve, ClampCachesConstantSegmentsOutsideTheRange)
{
    SetWrap(kClampForever);
    EXPECT_FLOAT_EQ(10.0f, curve.Evaluate(2.0f));
    EXPECT_FLOAT_EQ(1.0f, curve.GetCache().time);
    EXPECT_EQ(kInf, curve.GetCache().timeEnd);
    EXPECT_FLOAT_EQ(0.0f, curve.Evaluate(-3.0f));
    EXPECT_FLOAT_EQ(-1003.0f, curve.GetCache().time);
    EXPECT_FLOAT_EQ(0.0f, curve.GetCache().timeEnd);
}

TEST_F(LinearRampCurve, ChangesInvalidateBothCaches)
{
    SetWrap(kClampForever);
    EXPECT_FLOAT_EQ(5.0f, curve.Evaluate(0.5f));
    EXPECT_FLOAT_EQ(5.0f, curve.EvaluateClamp(0.5f));

    Keyframe peak(0.5f, 100.0f);
    EXPECT_EQ(1, curve.AddKey(peak));
    EXPECT_FLOAT_EQ(100.0f, curve.Evaluate(0.5f));
    EXPECT_FLOAT_EQ(100.0f, curve.EvaluateClamp(0.5f));

    curve.ScaleTime(2.0f);
    EXPECT_FLOAT_EQ(100.0f, curve.Evaluate(1.0f));
    EXPECT_FLOAT_EQ(100.0f, curve.EvaluateClamp(1.0f));
    EXPECT_FLOAT_EQ(10.0f, curve.Evaluate(2.5f));

    curve.SetPostInfinity(kLoop);
    EXPECT_FLOAT_EQ(100.0f, curve.Evaluate(3.0f));

    EXPECT_EQ(2, curve.RemoveKeys(1, 2));
    EXPECT_FLOAT_EQ(5.0f, curve.Evaluate(1.0f));
    EXPECT_FLOAT_EQ(5.0f, curve.EvaluateClamp(1.0f));
}

TEST(AnimationCurve, InfiniteSlopeHoldsTheLeftValue)
{
    AnimationCurve curve;
    curve.AddKey(MakeKey(0.0f, 0.0f, 0.0f, kInf));
    curve.AddKey(Keyframe(1.0f, 10.0f));
    curve.AddKey(Keyframe(2.0f, 20.0f));
    const float times[] = {0.5f, 0.99f, 1.0f, 1.5f};
    const float expected[] = {0.0f, 0.0f, 10.0f, 15.0f};
    for (int i = 0; i < 4; i++)
    {
        float uncached = -1.0f;
        curve.EvaluateWithoutCache(times[i], uncached);
        EXPECT_FLOAT_EQ(expected[i], curve.Evaluate(times[i])) << times[i];
        EXPECT_FLOAT_EQ(expected[i], curve.EvaluateClamp(times[i])) << times[i];
        EXPECT_FLOAT_EQ(expected[i], uncached) << times[i];
    }
    // A step on the right key's in-slope works the same; -infinity is no step.
    AnimationCurve right;
    right.AddKey(Keyframe(0.0f, 0.0f));
    right.AddKey(MakeKey(1.0f, 10.0f, kInf, 0.0f));
    EXPECT_FLOAT_EQ(0.0f, right.Evaluate(0.75f));
    AnimationCurve negative;
    negative.AddKey(MakeKey(0.0f, 0.0f, 0.0f, -kInf));
    negative.AddKey(Keyframe(1.0f, 10.0f));
    EXPECT_FALSE(negative.Evaluate(0.5f) == 0.0f);
}

TEST(AnimationCurve, SlopesShapeTheSegment)
{
    AnimationCurve curve;
    curve.AddKey(MakeKey(0.0f, 0.0f, 1.0f, 1.0f));
    curve.AddKey(MakeKey(2.0f, 1.0f, -1.0f, -1.0f));
    const float times[] = {0.5f, 1.0f, 1.5f};
    const float expected[] = {0.53125f, 1.0f, 1.21875f};
    for (int i = 0; i < 3; i++)
    {
        float uncached = 0.0f;
        curve.EvaluateWithoutCache(times[i], uncached);
        EXPECT_FLOAT_EQ(expected[i], curve.Evaluate(times[i]));
        EXPECT_FLOAT_EQ(expected[i], curve.EvaluateClamp(times[i]));
        EXPECT_FLOAT_EQ(expected[i], uncached);
    }
}

TEST(AnimationCurve, EmptyAndSingleKeyCurves)
{
    AnimationCurve empty;
    EXPECT_EQ(0.0f, empty.Evaluate(0.3f));
    EXPECT_EQ(0.0f, empty.EvaluateClamp(0.3f));
    float v = 1.0f;
    empty.EvaluateWithoutCache(0.3f, v);
    EXPECT_EQ(0.0f, v);
    EXPECT_EQ(kInf, empty.GetRange().first);
    EXPECT_EQ(-kInf, empty.GetRange().second);
    EXPECT_EQ(-1, empty.FindIndex(0.0f));

    AnimationCurve single;
    single.AddKey(Keyframe(3.0f, 7.0f));
    single.SetPostInfinity(kPingPong);
    for (float t : {-100.0f, 0.0f, 3.0f, 3.5f, 1e6f})
    {
        EXPECT_EQ(7.0f, single.Evaluate(t));
        EXPECT_EQ(7.0f, single.EvaluateClamp(t));
        single.EvaluateWithoutCache(t, v);
        EXPECT_EQ(7.0f, v);
    }
}

// Sampling forwards, backwards and at random through a curve with uneven keys:
// both cached paths (which take the hinted neighbour search) must agree with the
// direct Hermite form.
TEST(AnimationCurve, CachedEvaluationMatchesUncached)
{
    AnimationCurve curve;
    const float times[] = {-1.0f, 0.0f, 0.3f, 0.35f, 1.2f, 2.0f, 2.1f, 4.0f};
    const float values[] = {3.0f, -2.0f, 5.0f, 4.5f, 0.0f, 8.0f, 7.0f, 1.0f};
    const float slopes[] = {0.0f, 2.0f, -3.0f, 1.0f, 0.5f, -1.0f, 4.0f, 0.0f};
    for (int i = 0; i < 8; i++)
        curve.AddKey(MakeKey(times[i], values[i], slopes[i], slopes[(i + 3) % 8]));

    std::vector<float> samples;
    for (int i = 0; i <= 400; i++)
        samples.push_back(-1.0f + i * 0.01237f);
    for (int i = 400; i >= 0; i--)
        samples.push_back(-1.0f + i * 0.01237f);
    unsigned state = 12345;
    for (int i = 0; i < 400; i++)
    {
        state = state * 1103515245u + 12345u;
        samples.push_back(-1.0f + 5.0f * ((state >> 8) & 0xFFFF) / 65535.0f);
    }

    const int modes[] = {kClampForever, kLoop, kPingPong};
    for (int mode : modes)
    {
        curve.SetPreInfinity(mode);
        curve.SetPostInfinity(mode);
        for (float t : samples)
        {
            float direct = 0.0f;
            curve.EvaluateWithoutCache(t, direct);
            EXPECT_NEAR(direct, curve.Evaluate(t), 2e-4f) << "mode " << mode << " t " << t;
            if (mode == kClampForever)
            {
                EXPECT_NEAR(direct, curve.EvaluateClamp(t), 2e-4f) << "t " << t;
            }
        }
        // Times outside the range: the looped cache carries its offset.
        for (float t = -7.93f; t < 12.0f; t += 0.173f)
        {
            float direct = 0.0f;
            curve.EvaluateWithoutCache(t, direct);
            EXPECT_NEAR(direct, curve.Evaluate(t), 2e-3f) << "mode " << mode << " t " << t;
        }
    }
}

TEST(AnimationCurve, SegmentSearchHintNeverChangesTheAnswer)
{
    AnimationCurve curve;
    for (int i = 0; i < 9; i++)
        curve.AddKey(Keyframe(i * 0.5f, (float)i));
    AnimationCurve::Cache cache;
    for (int hint = -1; hint < 9; hint++)
    {
        for (float t = -0.6f; t < 5.0f; t += 0.125f)
        {
            cache.index = -1;
            int lhsRef, rhsRef;
            curve.FindIndexForSampling(cache, t, lhsRef, rhsRef);
            cache.index = hint;
            int lhs, rhs;
            curve.FindIndexForSampling(cache, t, lhs, rhs);
            EXPECT_EQ(lhsRef, lhs) << "hint " << hint << " t " << t;
            EXPECT_EQ(rhsRef, rhs) << "hint " << hint << " t " << t;
        }
    }
    cache.index = -1;
    int lhs, rhs;
    curve.FindIndexForSampling(cache, 4.0f, lhs, rhs);
    EXPECT_EQ(8, lhs);
    EXPECT_EQ(8, rhs);
    curve.FindIndexForSampling(cache, 1.25f, lhs, rhs);
    EXPECT_EQ(2, lhs);
    EXPECT_EQ(3, rhs);
    // A stale hint beyond the keys is ignored instead of read.
    cache.index = 50;
    curve.FindIndexForSampling(cache, 1.25f, lhs, rhs);
    EXPECT_EQ(2, lhs);
}

TEST(AnimationCurve, FindIndexAndHintedFindIndex)
{
    AnimationCurve curve;
    for (int i = 0; i < 6; i++)
        curve.AddKey(Keyframe((float)i, 0.0f));
    struct Case { int hint; float t; int expected; };
    const Case withHint[] = {
        {0, 2.5f, 2}, {0, 4.5f, 4}, {5, 3.5f, 3}, {-1, 2.5f, 2}, {-1, -1.0f, 0}, {-1, 10.0f, 4},
        {2, 2.0f, 1}, {3, 0.5f, 0}, {4, 4.2f, 4},
    };
    for (const Case& c : withHint)
        EXPECT_EQ(c.expected, curve.FindIndexWithHint(c.hint, c.t)) << "hint " << c.hint << " t " << c.t;

    EXPECT_EQ(-1, curve.FindIndex(0.0f));
    EXPECT_EQ(-1, curve.FindIndex(5.0f));
    EXPECT_EQ(-1, curve.FindIndex(-2.0f));
    EXPECT_EQ(2, curve.FindIndex(2.5f));
    EXPECT_EQ(1, curve.FindIndex(2.0f));
}

TEST(AnimationCurve, AddKeyKeepsOrderAndRefusesDuplicateTimes)
{
    AnimationCurve curve;
    EXPECT_EQ(0, curve.AddKey(Keyframe(1.0f, 1.0f)));
    EXPECT_EQ(1, curve.AddKey(Keyframe(3.0f, 3.0f)));
    EXPECT_EQ(0, curve.AddKey(Keyframe(0.0f, 0.0f)));
    EXPECT_EQ(2, curve.AddKey(Keyframe(2.0f, 2.0f)));
    EXPECT_EQ(-1, curve.AddKey(Keyframe(2.0f, 99.0f)));
    ASSERT_EQ(4, curve.GetKeyCount());
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ((float)i, curve.GetKey(i).time);
        EXPECT_EQ((float)i, curve.GetKey(i).value);
        EXPECT_EQ(0.0f, curve.GetKey(i).inSlope);
        EXPECT_EQ(0.0f, curve.GetKey(i).outSlope);
    }
    EXPECT_EQ(0.0f, curve.GetRange().first);
    EXPECT_EQ(3.0f, curve.GetRange().second);
}

TEST(AnimationCurve, RemoveKeysClipsTheRange)
{
    AnimationCurve curve;
    for (int i = 0; i < 5; i++)
        curve.AddKey(Keyframe((float)i, (float)i));
    EXPECT_EQ(3, curve.RemoveKeys(1, 3));
    EXPECT_EQ(0.0f, curve.GetKey(0).time);
    EXPECT_EQ(3.0f, curve.GetKey(1).time);
    EXPECT_EQ(4.0f, curve.GetKey(2).time);
    EXPECT_EQ(3, curve.RemoveKeys(2, 1));
    EXPECT_EQ(1, curve.RemoveKeys(-4, 2));
    EXPECT_EQ(0, curve.RemoveKeys(0, 100));
}

TEST(AnimationCurve, ScaleTimeDividesSlopes)
{
    AnimationCurve curve;
    curve.AddKey(MakeKey(1.0f, 0.0f, 4.0f, 8.0f));
    curve.ScaleTime(2.0f);
    EXPECT_EQ(2.0f, curve.GetKey(0).time);
    EXPECT_EQ(2.0f, curve.GetKey(0).inSlope);
    EXPECT_EQ(4.0f, curve.GetKey(0).outSlope);
}

TEST(AnimationCurve, ScriptWrapModesMapToStoredModes)
{
    struct Case { int set; int stored; int readBack; };
    const Case cases[] = {{2, 1, 2}, {4, 0, 4}, {1, 2, 8}, {8, 2, 8}, {0, 2, 8}, {-3, 2, 8}};
    for (const Case& c : cases)
    {
        AnimationCurve curve;
        curve.SetPreInfinity(c.set);
        curve.SetPostInfinity(c.set);
        EXPECT_EQ(c.stored, curve.GetPreInfinityInternal()) << c.set;
        EXPECT_EQ(c.stored, curve.GetPostInfinityInternal()) << c.set;
        EXPECT_EQ(c.readBack, curve.GetPreInfinity()) << c.set;
        EXPECT_EQ(c.readBack, curve.GetPostInfinity()) << c.set;
    }
    // A stored value outside 0..2 reads back as clamp forever and wraps like repeat.
    AnimationCurve curve;
    curve.SetPostInfinityInternal(7);
    EXPECT_EQ(8, curve.GetPostInfinity());
    curve.AddKey(Keyframe(0.0f, 0.0f));
    curve.AddKey(Keyframe(1.0f, 10.0f));
    EXPECT_FLOAT_EQ(0.25f, curve.WrapTime(1.25f));
}

TEST(AnimationCurve, WrapTimeFollowsTheModes)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(1.0f, 0.0f));
    curve.AddKey(Keyframe(3.0f, 0.0f));
    EXPECT_FLOAT_EQ(1.0f, curve.WrapTime(-5.0f));
    EXPECT_FLOAT_EQ(3.0f, curve.WrapTime(9.0f));
    EXPECT_FLOAT_EQ(2.2f, curve.WrapTime(2.2f));
    curve.SetPreInfinity(kLoop);
    curve.SetPostInfinity(kPingPong);
    EXPECT_FLOAT_EQ(2.5f, curve.WrapTime(0.5f));
    EXPECT_FLOAT_EQ(2.5f, curve.WrapTime(3.5f));
    EXPECT_FLOAT_EQ(1.5f, curve.WrapTime(5.5f));
}

// All keys at one time: wrapping has no range to divide by; the result stays finite.
TEST(AnimationCurve, ZeroLengthRangeWrapsToFiniteValues)
{
    AnimationCurve curve;
    curve.Assign(nullptr, nullptr);
    Keyframe keys[] = {Keyframe(1.0f, 5.0f), Keyframe(1.0f, 7.0f)};
    curve.Assign(keys, keys + 2);
    for (int mode : {kLoop, kPingPong})
    {
        curve.SetPreInfinity(mode);
        curve.SetPostInfinity(mode);
        for (float t : {-2.0f, 1.0f, 1.5f, 40.0f})
        {
            float v = curve.Evaluate(t);
            EXPECT_TRUE(v == 5.0f || v == 7.0f) << "mode " << mode << " t " << t << " gives " << v;
        }
    }
}

TEST(AnimationCurveVec3, ClampEvaluationStepsPerComponent)
{
    AnimationCurveVec3 curve;
    Vector3Keyframe a(0.0f, Vector3f(0.0f, 0.0f, 0.0f));
    a.outSlope = Vector3f(kInf, 0.0f, 0.0f);
    Vector3Keyframe b(1.0f, Vector3f(10.0f, 10.0f, 10.0f));
    b.inSlope = Vector3f(0.0f, 0.0f, kInf);
    curve.AddKey(a);
    curve.AddKey(b);
    Vector3f v = curve.EvaluateClamp(0.5f);
    EXPECT_EQ(0.0f, v.x);
    EXPECT_FLOAT_EQ(5.0f, v.y);
    EXPECT_EQ(0.0f, v.z);
    EXPECT_EQ(Vector3f(10.0f, 10.0f, 10.0f), curve.EvaluateClamp(2.0f));
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), curve.EvaluateClamp(-2.0f));
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), AnimationCurveVec3().EvaluateClamp(1.0f));
}

TEST(AnimationCurveQuat, ClampEvaluationIsNotNormalisedAndStepsAsAWhole)
{
    AnimationCurveQuat curve;
    curve.AddKey(QuaternionKeyframe(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
    curve.AddKey(QuaternionKeyframe(1.0f, Quaternionf(0.0f, 0.0f, 1.0f, 0.0f)));
    Quaternionf mid = curve.EvaluateClamp(0.5f);
    EXPECT_FLOAT_EQ(0.5f, mid.z);
    EXPECT_FLOAT_EQ(0.5f, mid.w);

    AnimationCurveQuat stepped;
    QuaternionKeyframe a(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    a.outSlope = Quaternionf(0.0f, kInf, 0.0f, 0.0f);
    a.inSlope = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    stepped.AddKey(a);
    stepped.AddKey(QuaternionKeyframe(1.0f, Quaternionf(0.0f, 0.0f, 1.0f, 0.0f)));
    EXPECT_EQ(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), stepped.EvaluateClamp(0.5f));
}

TEST(SteppedHandlers, ApplyPerComponentOrToTheWholeRotation)
{
    Vector3Keyframe lv(0.0f, Vector3f(1.0f, 2.0f, 3.0f));
    lv.outSlope = Vector3f(kInf, 0.0f, 0.0f);
    Vector3Keyframe rv(1.0f, Vector3f(4.0f, 5.0f, 6.0f));
    rv.inSlope = Vector3f(0.0f, 0.0f, kInf);
    Vector3f value(9.0f, 9.0f, 9.0f);
    HandleSteppedKeyframes(lv, rv, value);
    EXPECT_EQ(Vector3f(1.0f, 9.0f, 3.0f), value);
    Vector3f tangent(0.5f, 0.5f, 0.5f);
    HandleSteppedTangent(lv, rv, tangent);
    EXPECT_EQ(Vector3f(kInf, 0.5f, kInf), tangent);

    QuaternionKeyframe lq(0.0f, Quaternionf(1.0f, 2.0f, 3.0f, 4.0f));
    lq.outSlope = Quaternionf(0.0f, 0.0f, kInf, 0.0f);
    QuaternionKeyframe rq(1.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    rq.inSlope = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    Quaternionf q(9.0f, 9.0f, 9.0f, 9.0f);
    HandleSteppedKeyframes(lq, rq, q);
    EXPECT_EQ(Quaternionf(1.0f, 2.0f, 3.0f, 4.0f), q);
    Quaternionf qt(0.5f, 0.5f, 0.5f, 0.5f);
    HandleSteppedTangent(lq, rq, qt);
    EXPECT_EQ(Quaternionf(0.5f, 0.5f, kInf, 0.5f), qt);

    Keyframe lf = MakeKey(0.0f, 2.0f, 0.0f, 0.0f);
    Keyframe rf = MakeKey(1.0f, 4.0f, 0.0f, 0.0f);
    float f = 3.0f;
    HandleSteppedKeyframes(lf, rf, f);
    EXPECT_EQ(3.0f, f); // not stepped: untouched
    rf.inSlope = kInf;
    HandleSteppedKeyframes(lf, rf, f);
    EXPECT_EQ(2.0f, f);
}
} // namespace
// Keys at 0, 1, 2 with the given values.
AnimationCurve ThreeKeys(float v0, float v1, float v2)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, v0));
    curve.AddKey(Keyframe(1.0f, v1));
    curve.AddKey(Keyframe(2.0f, v2));
    return curve;
}

TEST(AnimationCurveEditing, SmoothedSlopesMixTheNeighbouringSegmentsByTheBias)
{
    struct Case
    {
        int index;
        float bias;
        float slope;
    };
    const Case cases[] = {{1, 0.0f, 1.5f}, {1, 1.0f, 1.0f}, {1, -1.0f, 2.0f}, {0, 0.5f, 1.0f}, {2, -1.0f, 2.0f}};
    for (const Case& c : cases)
    {
        AnimationCurve curve = ThreeKeys(0.0f, 1.0f, 3.0f);
        curve.Evaluate(0.5f);
        curve.SmoothTangents(c.index, c.bias);
        EXPECT_FLOAT_EQ(c.slope, curve.GetKey(c.index).inSlope) << c.index << " " << c.bias;
        EXPECT_FLOAT_EQ(c.slope, curve.GetKey(c.index).outSlope) << c.index << " " << c.bias;
        EXPECT_EQ(kInf, curve.GetCache().time) << "the cache is emptied";
    }
    // A middle key whose neighbour nearly shares its time takes that side as flat.
    AnimationCurve close;
    close.AddKey(Keyframe(0.0f, 0.0f));
    close.AddKey(Keyframe(1.0f, 1.0f));
    close.AddKey(Keyframe(1.000001f, 5.0f));
    close.SmoothTangents(1, 0.0f);
    EXPECT_FLOAT_EQ(0.5f, close.GetKey(1).inSlope);
    AnimationCurve single;
    single.AddKey(MakeKey(0.0f, 1.0f, 7.0f, 7.0f));
    single.SmoothTangents(0, 0.0f);
    EXPECT_EQ(7.0f, single.GetKey(0).inSlope) << "one key is left alone";
}

TEST(AnimationCurveEditing, AMovedKeyNextToAnotherKeepsItsOldTime)
{
    struct Case
    {
        float newTime;
        int index;
        float storedTime;
    };
    const Case cases[] = {{1.000005f, 0, 0.0f}, {1.5f, 1, 1.5f},    {2.0f, 0, 0.0f},        {2.000005f, 0, 0.0f},
                          {1.999995f, 0, 0.0f}, {5.0f, 2, 5.0f}, {0.99999f, 0, 0.99999f}};
    for (const Case& c : cases)
    {
        AnimationCurve curve = ThreeKeys(0.0f, 1.0f, 2.0f);
        EXPECT_EQ(c.index, curve.MoveKey(0, MakeKey(c.newTime, 9.0f, 3.0f, 4.0f))) << c.newTime;
        ASSERT_EQ(3, curve.GetKeyCount());
        EXPECT_EQ(c.storedTime, curve.GetKey(c.index).time) << c.newTime;
        EXPECT_EQ(9.0f, curve.GetKey(c.index).value) << c.newTime;
        EXPECT_EQ(4.0f, curve.GetKey(c.index).outSlope) << "slopes as given";
    }
}
}
