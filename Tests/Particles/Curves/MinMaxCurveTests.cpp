/*
 * Checks particle curves and gradients, the polynomial forms that curves are converted to, and the
 * random generator. A test typically places keys in an AnimationCurve, converts them with a Build
 * call and compares the result with the source curve or with values worked out by hand. A
 * MinMaxCurve combines minCurve, maxCurve, scalar and minMaxState, so the expected results depend
 * on all four. The isOptimized flag tells which form is in use, and the tests set it themselves
 * from the result of BuildOptimized, once the keys are in place.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleRandom.h"

namespace min_max_curve_tests
{
AnimationCurve CurveOf(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    curve.Assign(keys.begin(), keys.end());
    return curve;
}

// Keys (t, v) with zero tangents.
AnimationCurve FlatKeys(std::initializer_list<std::pair<float, float>> keys)
{
    // With zero tangents the cubic between two keys never leaves the span of their values, so the
    // tests below can read a curve's lowest and highest value straight from its keys.
    AnimationCurve curve;
    for (const auto& k : keys)
        curve.AddKey(Keyframe(k.first, k.second));
    return curve;
}

TEST(ParticleRandomTest, SeedZeroAndTheFirstDrawsFollowTheXorshiftChain)
{
    ParticleRandom random(0);
    EXPECT_EQ(0u, random.x);
    EXPECT_EQ(1u, random.y);
    EXPECT_EQ(0x6C078966u, random.z);
    EXPECT_EQ(0x714ACB3Fu, random.w);
    // One draw by hand: t = x ^ (x << 11) = 0; w' = w ^ (w >> 19) ^ t ^ (t >> 8).
    const uint32_t expected = 0x714ACB3Fu ^ (0x714ACB3Fu >> 19);
    EXPECT_EQ(expected, random.Get());
    // A draw shifts the state down by one word: x takes the old y, which was 1.
    EXPECT_EQ(1u, random.x);
    const float f = ParticleRandom::ToFloat(0x7FFFFFu);
    EXPECT_NEAR(1.0f, f, 1e-6f);
    EXPECT_EQ(0xFFu, ParticleRandom::ToByte(0xFFFFFFFFu));
    // Bit 15 lands in the lowest bit of the byte, so the byte is taken from bit 15 upwards and not
    // from the low end of the draw.
    EXPECT_EQ(0x01u, ParticleRandom::ToByte(1u << 15));
}

TEST(MinMaxCurveTest, ANewCurveIsTheConstantOneInEveryPlainMode)
{
    MinMaxCurve curve;
    EXPECT_FALSE(curve.IsOptimized());
    EXPECT_FLOAT_EQ(1.0f, curve.Evaluate(0.3f, 0.7f));
    curve.minMaxState = kMinMaxCurve;
    EXPECT_FLOAT_EQ(1.0f, curve.Evaluate(0.3f, 0.7f));
    // BuildOptimized reports whether the conversion worked, and the caller stores that in
    // isOptimized. The same value must then come out of the optimized form.
    curve.isOptimized = curve.BuildOptimized();
    EXPECT_TRUE(curve.isOptimized);
    EXPECT_FLOAT_EQ(1.0f, curve.Evaluate(0.9f, 0.1f));
    const Vector2f range = curve.FindRange();
    EXPECT_FLOAT_EQ(1.0f, range.x);
    EXPECT_FLOAT_EQ(1.0f, range.y);
}

TEST(MinMaxCurveTest, ThreeKeysSplitAtTheMiddleKeyAndMatchTheCurve)
{
    Keyframe keys[3] = {Keyframe(0.0f, 0.0f), Keyframe(0.5f, 2.0f), Keyframe(1.0f, 1.0f)};
    keys[0].outSlope = 1.0f;
    keys[1].inSlope = keys[1].outSlope = -0.5f;
    keys[2].inSlope = 3.0f;
    AnimationCurve curve;
    curve.Assign(keys, keys + 3);
    CubicPairCurve form;
    ASSERT_TRUE(CubicPairCurve::Build(form, curve, 1.0f));
    EXPECT_FLOAT_EQ(0.5f, form.split);
    // The times cover both ends, the inside of each segment and the split itself, where the two
    // cubics have to meet at the middle key's value of 2.
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
    {
        float expected = 0.0f;
        curve.EvaluateWithoutCache(t, expected);
        EXPECT_NEAR(expected, form.Evaluate(t), 1e-5f) << t;
    }
}

TEST(MinMaxCurveTest, TheTwoSegmentFormNeedsKeysFromZeroToOneWithinATolerance)
{
    struct Case
    {
        float lastTime;
        bool convertible;
    } cases[] = {{1.0f, true}, {0.99995f, true}, {0.9999f, false}, {0.9998f, false}};
    // The end may fall short of 1 by 0.00005 but not by 0.0001, so the tolerance lies between
    // those two gaps.
    for (const Case& c : cases)
    {
        const AnimationCurve curve = FlatKeys({{0.0f, 1.0f}, {c.lastTime, 2.0f}});
        CubicPairCurve form;
        EXPECT_EQ(c.convertible, CubicPairCurve::Build(form, curve, 1.0f)) << c.lastTime;
    }
    // Four keys make three segments, one more than this form can hold.
    const AnimationCurve four = FlatKeys({{0.0f, 1.0f}, {0.3f, 2.0f}, {0.6f, 2.0f}, {1.0f, 2.0f}});
    CubicPairCurve form;
    // A marker value that Build would replace on success; finding it again shows that a refused
    // curve does not touch the split.
    form.split = 0.25f;
    EXPECT_FALSE(CubicPairCurve::Build(form, four, 1.0f));
    EXPECT_FLOAT_EQ(0.25f, form.split) << "left unchanged";
}

TEST(MinMaxCurveTest, TwoConstantsBlendTheFirstKeysByTheRandomValue)
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxTwoScalars;
    curve.scalar = 0.5f;
    MinMaxCurve::SetConstantCurve(curve.minCurve, curve.minForm, 2.0f);
    MinMaxCurve::SetConstantCurve(curve.maxCurve, curve.maxForm, 4.0f);
    // The constants are mixed first and then scaled: random 0 gives 2 * 0.5 = 1, and random 1
    // gives 4 * 0.5 = 2.
    EXPECT_FLOAT_EQ(1.0f, curve.Evaluate(0.5f, 0.0f));
    EXPECT_FLOAT_EQ(2.0f, curve.Evaluate(0.5f, 1.0f));
}

TEST(MinMaxCurveTest, RangesKeepTheirEndsAndModeZeroTakesTheCurve)
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxCurve;
    curve.maxCurve = FlatKeys({{0.0f, 0.5f}, {1.0f, 1.0f}});
    curve.scalar = -2.0f;
    Vector2f range = curve.FindRange();
    // The scalar multiplies the ends without reordering them: 0.5 * -2 = -1 stays in x and 1 * -2
    // = -2 stays in y. With a negative scalar x is therefore the larger one, and callers cannot
    // rely on x <= y.
    EXPECT_FLOAT_EQ(-1.0f, range.x);
    EXPECT_FLOAT_EQ(-2.0f, range.y);

    curve.minMaxState = kMinMaxScalar;
    curve.maxCurve = FlatKeys({{0.0f, 0.2f}, {1.0f, 1.0f}});
    curve.scalar = 5.0f;
    range = curve.FindRange();
    // Even in the scalar mode the range comes from maxCurve times the scalar: 0.2 * 5 = 1 and 1 *
    // 5 = 5.
    EXPECT_FLOAT_EQ(1.0f, range.x);
    EXPECT_FLOAT_EQ(5.0f, range.y);
}

// The kept range follows every way a curve can change; the const form
// agrees with it.
TEST(MinMaxCurveTest, AKeptRangeFollowsEveryChangeOfTheCurve)
{
    struct Case
    {
        const char* label;
        bool twoCurves; // kept first with the min curve in use
        std::function<void(MinMaxCurve&)> change;
        // The expected x and y of the range. They are not sorted, so low exceeds high in the case
        // with a negative scalar.
        float low, high;
    } cases[] = {
        {"keys assigned", false,
         [](MinMaxCurve& c) {
             const Keyframe k[2] = {Keyframe(0.0f, 3.0f), Keyframe(1.0f, 4.0f)};
             c.maxCurve.Assign(k, k + 2);
         },
         3.0f, 4.0f},
        {"key added", false,
         [](MinMaxCurve& c) {
             c.maxCurve.AddKey(Keyframe(0.5f, 6.0f));
         },
         1.0f, 6.0f},
        {"key moved", false,
         [](MinMaxCurve& c) {
             c.maxCurve.MoveKey(1, Keyframe(1.0f, 5.0f));
         },
         1.0f, 5.0f},
        {"key removed", false,
         [](MinMaxCurve& c) {
             // Removes index 1 and leaves the single key of value 1, which is then both ends of
             // the range.
             c.maxCurve.RemoveKeys(1, 2);
         },
         1.0f, 1.0f},
        {"key edited in place", false,
         [](MinMaxCurve& c) {
             // This edit goes through the reference that GetKey returns, and InvalidateCache comes
             // after the write to announce it. The high end stays 2, from the second key.
             c.maxCurve.GetKey(0).value = -3.0f;
             c.maxCurve.InvalidateCache();
         },
         -3.0f, 2.0f},
        {"curve copied over", false,
         [](MinMaxCurve& c) {
             c.maxCurve = FlatKeys({{0.0f, 7.0f}, {1.0f, 8.0f}});
         },
         7.0f, 8.0f},
        {"whole curve copied over", false,
         [](MinMaxCurve& c) {
             // No range was ever asked of this source curve, so the result has to come from its
             // keys and not from what the destination kept earlier.
             MinMaxCurve other;
             other.minMaxState = kMinMaxCurve;
             other.maxCurve = FlatKeys({{0.0f, 0.5f}, {1.0f, 0.25f}});
             c = other;
         },
         0.25f, 0.5f},
        {"scalar written", false,
         [](MinMaxCurve& c) {
             // A plain write to the field, with no setter involved, must be noticed too: keys 1
             // and 2 times -2 give -2 and -4.
             c.scalar = -2.0f;
         },
         -2.0f, -4.0f},
        {"scalar set", false,
         [](MinMaxCurve& c) {
             c.SetScalar(3.0f);
         },
         3.0f, 6.0f},
        {"min curve taken in", false,
         [](MinMaxCurve& c) {
             // No key changes here, just the mode. The min curve's -1..0 joins the max curve's
             // 1..2 and the range becomes -1..2.
             c.minMaxState = kMinMaxTwoCurves;
         },
         -1.0f, 2.0f},
        {"min curve changed", true,
         [](MinMaxCurve& c) {
             c.minCurve = FlatKeys({{0.0f, -5.0f}, {1.0f, 0.0f}});
         },
         -5.0f, 2.0f},
        {"min curve left out", true,
         [](MinMaxCurve& c) {
             c.minMaxState = kMinMaxCurve;
         },
         1.0f, 2.0f},
    };
    for (const Case& k : cases)
    {
        MinMaxCurve curve;
        curve.minMaxState = k.twoCurves ? kMinMaxTwoCurves : kMinMaxCurve;
        curve.maxCurve = FlatKeys({{0.0f, 1.0f}, {1.0f, 2.0f}});
        curve.minCurve = FlatKeys({{0.0f, -1.0f}, {1.0f, 0.0f}});
        // This first call has to come before the change, so that there is a kept range that could
        // go stale.
        const Vector2f before = curve.FindRangeKept();
        EXPECT_FLOAT_EQ(k.twoCurves ? -1.0f : 1.0f, before.x) << k.label;
        k.change(curve);
        const Vector2f kept = curve.FindRangeKept();
        EXPECT_FLOAT_EQ(k.low, kept.x) << k.label;
        EXPECT_FLOAT_EQ(k.high, kept.y) << k.label;
        // FindRange serves as the reference. The comparison is exact, since both calls should
        // arrive at the same floats.
        const Vector2f again = curve.FindRange();
        EXPECT_EQ(kept.x, again.x) << k.label;
        EXPECT_EQ(kept.y, again.y) << k.label;
    }
}

TEST(MinMaxCurveTest, ASteppedSegmentOnlyTakesItsFirstKey)
{
    Keyframe keys[2] = {Keyframe(0.0f, 3.0f), Keyframe(1.0f, 7.0f)};
    // An infinite out slope makes the segment hold its first value, 3, so the 7 of the second key
    // must not widen the range.
    keys[0].outSlope = std::numeric_limits<float>::infinity();
    AnimationCurve curve;
    curve.Assign(keys, keys + 2);
    // An inverted, empty range: the first value accumulated replaces both ends.
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    AccumulateCurveRange(lo, hi, curve);
    EXPECT_FLOAT_EQ(3.0f, lo);
    EXPECT_FLOAT_EQ(3.0f, hi);
}

TEST(MinMaxCurveTest, IntegralRangesDependOnTheFormInUse)
{
    MinMaxCurve curve;
    Vector2f range = curve.FindIntegralRange(); // spline forms: the last segment ends at 1.01
    EXPECT_FLOAT_EQ(0.0f, range.x);
    EXPECT_NEAR(1.01f, range.y, 1e-6f);
    // The optimized form ends at 1, so the integral of the constant 1 now peaks at 1 instead of
    // 1.01.
    curve.isOptimized = curve.BuildOptimized();
    range = curve.FindIntegralRange();
    EXPECT_FLOAT_EQ(0.0f, range.x);
    EXPECT_NEAR(1.0f, range.y, 1e-6f);

    MinMaxCurve pair;
    pair.minMaxState = kMinMaxTwoCurves;
    MinMaxCurve::SetConstantCurve(pair.maxCurve, pair.maxForm, 2.0f);
    MinMaxCurve::SetConstantCurve(pair.minCurve, pair.minForm, -1.0f);
    pair.isOptimized = pair.BuildOptimized();
    range = pair.FindIntegralRange();
    // The min curve's integral falls to -1 and the max curve's rises to 2. Both start from 0, so
    // the range spans the two end values.
    EXPECT_NEAR(-1.0f, range.x, 1e-6f);
    EXPECT_NEAR(2.0f, range.y, 1e-6f);

    curve.isOptimized = curve.BuildOptimized();
    range = curve.FindSecondIntegralRange();
    EXPECT_FLOAT_EQ(0.0f, range.x);
    // Integrating the constant 1 twice gives t * t / 2, which is 0.5 at t = 1.
    EXPECT_NEAR(0.5f, range.y, 1e-5f);
}

TEST(MinMaxCurveTest, TheSplineIntegralCoversUpTo1Point01)
{
    const AnimationCurve curve = FlatKeys({{0.0f, 1.0f}, {1.0f, 1.0f}});
    CubicSplineCurve form;
    CubicSplineCurve::Build(form, curve, 1.0f);
    // Integrate works on the form in place, so it has to follow Build and come before
    // EvaluateIntegral.
    CubicSplineCurve::Integrate(form);
    EXPECT_NEAR(0.5f, form.EvaluateIntegral(0.5f), 1e-6f);
    EXPECT_NEAR(1.005f, form.EvaluateIntegral(1.005f), 1e-5f);
    // Beyond the last segment the result no longer grows with time: 1.5 gives 1, not 1.5.
    EXPECT_FLOAT_EQ(1.0f, form.EvaluateIntegral(1.5f));
}

TEST(MinMaxCurveTest, SplineConvertibilityCountsLeadingAndTrailingSegments)
{
    struct Case
    {
        int keys;
        float first;
        float last;
        bool convertible;
    } cases[] = {{9, 0.0f, 1.0f, true}, {9, 0.0f, 0.9f, false}, {8, 0.1f, 1.0f, true}, {8, 0.0f, 0.99995f, true},
                 {9, 0.0f, 0.99995f, false}};
    // The limit is eight segments, counting one for a gap before the first key or after the last.
    // Nine keys over 0..1 make eight and pass; ending at 0.9 adds a ninth. Eight keys from 0.1
    // make 7 + 1 = 8 and pass. There is no tolerance at the end here: 0.99995 already costs a
    // segment.
    for (const Case& c : cases)
    {
        AnimationCurve curve;
        for (int i = 0; i < c.keys; ++i)
            curve.AddKey(Keyframe(c.first + (c.last - c.first) * i / (c.keys - 1), 1.0f));
        EXPECT_EQ(c.convertible, CubicSplineCurve::IsConvertible(curve)) << c.keys << " keys " << c.first << ".." << c.last;
    }
    MinMaxCurve twoCurves;
    twoCurves.minMaxState = kMinMaxCurve;
    // Twelve keys make eleven segments, too many for the spline form, but this matters only when
    // the mode uses minCurve.
    for (int i = 0; i < 12; ++i)
        twoCurves.minCurve.AddKey(Keyframe(i / 11.0f, 1.0f));
    EXPECT_TRUE(twoCurves.IsSplineConvertible()) << "mode 1 looks at maxCurve alone";
    twoCurves.minMaxState = kMinMaxTwoCurves;
    EXPECT_FALSE(twoCurves.IsSplineConvertible());
}

TEST(MinMaxCurveTest, CubicRootsOfDegenerateEquations)
{
    float roots[3];
    // Coefficients run from the cubic term down to the constant. Here 2 = 0 has no solution, so
    // the count is 0.
    EXPECT_EQ(0, SolveCubicRoots(0.0, 0.0, 0.0, 2.0, roots));
    ASSERT_EQ(1, SolveCubicRoots(0.0, 0.0, 4.0, 2.0, roots));
    EXPECT_FLOAT_EQ(-0.5f, roots[0]);
    ASSERT_EQ(2, SolveCubicRoots(0.0, 1.0, 0.0, -4.0, roots)); // t^2 = 4
    // The test does not depend on the order of the roots, hence max and min here and the sort
    // below.
    EXPECT_FLOAT_EQ(2.0f, std::max(roots[0], roots[1]));
    EXPECT_FLOAT_EQ(-2.0f, std::min(roots[0], roots[1]));
    const int count = SolveCubicRoots(1.0, -6.0, 11.0, -6.0, roots); // (t-1)(t-2)(t-3)
    ASSERT_EQ(3, count);
    std::sort(roots, roots + 3);
    EXPECT_NEAR(1.0f, roots[0], 1e-4f);
    EXPECT_NEAR(2.0f, roots[1], 1e-4f);
    EXPECT_NEAR(3.0f, roots[2], 1e-4f);
}

TEST(MinMaxGradientTest, TwoColoursMixByTheRandomByte)
{
    MinMaxGradient gradient;
    gradient.minMaxState = kMinMaxGradientTwoColors;
    gradient.minColor = ColorRGBA32(0, 0, 0, 0);
    gradient.maxColor = ColorRGBA32(255, 255, 255, 255);
    // The byte acts as a weight out of 256: 255 * 128 / 256 = 127.5, cut to 127.
    EXPECT_EQ(ColorRGBA32(127, 127, 127, 127), gradient.Evaluate(0, 128));
    // A falling channel floors towards the lower end.
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), MixColorRGBA32(ColorRGBA32(255, 255, 255, 255), ColorRGBA32(0, 0, 0, 0), 0));
    // The change is -127.5, floored to -128, and 255 - 128 = 127. Cutting towards zero would give
    // 128.
    EXPECT_EQ(ColorRGBA32(127, 127, 127, 127), MixColorRGBA32(ColorRGBA32(255, 255, 255, 255), ColorRGBA32(0, 0, 0, 0), 128));
}

TEST(MinMaxGradientTest, AGradientEvaluatesThroughItsMergedKeys)
{
    MinMaxGradient gradient;
    gradient.minMaxState = kMinMaxGradientGradient;
    GradientColorKey colors[2] = {{ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 0.0f}, {ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f}};
    GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    gradient.maxGradient.SetKeys(colors, 2, alphas, 2);
    // Times outside 0..1 are held to the ends: -1 yields the first key's colour and 2 the last
    // one's.
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), gradient.Evaluate(NormalizedTimeToGradientKey(-1.0f), 0));
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), gradient.Evaluate(NormalizedTimeToGradientKey(2.0f), 0));
    const ColorRGBA32 middle = gradient.Evaluate(NormalizedTimeToGradientKey(0.5f), 0);
    EXPECT_NEAR(127, middle.r, 1);
    EXPECT_EQ(255, middle.a);
}
}
