#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Curves/AnimationCurveRecords.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace curve_record_tests
{
// The five curve vectors as a clip holds them.
struct TestClipCurves
{
    std::vector<QuaternionCurve> m_RotationCurves;
    std::vector<CompressedAnimationCurve> m_CompressedRotationCurves;
    std::vector<Vector3Curve> m_PositionCurves;
    std::vector<FloatCurve> m_FloatCurves;
    std::vector<PPtrCurve> m_PPtrCurves;

    static const char* GetTypeString() { return "TestClipCurves"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(m_RotationCurves, "m_RotationCurves");
        t.Transfer(m_CompressedRotationCurves, "m_CompressedRotationCurves");
        t.Transfer(m_PositionCurves, "m_PositionCurves");
        t.Transfer(m_FloatCurves, "m_FloatCurves");
        t.Transfer(m_PPtrCurves, "m_PPtrCurves");
    }
};

QuaternionKeyframe QuatKey(float time, float x, float y, float z, float w)
{
    QuaternionKeyframe key(time, Quaternionf(x, y, z, w));
    key.inSlope = Quaternionf(0.1f * time, 0.2f, -0.3f, 0.0f);
    key.outSlope = key.inSlope;
    return key;
}

TestClipCurves MakeCurves()
{
    TestClipCurves c;
    QuaternionCurve rotation;
    const QuaternionKeyframe rotationKeys[2] = {QuatKey(0, 0, 0, 0, 1), QuatKey(0.5f, 0, 0.6f, 0, 0.8f)};
    rotation.curve.Assign(rotationKeys, rotationKeys + 2);
    rotation.curve.SetPostInfinityInternal(kInternalWrapModeRepeat);
    rotation.path = "Hips/Spine";
    rotation.hash = 1234; // cached, never stored
    c.m_RotationCurves.push_back(rotation);

    c.m_CompressedRotationCurves.resize(1);
    c.m_CompressedRotationCurves[0].CompressQuaternionCurve(rotation);

    Vector3Curve position;
    Vector3Keyframe positionKey(0.25f, Vector3f(1, 2, 3));
    positionKey.inSlope = Vector3f(4, 5, 6);
    positionKey.outSlope = Vector3f(-4, -5, -6);
    position.curve.Assign(&positionKey, &positionKey + 1);
    position.path = "Root";
    c.m_PositionCurves.push_back(position);

    FloatCurve empty;
    empty.attribute = "m_Intensity";
    empty.path = "";
    empty.classID = 108;
    empty.curve.SetPreInfinityInternal(kInternalWrapModePingPong);
    c.m_FloatCurves.push_back(empty);
    FloatCurve keyed;
    const Keyframe floatKeys[2] = {Keyframe(0, 1), Keyframe(1, 3)};
    keyed.curve.Assign(floatKeys, floatKeys + 2);
    keyed.attribute = "speed";
    keyed.path = "a/b";
    keyed.classID = 114;
    keyed.script.SetInstanceID(44);
    c.m_FloatCurves.push_back(keyed);

    PPtrCurve references;
    PPtrKeyframe first, second;
    first.time = 0;
    first.value.SetInstanceID(12);
    second.time = 0.75f;
    second.value.SetInstanceID(14);
    references.curve = {first, second};
    references.attribute = "m_Sprite";
    references.path = "Body";
    references.classID = 212;
    c.m_PPtrCurves.push_back(references);
    return c;
}

void ExpectSameCurves(const TestClipCurves& expected, const TestClipCurves& actual)
{
    ASSERT_EQ(1u, actual.m_RotationCurves.size());
    const QuaternionCurve& r = actual.m_RotationCurves[0];
    EXPECT_STREQ("Hips/Spine", r.path.c_str());
    EXPECT_EQ(0, r.hash);
    ASSERT_EQ(2, r.curve.GetKeyCount());
    EXPECT_EQ(0.8f, r.curve.GetKey(1).value.w);
    EXPECT_EQ(-0.3f, r.curve.GetKey(1).outSlope.z);
    EXPECT_EQ(kInternalWrapModeRepeat, r.curve.GetPostInfinityInternal());

    ASSERT_EQ(1u, actual.m_CompressedRotationCurves.size());
    const CompressedAnimationCurve& cc = actual.m_CompressedRotationCurves[0];
    const CompressedAnimationCurve& ec = expected.m_CompressedRotationCurves[0];
    EXPECT_STREQ("Hips/Spine", cc.m_Path.c_str());
    EXPECT_EQ(ec.m_Times.m_BitSize, cc.m_Times.m_BitSize);
    EXPECT_EQ(ec.m_Values.m_NumItems, cc.m_Values.m_NumItems);
    EXPECT_EQ(ec.m_Slopes.m_Start, cc.m_Slopes.m_Start);
    EXPECT_EQ(1, cc.m_PostInfinity);

    ASSERT_EQ(1u, actual.m_PositionCurves.size());
    EXPECT_EQ(-5.0f, actual.m_PositionCurves[0].curve.GetKey(0).outSlope.y);
    EXPECT_EQ(0.25f, actual.m_PositionCurves[0].curve.GetKey(0).time);

    ASSERT_EQ(2u, actual.m_FloatCurves.size());
    EXPECT_EQ(0, actual.m_FloatCurves[0].curve.GetKeyCount());
    EXPECT_EQ(kInternalWrapModePingPong, actual.m_FloatCurves[0].curve.GetPreInfinityInternal());
    EXPECT_EQ(kInternalWrapModeClamp, actual.m_FloatCurves[0].curve.GetPostInfinityInternal());
    EXPECT_STREQ("m_Intensity", actual.m_FloatCurves[0].attribute.c_str());
    EXPECT_EQ(108, actual.m_FloatCurves[0].classID);
    EXPECT_EQ(3.0f, actual.m_FloatCurves[1].curve.GetKey(1).value);
    EXPECT_EQ(44, actual.m_FloatCurves[1].script.GetInstanceID());
    EXPECT_STREQ("a/b", actual.m_FloatCurves[1].path.c_str());

    ASSERT_EQ(1u, actual.m_PPtrCurves.size());
    ASSERT_EQ(2u, actual.m_PPtrCurves[0].curve.size());
    EXPECT_EQ(0.75f, actual.m_PPtrCurves[0].curve[1].time);
    EXPECT_EQ(14, actual.m_PPtrCurves[0].curve[1].value.GetInstanceID());
    EXPECT_EQ(212, actual.m_PPtrCurves[0].classID);
}

TEST(AnimationCurveRecords, RoundTripInEveryTransferKind)
{
    TestClipCurves source = MakeCurves();
    TypeTree tree;
    GenerateValueTree(source, tree);
    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        dynamic_array<uint8_t> bytes = WriteSequential(source, flags);
        TestClipCurves sequential;
        EXPECT_EQ(bytes.size(), ReadSequential(sequential, bytes, flags));
        ExpectSameCurves(source, sequential);
        TestClipCurves guided;
        guided.m_FloatCurves.resize(5); // reading resizes to the stored count
        guided.m_RotationCurves.resize(1);
        guided.m_RotationCurves[0].hash = 99; // cached for the record read over
        EXPECT_EQ(bytes.size(), ReadGuided(guided, tree, bytes, flags));
        ExpectSameCurves(source, guided);
    }
}

