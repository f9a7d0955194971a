/*
 * Tests reading and writing animator parameters by name hash, without an Animator. The hash tests
 * pin the values that names turn into. The fixture tests declare parameters under such hashes,
 * build a live value array from the declarations and hand both to the accessors through a view.
 * The accessors answer with a result code, so the tests check the code together with the value.
 * Some tests also reach into the live array directly, to check or prepare what the accessors see.
 */
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorParameters.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Tests/Animation/AnimationTestSupport.h"

namespace animator_parameter_tests
{
using namespace trovel;
using AnimationTest::HeapAllocator;

TEST(AnimatorStringToHash, EmptyNamesAreZeroAndOthersAreTheirCrc)
{
    EXPECT_EQ(0, StringToHash(nullptr, 0));
    EXPECT_EQ(0, StringToHash(std::string()));
    EXPECT_EQ(0, StringToHashUTF16(nullptr, 0));
    // zlib's crc32 of the bytes, read as a signed int.
    EXPECT_EQ(1748754976, StringToHash("Run"));
    EXPECT_EQ(-281135240, StringToHash("move"));
    const uint16_t run[] = {'R', 'u', 'n'};
    EXPECT_EQ(1748754976, StringToHashUTF16(run, 3));
    // Non-ASCII names hash their UTF-8 bytes, up to a zero unit.
    const uint16_t runner[] = {'L', 0xE4, 'u', 'f', 'e', 'r', 0, 'x'};
    // The length of 8 counts the zero unit and the 'x' behind it; hashing stops at the zero, so
    // only the first 6 units matter.
    EXPECT_EQ(-1171849743, StringToHashUTF16(runner, 8));
    // The hex escape ends at 'u', which is no hex digit, so the literal holds the bytes C3 A4
    // followed by plain letters.
    EXPECT_EQ(StringToHash("L\xC3\xA4ufer"), StringToHashUTF16(runner, 6));
}

// A controller's declarations: float Speed, int Count, bool Grounded,
// trigger Jump, float Curve (driven by a clip curve), and a second Speed.
struct ParameterFixture : ::testing::Test
{
    std::vector<ValueConstant> entries;
    ValueArrayConstant constant;
    ValueArray* live = nullptr;
    std::vector<int32_t> curves;
    AnimatorParameterView view;

