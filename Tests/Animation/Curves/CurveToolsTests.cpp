/*
 * Checks the keyframe helpers and the clip operations built on them against hand-worked numbers.
 * The first tests cover key slopes, quaternion sign continuity, interpolation between two keys and
 * nearest-key search. Range cutting and component merging come next; both can need a key at a time
 * where the source has none, so they rest on the same Hermite interpolation. The last group drives
 * SetCurve on a clip, where class, path, property name and script decide which record is created,
 * changed or removed, and rejected calls are counted through captured console messages.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Curves/CurveTools.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Clips/ClipTestSupport.h"
#include "Tests/Common/CapturedConsole.h"

namespace curve_tools_tests
{
using namespace clip_test_support;

// Builds a float curve from (time, value) pairs, listed here in rising time. Slopes are left as
// the two-argument Keyframe sets them, which is flat, so two neighbouring keys join in the smooth
// step 3t² - 2t³. Many expected values below, such as 0.5 and slope 1.5 halfway from 0 to 1,
// depend on that.
AnimationCurve FloatCurveOf(const std::vector<std::pair<float, float>>& keys)
{
    AnimationCurve curve;
    for (const std::pair<float, float>& key : keys)
        curve.AddKey(Keyframe(key.first, key.second));
    return curve;
}

// (0,0), (1,1), (2,3): slopes into key 1 of 1 and out of it of 2.
TEST(CurveSlopes, BiasWeighsTheTwoSegmentsForEveryKeyKind)
{
    // The results fit in * (1 + bias) / 2 + out * (1 - bias) / 2. With slopes 1 and 2, bias 0
    // gives 1.5, bias 1 keeps the incoming 1 and bias -1 keeps the outgoing 2.
    const float biases[] = {0.0f, 1.0f, -1.0f};
    const float expected[] = {1.5f, 1.0f, 2.0f};
    for (int i = 0; i < 3; ++i)
    {
        AnimationCurve f = FloatCurveOf({{0, 0}, {1, 1}, {2, 3}});
        ComputeKeySlope(f, 1, biases[i]);
        EXPECT_FLOAT_EQ(expected[i], f.GetKey(1).inSlope);
        EXPECT_FLOAT_EQ(expected[i], f.GetKey(1).outSlope);

        // x repeats the float values and z mirrors them, so a component mixed up with another
        // shows as a wrong sign or a zero.
        AnimationCurveVec3 v;
        v.AddKey(Vector3Keyframe(0, Vector3f(0, 0, 0)));
        v.AddKey(Vector3Keyframe(1, Vector3f(1, 0, -1)));
        v.AddKey(Vector3Keyframe(2, Vector3f(3, 0, -3)));
        ComputeKeySlope(v, 1, biases[i]);
        EXPECT_FLOAT_EQ(expected[i], v.GetKey(1).outSlope.x);
        EXPECT_FLOAT_EQ(-expected[i], v.GetKey(1).inSlope.z);

        // These quaternions are deliberately not of unit length: w runs 0, 1, 3 like the float
        // keys, so the expected slopes hold only if components are differenced as they are,
        // without normalising.
        AnimationCurveQuat q;
        q.AddKey(QuaternionKeyframe(0, Quaternionf(0, 0, 0, 0)));
        q.AddKey(QuaternionKeyframe(1, Quaternionf(0, 0, 0, 1)));
        q.AddKey(QuaternionKeyframe(2, Quaternionf(0, 0, 0, 3)));
        ComputeKeySlope(q, 1, biases[i]);
        EXPECT_FLOAT_EQ(expected[i], q.GetKey(1).outSlope.w);
    }
}

TEST(CurveSlopes, OpenEndsTakeTheirOneSegment)
{
    AnimationCurveVec3 v;
    v.AddKey(Vector3Keyframe(0, Vector3f(0, 0, 0)));
    v.AddKey(Vector3Keyframe(2, Vector3f(4, 0, 0)));
    // An end key has one neighbour, so no average is taken and the bias has nothing to weigh: (4 -
    // 0) / (2 - 0) = 2 at both ends. Averaging with a flat missing side would give 1.
    ComputeKeySlope(v, 0, 0.0f);
    ComputeKeySlope(v, 1, 0.0f);
    EXPECT_FLOAT_EQ(2.0f, v.GetKey(0).inSlope.x);
    EXPECT_FLOAT_EQ(2.0f, v.GetKey(1).outSlope.x);
}

TEST(CurveSlopes, LoopSlopesWrapToTheRepeatedKey)
{
    // Two keys: key 0's previous key is itself, so its incoming slope is flat.
    AnimationCurve two = FloatCurveOf({{0, 0}, {1, 2}});
    // The outgoing slope is 2 and the incoming one 0, so bias 0 yields (0 + 2) / 2 = 1.
    ComputeLoopKeySlope(two, 0, 0.0f);
    EXPECT_FLOAT_EQ(1.0f, two.GetKey(0).outSlope);

    // Key 0 takes key 2 (the last but one) as its previous key, by the keys' own times.
    AnimationCurveVec3 v;
    v.AddKey(Vector3Keyframe(0, Vector3f(0, 0, 0)));
    v.AddKey(Vector3Keyframe(1, Vector3f(2, 0, 0)));
    v.AddKey(Vector3Keyframe(2, Vector3f(1, 0, 0)));
    v.AddKey(Vector3Keyframe(3, Vector3f(0, 0, 0)));
    // The first and last keys hold the same value, as a closed loop needs. That is why the last
    // key itself is passed over as a neighbour: it would add a segment with no change in it.
    ComputeLoopKeySlope(v, 0, 0.0f);
    // m_in = (0 - 1) / (0 - 2) = 0.5, m_out = 2.
    EXPECT_FLOAT_EQ(1.25f, v.GetKey(0).inSlope.x);
    ComputeLoopKeySlope(v, 3, 0.0f);
    // previous key 2: m_in = -1; next key 1: m_out = (2 - 0) / (1 - 3) = -1.
    EXPECT_FLOAT_EQ(-1.0f, v.GetKey(3).outSlope.x);
}

TEST(QuaternionContinuity, AlternatingSignsFollowTheLastKey)
{
    const Quaternionf q(0.0f, 0.6f, 0.0f, 0.8f);
    const Quaternionf minus(0.0f, -0.6f, 0.0f, -0.8f);
    AnimationCurveQuat curve;
    for (int i = 0; i < 5; ++i)
        curve.AddKey(QuaternionKeyframe(static_cast<float>(i), i % 2 == 0 ? minus : q));
    // q and minus are the same rotation with opposite signs. The last key, at index 4, holds
    // minus, so the keys at 1 and 3 are the ones that flip and y reads -0.6 throughout.
    EnsureQuaternionContinuity(curve);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ(-0.6f, curve.GetKey(i).value.y) << i;
        // Slopes have to be computed after the signs are settled. Equal values then give slope 0,
        // while slopes taken from the alternating keys would swing between 0.8 and -0.8 in w.
        EXPECT_FLOAT_EQ(0.0f, curve.GetKey(i).outSlope.w) << i;
    }
}

TEST(QuaternionContinuity, LastKeyJoinsTheHemisphereOfTheOneBefore)
{
    AnimationCurveQuat curve;
    curve.AddKey(QuaternionKeyframe(0, Quaternionf(0, 0, 0, 1)));
    curve.AddKey(QuaternionKeyframe(1, Quaternionf(0, 0, 0.6f, 0.8f)));
    curve.AddKey(QuaternionKeyframe(2, Quaternionf(0, 0, 0, -1)));
    // The dot product of keys 1 and 2 is 0.8 * -1 = -0.8. Being negative, it makes key 2 change
    // sign, from w = -1 to w = 1.
    AlignLastQuaternionKey(curve);
    EXPECT_FLOAT_EQ(1.0f, curve.GetKey(2).value.w);
    // Looping slope: in from key 1 (0.8 -> 1 over 1 s), out to key 1 by the keys' own times.
    EXPECT_FLOAT_EQ(0.2f, curve.GetKey(2).inSlope.w);
}

TEST(InterpolateKey, HermiteValueAndSlopeInsideSteppedAndOutside)
{
    const Keyframe left(0, 0), right(1, 1);
    // With flat slopes at both keys the value is 3t² - 2t³ and the slope 6t - 6t². At t = 0.5
    // these give 0.5 and 1.5.
    const Keyframe mid = InterpolateKey(left, right, 0.5f);
    EXPECT_FLOAT_EQ(0.5f, mid.value);
    EXPECT_FLOAT_EQ(1.5f, mid.inSlope);
    // Past the right key the value is held and the slope is flat; the cubic is not extended, which
    // at t = 2 would give 12 - 16 = -4.
    const Keyframe after = InterpolateKey(left, right, 2.0f);
    EXPECT_FLOAT_EQ(1.0f, after.value);
    EXPECT_FLOAT_EQ(0.0f, after.outSlope);

    Keyframe stepped(0, 5);
    // An infinite slope marks a stepped segment: the left value holds until the next key, and the
    // key made in between stays stepped, so cutting such a segment does not smooth it.
    stepped.outSlope = std::numeric_limits<float>::infinity();
    const Keyframe held = InterpolateKey(stepped, Keyframe(1, 9), 0.5f);
    EXPECT_FLOAT_EQ(5.0f, held.value);
    EXPECT_TRUE(std::isinf(held.inSlope));

    // One stepped component holds the whole quaternion.
    QuaternionKeyframe qa(0, Quaternionf(0, 0, 0, 1)), qb(1, Quaternionf(0, 1, 0, 0));
    qa.outSlope.x = std::numeric_limits<float>::infinity();
    const QuaternionKeyframe q = InterpolateKey(qa, qb, 0.5f);
    EXPECT_FLOAT_EQ(1.0f, q.value.w);
    EXPECT_FLOAT_EQ(0.0f, q.value.y);
    // Slopes are still worked out per component. y goes from 0 to 1 with finite flat slopes and so
    // reports 1.5, although its value is held at 0.
    EXPECT_FLOAT_EQ(1.5f, q.outSlope.y);
}

TEST(FindNearestKey, TiesGoToTheEarlierKey)
{
    const AnimationCurve curve = FloatCurveOf({{0, 0}, {1, 0}, {2, 0}});
    // 0.5 lies equally far from keys 0 and 1 and resolves to the lower index. Times outside the
    // curve resolve to the end keys.
    EXPECT_EQ(0, FindNearestKey(curve, 0.5f));
    EXPECT_EQ(1, FindNearestKey(curve, 0.6f));
    EXPECT_EQ(2, FindNearestKey(curve, 7.0f));
    EXPECT_EQ(0, FindNearestKey(curve, -3.0f));
    // An empty curve has no index to give, so callers must be ready for -1.
    EXPECT_EQ(-1, FindNearestKey(AnimationCurve(), 1.0f));
}

TEST(ExtractCurveRange, CutsAndShiftsTheRange)
{
    AnimationCurve source = FloatCurveOf({{0, 0}, {1, 1}, {2, 0}});
    AnimationCurve out;
    // Neither 0.5 nor 1.5 has a key, so one is interpolated at each end, and the key at 1 is kept
    // between them. Times are then moved back by 0.5, giving 0, 0.5 and 1.
    ASSERT_TRUE(ExtractCurveRange(source, out, 0.5f, 1.5f));
    ASSERT_EQ(3, out.GetKeyCount());
    EXPECT_FLOAT_EQ(0.0f, out.GetKey(0).time);
    EXPECT_FLOAT_EQ(0.5f, out.GetKey(0).value);
    // The cut keys carry the slope of the source at the cut, 1.5 rising and -1.5 falling, so the
    // piece keeps the shape it had there. Flat ends would bend it.
    EXPECT_FLOAT_EQ(1.5f, out.GetKey(0).outSlope);
    EXPECT_FLOAT_EQ(0.5f, out.GetKey(1).time);
    EXPECT_FLOAT_EQ(1.0f, out.GetKey(1).value);
    EXPECT_FLOAT_EQ(1.0f, out.GetKey(2).time);
    EXPECT_FLOAT_EQ(0.5f, out.GetKey(2).value);
    EXPECT_FLOAT_EQ(-1.5f, out.GetKey(2).inSlope);
}

TEST(ExtractCurveRange, SnapsClampsAndRefusesShortRanges)
{
    AnimationCurve source = FloatCurveOf({{0, 0}, {1, 1}, {2, 0}});
    AnimationCurve snapped;
    // Both ends lie very close to existing keys, at 1 and 2, so those keys serve as the ends and
    // no near-duplicates are made. The key at 2 is taken although it lies 0.0001 past the end of
    // the range.
    ASSERT_TRUE(ExtractCurveRange(source, snapped, 0.9995f, 1.9999f));
    ASSERT_EQ(2, snapped.GetKeyCount());
    // Snapped keys keep their own times before the shift: 1 - 0.9995 = 0.0005 and 2 - 0.9995 =
    // 1.0005. The piece therefore does not start exactly at 0.
    EXPECT_NEAR(0.0005f, snapped.GetKey(0).time, 1e-6f);
    EXPECT_NEAR(1.0005f, snapped.GetKey(1).time, 1e-6f);
    EXPECT_FLOAT_EQ(1.0f, snapped.GetKey(0).value);

    AnimationCurve untouched = FloatCurveOf({{3, 3}});
    // The range begins after the last key at 2, so nothing can be cut. On refusal the output keeps
    // the key it had, so the return value has to be checked before using it.
    EXPECT_FALSE(ExtractCurveRange(source, untouched, 5.0f, 6.0f));
    EXPECT_EQ(1, untouched.GetKeyCount());
    // Assigning to a temporary yields an lvalue, which lets an unnamed empty curve be passed as
    // the source. An empty source is refused as well.
    EXPECT_FALSE(ExtractCurveRange(AnimationCurve() = AnimationCurve(), untouched, 0.0f, 1.0f));

    AnimationCurve early;
    // No key is made before the first one at 0, but the shift still uses the requested start: 0 -
    // (-0.5) = 0.5. The curve thus keeps its place within the range.
    ASSERT_TRUE(ExtractCurveRange(source, early, -0.5f, 1.0f));
    EXPECT_FLOAT_EQ(0.5f, early.GetKey(0).time);
    EXPECT_FLOAT_EQ(0.0f, early.GetKey(0).value);
}

TEST(ClipRangeCopy, SwappedEndsLoopKeyAndLeftOutCurves)
{
    AnimationTest::EnsureAnimationClassesReady();
    ClipPtr source(MakeClip("walk"));
    ClipPtr copy(MakeClip("walk part"));
    source->SetSampleRate(30.0f);
    FloatCurve wide;
    wide.path = "a";
    wide.attribute = "m_Value";
    wide.classID = 114;
    wide.curve = FloatCurveOf({{0, 2}, {1, 4}, {2, 0}});
    source->GetFloatCurves().push_back(wide);
    // Both keys lie beyond the copied range of 0 to 1, so this curve must be absent from the copy
    // instead of appearing there empty.
    FloatCurve late;
    late.path = "b";
    late.curve = FloatCurveOf({{5, 0}, {6, 1}});
    source->GetFloatCurves().push_back(late);
    Vector3Curve position;
    position.path = "a";
    position.curve.AddKey(Vector3Keyframe(0, Vector3f(1, 2, 3)));
    position.curve.AddKey(Vector3Keyframe(1, Vector3f(2, 2, 3)));
    source->GetPositionCurves().push_back(position);

    // The ends are given in reverse and must be put in order first. The final argument asks for a
    // closing loop key on each copied curve.
    CopyAnimationClipRange(*source, *copy, 1.0f, 0.0f, true);
    ASSERT_EQ(1u, copy->GetFloatCurves().size());
    const FloatCurve& cut = copy->GetFloatCurves()[0];
    EXPECT_STREQ("m_Value", cut.attribute.c_str());
    EXPECT_EQ(114, cut.classID);
    EXPECT_EQ(kInternalWrapModeClamp, cut.curve.GetPreInfinityInternal());
    ASSERT_EQ(3, cut.curve.GetKeyCount());
    // The loop key comes one frame after the range, at 1 + 1/30 with the source's 30 samples per
    // second, and repeats the first key's value of 2. The source's own key at 2 is not copied.
    EXPECT_FLOAT_EQ(1.0f + 1.0f / 30.0f, cut.curve.GetKey(2).time);
    EXPECT_FLOAT_EQ(2.0f, cut.curve.GetKey(2).value);
    ASSERT_EQ(1u, copy->GetPositionCurves().size());
    EXPECT_EQ(3, copy->GetPositionCurves()[0].curve.GetKeyCount());
    EXPECT_FLOAT_EQ(1.0f, copy->GetPositionCurves()[0].curve.GetKey(2).value.x);
}

TEST(CurveComponentMerge, ComponentsOfOneTimeShareAKey)
{
    AnimationCurveVec3 target;
    SetCurveComponent(FloatCurveOf({{0, 1}, {1, 2}}), 0, target);
    // The keys at 0 and 1 already exist, so the second merge fills in y and leaves x as it was. z
    // was never set and stays 0.
    SetCurveComponent(FloatCurveOf({{0, 5}, {1, 6}}), 1, target);
    ASSERT_EQ(2, target.GetKeyCount());
    EXPECT_EQ(Vector3f(1, 5, 0), target.GetKey(0).value);
    EXPECT_EQ(Vector3f(2, 6, 0), target.GetKey(1).value);
}

TEST(CurveComponentMerge, NewKeyTimesInterpolateTheOtherComponents)
{
    AnimationCurveVec3 target;
    target.AddKey(Vector3Keyframe(0, Vector3f(0, 0, 0)));
    target.AddKey(Vector3Keyframe(1, Vector3f(1, 0, 2)));
    target.SetPreInfinityInternal(kInternalWrapModeRepeat);
    // The target has keys at 0 and 1, so 0.25 and 0.5 add two more, four in total.
    AnimationCurve y = FloatCurveOf({{0.25f, 7}, {0.5f, 9}});
    y.GetKey(0).outSlope = 3.0f;
    y.SetPreInfinityInternal(kInternalWrapModePingPong);
    SetCurveComponent(y, 1, target);
    ASSERT_EQ(4, target.GetKeyCount());
    EXPECT_FLOAT_EQ(0.25f, target.GetKey(1).time);
    // x has no key of its own at 0.25 and takes the interpolated value, 3 * 0.0625 - 2 * 0.015625
    // = 0.15625, so adding a key for y does not pull x off its path.
    EXPECT_FLOAT_EQ(InterpolateKey(Keyframe(0, 0), Keyframe(1, 1), 0.25f).value, target.GetKey(1).value.x);
    EXPECT_FLOAT_EQ(7.0f, target.GetKey(1).value.y);
    EXPECT_FLOAT_EQ(3.0f, target.GetKey(1).outSlope.y);
    // Target keys outside the time span of y take its nearest end value with a flat slope: 7 at
    // time 0 and 9 at time 1.
    EXPECT_FLOAT_EQ(7.0f, target.GetKey(0).value.y);
    EXPECT_FLOAT_EQ(0.0f, target.GetKey(0).outSlope.y);
    EXPECT_FLOAT_EQ(9.0f, target.GetKey(3).value.y);
    // Only component 0 takes the wrap modes.
    EXPECT_EQ(kInternalWrapModeRepeat, target.GetPreInfinityInternal());

    // Merging an empty curve adds no keys and zeroes the component. z ran from 0 to 2 before, so
    // this is a real change and not a skipped call.
    SetCurveComponent(AnimationCurve(), 2, target);
    for (int i = 0; i < target.GetKeyCount(); ++i)
        EXPECT_EQ(0.0f, target.GetKey(i).value.z);
}

TEST(CurveComponentMerge, RotationGetsTheUnionOfKeyTimes)
{
    AnimationCurveQuat rotation;
    SetCurveComponent(FloatCurveOf({{0, 0}, {1, 0}}), 0, rotation);
    SetCurveComponent(FloatCurveOf({{0.5f, 0}}), 1, rotation);
    SetCurveComponent(FloatCurveOf({{0, 1}, {2, 1}}), 3, rotation);
    // The times 0 and 1, then 0.5, then 0 and 2 unite to 0, 0.5, 1 and 2. At 0.5 the w curve has
    // no key, but interpolating between its two ones gives 1.
    ASSERT_EQ(4, rotation.GetKeyCount());
    EXPECT_FLOAT_EQ(2.0f, rotation.GetKey(3).time);
    EXPECT_FLOAT_EQ(1.0f, rotation.GetKey(1).value.w);
    // A float key within 2e-6 of a target key adds none.
    SetCurveComponent(FloatCurveOf({{0.5000015f, 4}, {3, 4}}), 2, rotation);
    EXPECT_EQ(5, rotation.GetKeyCount());
    EXPECT_FLOAT_EQ(4.0f, rotation.GetKey(1).value.z);
}

// Gives each test a fresh clip marked legacy, since SetCurve refuses other clips.
struct SetCurveTest : ::testing::Test
{
    ClipPtr clip;
    void SetUp() override
    {
        AnimationTest::EnsureAnimationClassesReady();
        clip.reset(MakeClip("edited"));
        clip->SetLegacy(true);
    }
    AnimationCurve Ramp() { return FloatCurveOf({{0, 0}, {1, 1}}); }
};

TEST_F(SetCurveTest, NonLegacyClipsRefuseEveryChange)
{
    clip->SetLegacy(false);
    CapturedConsole console;
    const AnimationCurve ramp = Ramp();
    clip->SetCurve("", ClassID_Transform, 0, "m_LocalPosition.x", &ramp);
    // A null curve asks for removal. It is refused like the assignment before it, hence two
    // messages.
    clip->SetCurve("", ClassID_Transform, 0, "m_LocalPosition", nullptr);
    EXPECT_EQ(2, console.Count("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips"));
    EXPECT_TRUE(clip->GetPositionCurves().empty());
}

TEST_F(SetCurveTest, PropertiesChooseTheirRecords)
{
    CapturedConsole console;
    const AnimationCurve ramp = Ramp();
    // The same position property goes to a generic float record when the class is RectTransform,
    // while rotation keeps its typed record for both classes.
    clip->SetCurve("arm", ClassID_RectTransform, 0, "m_LocalPosition.x", &ramp);
    clip->SetCurve("arm", ClassID_RectTransform, 0, "m_LocalRotation.x", &ramp);
    // Both spellings, m_LocalRotation and localRotation, reach the same record. The class is not
    // part of its identity: x set through RectTransform and w through Transform end up in one
    // curve for "arm".
    clip->SetCurve("arm", ClassID_Transform, 0, "localRotation.w", &ramp);
    clip->SetCurve("leg", ClassID_Transform, 0, "localScale.z", &ramp);
    // -1 names no component class, so the call logs an error and adds no float record.
    clip->SetCurve("leg", -1, 0, "m_Value", &ramp);
    ASSERT_EQ(1u, clip->GetFloatCurves().size());
    EXPECT_EQ(ClassID_RectTransform, clip->GetFloatCurves()[0].classID);
    ASSERT_EQ(1u, clip->GetRotationCurves().size());
    EXPECT_FLOAT_EQ(1.0f, clip->GetRotationCurves()[0].curve.GetKey(1).value.x);
    EXPECT_FLOAT_EQ(1.0f, clip->GetRotationCurves()[0].curve.GetKey(1).value.w);
    ASSERT_EQ(1u, clip->GetScaleCurves().size());
    EXPECT_FLOAT_EQ(1.0f, clip->GetScaleCurves()[0].curve.GetKey(1).value.z);
    EXPECT_EQ(1, console.Count("Can't assign curve because the type does not inherit from Component."));
}

TEST_F(SetCurveTest, InvalidComponentLeavesAnEmptyRecordAndStillNotifies)
{
    CapturedConsole console;
    clip->GetRange();
    const AnimationCurve ramp = Ramp();
    clip->SetCurve("head", ClassID_Transform, 0, "localRotation.q", &ramp);
    EXPECT_EQ(1, console.Count("Can't assign curve because localRotation.q is not a valid Transform property."));
    // The record for the path is created before the component letter is checked, so a bad letter
    // leaves a rotation curve without keys. Code that walks these records has to accept empty
    // curves.
    ASSERT_EQ(1u, clip->GetRotationCurves().size());
    EXPECT_EQ(0, clip->GetRotationCurves()[0].curve.GetKeyCount());
}

TEST_F(SetCurveTest, RemovalTakesWholeRecords)
{
    CapturedConsole console;
    const AnimationCurve ramp = Ramp();
    clip->SetCurve("a", ClassID_Transform, 0, "m_LocalScale.y", &ramp);
    clip->SetCurve("b", ClassID_Transform, 0, "m_LocalScale.y", &ramp);
    // y shares its keys with x and z in one record, so removing a single component is refused with
    // a message and both records stay.
    clip->SetCurve("a", ClassID_Transform, 0, "m_LocalScale.y", nullptr);
    EXPECT_EQ(1, console.Count("Can't remove individual scale animation curve m_LocalScale.y you must remove the "
                               "entire animation curve with m_LocalScale."));
    EXPECT_EQ(2u, clip->GetScaleCurves().size());
    // Removing from a path that has no record changes nothing.
    clip->SetCurve("missing", ClassID_Transform, 0, "m_LocalScale", nullptr);
    EXPECT_EQ(2u, clip->GetScaleCurves().size());
    // The bare property name removes the whole record, for the given path alone. The short
    // spelling also finds a record that was set through m_LocalScale.
    clip->SetCurve("a", ClassID_Transform, 0, "localScale", nullptr);
    ASSERT_EQ(1u, clip->GetScaleCurves().size());
    EXPECT_STREQ("b", clip->GetScaleCurves()[0].path.c_str());
}

TEST_F(SetCurveTest, FloatCurvesAreKeyedByClassPathNameAndScript)
{
    const AnimationCurve first = Ramp();
    const AnimationCurve second = FloatCurveOf({{0, 5}});
    clip->SetCurve("", 114, 10, "speed", &first);
    // Class, path, name and script all match, so this replaces the two-key curve with the one-key
    // curve; the keys are not merged.
    clip->SetCurve("", 114, 10, "speed", &second);
    ASSERT_EQ(1u, clip->GetFloatCurves().size());
    EXPECT_EQ(1, clip->GetFloatCurves()[0].curve.GetKeyCount());
    // A different script ID alone is enough to make a second record, and the removal below must
    // pick out the one with script 10.
    clip->SetCurve("", 114, 11, "speed", &first);
    EXPECT_EQ(2u, clip->GetFloatCurves().size());
    clip->SetCurve("", 114, 10, "speed", nullptr);
    ASSERT_EQ(1u, clip->GetFloatCurves().size());
    EXPECT_EQ(11, clip->GetFloatCurves()[0].script.GetInstanceID());
}

TEST_F(SetCurveTest, ClearCurvesKeepsTheEvents)
{
    const AnimationCurve ramp = FloatCurveOf({{0, 0}, {4, 1}});
    clip->SetCurve("", 114, 0, "speed", &ramp);
    AnimationEvent event;
    event.time = 2.0f;
    clip->AddEvent(event);
    EXPECT_FLOAT_EQ(4.0f, clip->GetRange().second);
    clip->ClearCurves();
    EXPECT_TRUE(clip->GetFloatCurves().empty());
    EXPECT_EQ(1u, clip->GetEvents().size());
    // Asking for the range both before and after clearing shows that the earlier end of 4 does not
    // linger: with the curve gone, the event at 2 sets the end.
    EXPECT_FLOAT_EQ(2.0f, clip->GetRange().second);
}
}