TEST(AnimationCurveRecords, TypeTreeNamesTheStoredFields)
{
    TestClipCurves source = MakeCurves();
    TypeTree tree;
    GenerateValueTree(source, tree);
    const TypeTreeIterator root = tree.Root();
    const struct
    {
        const char* path;
        const char* type;
    } cases[] = {{"m_RotationCurves.Array.data", "QuaternionCurve"},
                 {"m_RotationCurves.Array.data.curve", "AnimationCurve"},
                 {"m_RotationCurves.Array.data.path", "string"},
                 {"m_PositionCurves.Array.data", "Vector3Curve"},
                 {"m_FloatCurves.Array.data.script", "PPtr<MonoScript>"},
                 {"m_FloatCurves.Array.data.classID", "int"},
                 {"m_PPtrCurves.Array.data.curve.Array.data", "PPtrKeyframe"},
                 {"m_PPtrCurves.Array.data.curve.Array.data.value", "PPtr<Object>"},
                 {"m_CompressedRotationCurves.Array.data.m_Times", "PackedBitVector"},
                 {"m_CompressedRotationCurves.Array.data.m_Slopes.m_Range", "float"},
                 {"m_CompressedRotationCurves.Array.data.m_PostInfinity", "int"}};
    for (const auto& c : cases)
    {
        const TypeTreeIterator it = root.FindByPath(c.path);
        ASSERT_FALSE(it.IsNull()) << c.path;
        EXPECT_STREQ(c.type, it.Type()) << c.path;
    }
    EXPECT_STREQ("attribute", root.FindByPath("m_FloatCurves.Array.data").Children().Next().Name());
}

TEST(AnimationCurveRecords, FloatCurveBytesAreThePlainFieldSequence)
{
    FloatCurve curve;
    curve.attribute = "abcde";
    curve.classID = 7;
    curve.script.SetInstanceID(0);
    const Keyframe key(0.5f, 2.0f);
    curve.curve.Assign(&key, &key + 1);
    dynamic_array<uint8_t> bytes = WriteSequential(curve, 0);
    // keys: count 4 + one key 16; pre 4, post 4; attribute 4 + 5 -> 12; path 4; classID 4; script 4 + 8.
    ASSERT_EQ(4u + 16u + 8u + 12u + 4u + 4u + 12u, bytes.size());
    int32_t count;
    float time, value;
    std::memcpy(&count, &bytes[0], 4);
    std::memcpy(&time, &bytes[4], 4);
    std::memcpy(&value, &bytes[8], 4);
    EXPECT_EQ(1, count);
    EXPECT_EQ(0.5f, time);
    EXPECT_EQ(2.0f, value);
    EXPECT_EQ(0, std::memcmp(&bytes[32], "abcde", 5));
    int32_t classID;
    std::memcpy(&classID, &bytes[44], 4);
    EXPECT_EQ(7, classID);
}