    // Appends to both vectors at once, so a parameter's declaration and its curve entry share one
    // position. A curve of -1 means that no curve drives the parameter.
    void Declare(const char* name, uint32_t type, uint32_t index, int32_t curve = -1)
    {
        ValueConstant entry;
        entry.m_ID = uint32_t(StringToHash(name));
        entry.m_Type = type;
        // Counts within the live array of the value's type, not within the declarations: Jump is
        // the fourth entry but lives in m_BoolValues[1], behind Grounded, because triggers are
        // stored with the bools.
        entry.m_Index = index;
        entries.push_back(entry);
        curves.push_back(curve);
    }
    void SetUp() override
    {
        Declare("Speed", kFloatType, 0);
        Declare("Count", kIntType, 0);
        Declare("Grounded", kBoolType, 0);
        Declare("Jump", kTriggerType, 1);
        Declare("Curve", kFloatType, 1, 4);
        Declare("Speed", kIntType, 1);
        // Pointers into the vectors are taken after the last Declare, since a push_back can move
        // the storage and leave them dangling.
        constant.m_Count = uint32_t(entries.size());
        constant.m_ValueArray.Set(entries.data());
        live = CreateValueArray(&constant, HeapAllocator());
        view.values = &constant;
        view.live = live;
        view.curveControl = curves.data();
    }
    void TearDown() override { DestroyValueArray(live, HeapAllocator()); }
    static int32_t Id(const char* name) { return StringToHash(name); }
};

TEST_F(ParameterFixture, TypedAccessFollowsTheFirstDeclaration)
{
    EXPECT_EQ(kParameterSuccess, SetParameterFloat(view, Id("Speed"), 2.5f));
    float f = -1.0f;
    EXPECT_EQ(kParameterSuccess, GetParameterFloat(view, Id("Speed"), f));
    EXPECT_EQ(2.5f, f);
    // The second "Speed" (an Int) is never reached.
    int32_t i = -1;
    EXPECT_EQ(kParameterTypeMismatch, GetParameterInt(view, Id("Speed"), i));
    // A failed read still writes its output: i started at -1 and comes back as 0.
    EXPECT_EQ(0, i);
    EXPECT_EQ(kParameterTypeMismatch, SetParameterInt(view, Id("Speed"), 3));

    EXPECT_EQ(kParameterSuccess, SetParameterInt(view, Id("Count"), 7));
    EXPECT_EQ(kParameterTypeMismatch, GetParameterFloat(view, Id("Count"), f));
    EXPECT_EQ(0.0f, f);
    EXPECT_EQ(kParameterNotFound, SetParameterFloat(view, Id("Nope"), 1.0f));
    bool b = true;
    EXPECT_EQ(kParameterNotFound, GetParameterBool(view, Id("Nope"), b));
    EXPECT_FALSE(b);
}

TEST_F(ParameterFixture, TriggersAndBoolsShareTheBoolWriter)
{
    bool b = false;
    EXPECT_EQ(kParameterSuccess, SetParameterBool(view, Id("Grounded"), true)); // SetTrigger on a Bool
    EXPECT_EQ(kParameterSuccess, GetParameterBool(view, Id("Grounded"), b));
    EXPECT_TRUE(b);
    EXPECT_EQ(kParameterSuccess, SetParameterBool(view, Id("Jump"), true));
    EXPECT_EQ(kParameterSuccess, GetParameterBool(view, Id("Jump"), b));
    EXPECT_TRUE(b);
    EXPECT_EQ(1, live->m_BoolValues[1]);
    EXPECT_EQ(kParameterSuccess, SetParameterBool(view, Id("Jump"), false)); // ResetTrigger
    EXPECT_EQ(0, live->m_BoolValues[1]);
}

TEST_F(ParameterFixture, DampedFloatMovesPartWayAndZeroDampWritesAtOnce)
{
    float f = 0.0f;
    // The move covers dt / (damp + dt) of the distance: 0.1 / 0.6 of 10 is 1.6666666.
    EXPECT_EQ(kParameterSuccess, SetParameterFloatDamp(view, Id("Speed"), 10.0f, 0.5f, 0.1f));
    GetParameterFloat(view, Id("Speed"), f);
    EXPECT_FLOAT_EQ(1.6666666f, f);
    // Back to 0, so the negative step starts from the same place. It must move as far as the
    // positive one: its size counts, not its sign.
    SetParameterFloat(view, Id("Speed"), 0.0f);
    SetParameterFloatDamp(view, Id("Speed"), 10.0f, 0.5f, -0.1f);
    GetParameterFloat(view, Id("Speed"), f);
    EXPECT_FLOAT_EQ(1.6666666f, f);
    SetParameterFloatDamp(view, Id("Speed"), 10.0f, 0.0f, 0.1f);
    GetParameterFloat(view, Id("Speed"), f);
    EXPECT_EQ(10.0f, f);
}

TEST_F(ParameterFixture, CurveDrivenParametersReadButRefuseWrites)
{
    // Written straight into the live array, because the setter refuses this parameter.
    live->m_FloatValues[1] = 4.0f;
    EXPECT_EQ(kParameterControlledByCurve, SetParameterFloat(view, Id("Curve"), 1.0f));
    float f = 0.0f;
    EXPECT_EQ(kParameterSuccess, GetParameterFloat(view, Id("Curve"), f));
    EXPECT_EQ(4.0f, f);
    EXPECT_EQ(kParameterControlledByCurve, IsParameterControlledByCurve(view, Id("Curve")));
    // The answer is a result code and not a bool: success means that no curve controls the
    // parameter.
    EXPECT_EQ(kParameterSuccess, IsParameterControlledByCurve(view, Id("Speed")));
    EXPECT_EQ(kParameterNotFound, IsParameterControlledByCurve(view, Id("Nope")));
}

TEST_F(ParameterFixture, PlaybackAndUnboundAnimatorsRefuseWrites)
{
    live->m_FloatValues[0] = 3.0f;
    view.recorderMode = kRecorderPlayback;
    EXPECT_EQ(kParameterPlaybackLocked, SetParameterFloat(view, Id("Speed"), 1.0f));
    view.recorderMode = kRecorderRecord;
    // A negative speed while recording locks writes just as playback does; the read below still
    // works.
    view.speed = -1.0f;
    EXPECT_EQ(kParameterPlaybackLocked, SetParameterBool(view, Id("Jump"), true));
    float f = 0.0f;
    EXPECT_EQ(kParameterSuccess, GetParameterFloat(view, Id("Speed"), f));
    EXPECT_EQ(3.0f, f);

    // A default view is bound to nothing, and a read through it still resets the output to 0.
    AnimatorParameterView unbound;
    EXPECT_EQ(kParameterNotBound, SetParameterFloat(unbound, Id("Speed"), 1.0f));
    EXPECT_EQ(kParameterNotBound, GetParameterFloat(unbound, Id("Speed"), f));
    EXPECT_EQ(0.0f, f);
    EXPECT_EQ(kParameterNotBound, IsParameterControlledByCurve(unbound, Id("Speed")));
}

TEST(AnimatorParameterMessages, EachFailureNamesTheParameter)
{
    EXPECT_EQ("Parameter type 'Speed' does not match.", ParameterAccessMessage(kParameterTypeMismatch, "Speed"));
    EXPECT_EQ("Parameter 'Hash 5' does not exist.", ParameterAccessMessage(kParameterNotFound, "Hash 5"));
    EXPECT_EQ("Parameter 'x' is controlled by a curve.", ParameterAccessMessage(kParameterControlledByCurve, "x"));
    // These two codes give no text, so a caller that logs the message has to expect an empty one.
    EXPECT_EQ("", ParameterAccessMessage(kParameterNotBound, "x"));
    EXPECT_EQ("", ParameterAccessMessage(kParameterPlaybackLocked, "x"));
}
}