TEST(AnimationCurveRecords, RemapVisitsScriptsAndReferenceKeys)
{
    TestClipCurves curves = MakeCurves();
    AnimationTest::RecordingRemap functor;
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    remap.Transfer(curves, "Base");
    EXPECT_EQ((std::vector<int32_t>{0, 44, 12, 14, 0}), functor.seen);
    EXPECT_EQ(1044, curves.m_FloatCurves[1].script.GetInstanceID());
    EXPECT_EQ(1012, curves.m_PPtrCurves[0].curve[0].value.GetInstanceID());
}

QuaternionCurve CurveAtTimes(const std::vector<float>& times, bool separateOutSlopes)
{
    QuaternionCurve curve;
    std::vector<QuaternionKeyframe> keys;
    for (size_t i = 0; i < times.size(); ++i)
    {
        const float angle = 0.3f * float(i);
        QuaternionKeyframe key = QuatKey(times[i], std::sin(angle), 0, 0, std::cos(angle));
        if (separateOutSlopes)
            key.outSlope = Quaternionf(0.5f, -0.25f, 0.0f, 0.125f);
        keys.push_back(key);
    }
    curve.curve.Assign(keys.data(), keys.data() + keys.size());
    curve.curve.SetPreInfinityInternal(kInternalWrapModeRepeat);
    curve.path = "Arm";
    return curve;
}

TEST(AnimationCurveRecords, CompressionStoresHundredthsAsDifferences)
{
    const struct
    {
        std::vector<float> times;
        std::vector<uint32_t> stored;
        std::vector<float> back;
    } cases[] = {{{0.0f, 0.016f, 0.5f}, {0, 1, 49}, {0.0f, 0.01f, 0.5f}},
                 {{-0.5f, 0.0f, 1.0f}, {0, 50, 100}, {0.0f, 0.5f, 1.5f}},
                 {{0.0f, 0.5f, 1.25f}, {0, 50, 75}, {0.0f, 0.5f, 1.25f}}};
    for (const auto& c : cases)
    {
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(CurveAtTimes(c.times, false));
        std::vector<uint32_t> stored(compressed.m_Times.m_NumItems);
        compressed.m_Times.UnpackInts(stored.data());
        EXPECT_EQ(c.stored, stored);
        QuaternionCurve back;
        ASSERT_TRUE(compressed.DecompressQuaternionCurve(back));
        ASSERT_EQ(int(c.times.size()), back.curve.GetKeyCount());
        for (size_t i = 0; i < c.back.size(); ++i)
        {
            EXPECT_FLOAT_EQ(c.back[i], back.curve.GetKey(int(i)).time);
            EXPECT_NEAR(std::sin(0.3f * float(i)), back.curve.GetKey(int(i)).value.x, 0.01f);
        }
        EXPECT_STREQ("Arm", back.path.c_str());
        EXPECT_EQ(kInternalWrapModeRepeat, back.curve.GetPreInfinityInternal());
    }
}

TEST(AnimationCurveRecords, OutSlopesSurviveOnlyWhenStoredApart)
{
    for (bool separate : {false, true})
    {
        const QuaternionCurve source = CurveAtTimes({0.0f, 1.0f}, separate);
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(source);
        EXPECT_EQ(separate ? 16u : 8u, compressed.m_Slopes.m_NumItems);
        QuaternionCurve back;
        ASSERT_TRUE(compressed.DecompressQuaternionCurve(back));
        const QuaternionKeyframe& key = back.curve.GetKey(1);
        const float step = compressed.m_Slopes.m_Range / 63.0f;
        EXPECT_NEAR(source.curve.GetKey(1).inSlope.y, key.inSlope.y, step);
        EXPECT_NEAR(source.curve.GetKey(1).outSlope.x, key.outSlope.x, step);
        if (!separate)
        {
            EXPECT_EQ(key.inSlope.x, key.outSlope.x);
        }
    }
}

TEST(AnimationCurveRecords, CorruptCompressedCurveIsRefused)
{
    const QuaternionCurve source = CurveAtTimes({0.0f, 0.5f, 1.0f}, false);
    const struct
    {
        const char* name;
        void (*damage)(CompressedAnimationCurve&);
    } cases[] = {
        {"time count", [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = 2; }},
        {"slope count", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 5; }},
        {"rotation data cut", [](CompressedAnimationCurve& c) { c.m_Values.m_Data.resize_uninitialized(4); }},
        {"time data cut", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 31; }},
        {"slope bits", [](CompressedAnimationCurve& c) { c.m_Slopes.m_BitSize = 200; }},
    };
    for (const auto& k : cases)
    {
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(source);
        k.damage(compressed);
        QuaternionCurve destination = CurveAtTimes({2.0f}, false);
        CapturedConsole console;
        EXPECT_FALSE(compressed.DecompressQuaternionCurve(destination)) << k.name;
        EXPECT_TRUE(console.Contains("Corrupt compressed rotation curve \"Arm\"")) << k.name;
        EXPECT_EQ(1, destination.curve.GetKeyCount()) << k.name;
        EXPECT_EQ(2.0f, destination.curve.GetKey(0).time);
    }
}
}
