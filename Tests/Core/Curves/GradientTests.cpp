/*
 * Checks a colour gradient against exact bytes and integers, so a change in rounding, key order or
 * blending fails a test. Float keys go in through the setters, become 8-bit channels and 16-bit
 * times, and are read back through the getters, through Evaluate or from the form that
 * BuildOptimized fills. Colour and alpha are two separately sorted and counted lists that share
 * the same slots: colour owns the r, g and b bytes, alpha the a byte. The last test fills the
 * object from raw bytes instead, so there RepairAfterRead must run before the counts can be relied
 * on.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Core/Math/Gradient.h"

namespace gradient_tests
{
namespace
{
::testing::AssertionResult SameColor(const ColorRGBA32& expected, const ColorRGBA32& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    // The casts make byte channels print as numbers; streamed directly they would appear as
    // characters.
    return ::testing::AssertionFailure() << "expected (" << (int)expected.r << ", " << (int)expected.g << ", "
        << (int)expected.b << ", " << (int)expected.a << ") got (" << (int)actual.r << ", " << (int)actual.g
        << ", " << (int)actual.b << ", " << (int)actual.a << ")";
}

GradientColorKey ColorKey(float r, float g, float b, float time)
{
    GradientColorKey k = {ColorRGBAf(r, g, b, 1.0f), time};
    return k;
}

GradientAlphaKey AlphaKey(float alpha, float time)
{
    GradientAlphaKey k = {alpha, time};
    return k;
}

// Red at 0 to blue at 1, alpha 1 at 0 to 0 at 1.
class RedToBlue : public ::testing::Test
{
protected:
    // Runs before each test on a new fixture object, so a test that replaces the alpha keys cannot
    // affect the next one.
    void SetUp() override
    {
        GradientColorKey colors[] = {ColorKey(1, 0, 0, 0.0f), ColorKey(0, 0, 1, 1.0f)};
        GradientAlphaKey alphas[] = {AlphaKey(1.0f, 0.0f), AlphaKey(0.0f, 1.0f)};
        gradient.SetKeys(colors, 2, alphas, 2);
    }
    Gradient gradient;
};

TEST(Gradient, DefaultIsOpaqueWhiteEverywhere)
{
    Gradient g;
    EXPECT_EQ(2, g.GetNumColorKeys());
    EXPECT_EQ(2, g.GetNumAlphaKeys());
    // Both default keys hold the same colour, so the time must not matter, even before the first
    // key, past the last one, or as NaN.
    for (float t : {-1.0f, 0.0f, 0.37f, 1.0f, 5.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_TRUE(SameColor(ColorRGBA32(255, 255, 255, 255), g.Evaluate(t))) << t;
}

TEST_F(RedToBlue, BlendsInFixedPointWithFloorDivision)
{
    // Time 0.5 is stored as 32768, giving f = 128 of 256. Falling channels are 255 + floor(-127.5)
    // = 127 and the rising one is floor(127.5) = 127, so neither direction rounds to 128.
    EXPECT_TRUE(SameColor(ColorRGBA32(127, 0, 127, 127), gradient.Evaluate(0.5f)));
    EXPECT_TRUE(SameColor(ColorRGBA32(255, 0, 0, 255), gradient.Evaluate(0.0f)));
    EXPECT_TRUE(SameColor(ColorRGBA32(0, 0, 255, 0), gradient.Evaluate(1.0f)));
    // Times outside 0..1 take the colour of the nearer end key; nothing is extrapolated.
    EXPECT_TRUE(SameColor(ColorRGBA32(255, 0, 0, 255), gradient.Evaluate(-3.0f)));
    EXPECT_TRUE(SameColor(ColorRGBA32(0, 0, 255, 0), gradient.Evaluate(3.0f)));
    // u = 16384: f = 64: 255 + floor(-255 * 64 / 256) = 191, floor(255 * 64 / 256) = 63.
    EXPECT_TRUE(SameColor(ColorRGBA32(191, 0, 63, 191), gradient.Evaluate(0.25f)));
}

TEST_F(RedToBlue, OptimizedFormHasTheKeyTimesAndInverseSteps)
{
    OptimizedGradient two;
    gradient.BuildOptimized(two);
    ASSERT_EQ(2, two.keyCount);
    EXPECT_EQ(0u, two.times[0]);
    EXPECT_EQ(65535u, two.times[1]);
    // The inverse step is 2^24 divided by the gap to the previous key, rounded down, plus one:
    // 16777216 / 65535 gives 256, hence 257.
    EXPECT_EQ(257u, two.inverseTimeSteps[1]);

    // The new alpha key at 0.5 has no colour key beside it, so the middle entry mixes two sources:
    // red and blue are blended to 127, while alpha is the key's own value, 0.5 * 255 + 0.5 cut to
    // 128.
    GradientAlphaKey alphas[] = {AlphaKey(1.0f, 0.0f), AlphaKey(0.5f, 0.5f), AlphaKey(0.0f, 1.0f)};
    gradient.SetAlphaKeys(alphas, 3);
    OptimizedGradient three;
    gradient.BuildOptimized(three);
    ASSERT_EQ(3, three.keyCount);
    const uint32_t times[] = {0, 32768, 65535};
    const ColorRGBA32 colors[] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(127, 0, 127, 128), ColorRGBA32(0, 0, 255, 0)};
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(times[i], three.times[i]);
        EXPECT_TRUE(SameColor(colors[i], three.colors[i])) << i;
    }
    // The gaps are 32768 and 32767; both divide into 2^24 as 512, so both steps are 513.
    EXPECT_EQ(513u, three.inverseTimeSteps[1]);
    EXPECT_EQ(513u, three.inverseTimeSteps[2]);
}

TEST(Gradient, OptimizedFormMergesDuplicateTimesAndSorts)
{
    Gradient g;
    GradientColorKey colors[] = {ColorKey(0, 0, 0, 0.0f), ColorKey(1, 1, 1, 0.5f), ColorKey(0, 1, 0, 1.0f)};
    // The alpha keys come in descending order and share times 0, 0.5 and 1 with the colours. Three
    // and four keys therefore merge into four distinct times, not seven.
    GradientAlphaKey alphas[] = {AlphaKey(1, 1.0f), AlphaKey(0, 0.5f), AlphaKey(1, 0.25f), AlphaKey(0, 0.0f)};
    g.SetKeys(colors, 3, alphas, 4);
    OptimizedGradient o;
    g.BuildOptimized(o);
    ASSERT_EQ(4, o.keyCount);
    const uint32_t expected[] = {0, 16384, 32768, 65535};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(expected[i], o.times[i]);
        // Dividing by 65535 turns the stored time back into the float that lands on the same key,
        // so the entry must equal the plain gradient there.
        EXPECT_TRUE(SameColor(g.Evaluate(expected[i] / 65535.0f), o.colors[i]));
    }
    // A gap of 16384 gives 1024 + 1 = 1025; the last gap, 65535 - 32768 = 32767, gives 512 + 1 =
    // 513.
    EXPECT_EQ(16777216u / 16384u + 1u, o.inverseTimeSteps[1]);
    EXPECT_EQ(16777216u / 16384u + 1u, o.inverseTimeSteps[2]);
    EXPECT_EQ(16777216u / 32767u + 1u, o.inverseTimeSteps[3]);
}

TEST(Gradient, KeysAreSortedStablyWithTheirColours)
{
    Gradient g;
    // Blue and yellow share time 0.5 with blue given first; a sort that is not stable could swap
    // them.
    GradientColorKey colors[] = {ColorKey(1, 0, 0, 0.8f), ColorKey(0, 1, 0, 0.2f), ColorKey(0, 0, 1, 0.5f),
                                 ColorKey(1, 1, 0, 0.5f)};
    g.SetColorKeys(colors, 4);
    ASSERT_EQ(4, g.GetNumColorKeys());
    // Stored times are time * 65535 + 0.5 cut to an integer: 0.5 gives 32768 and 0.2 gives 13107.
    const uint16_t times[] = {13107, 32768, 32768, 52428};
    const ColorRGBA32 rgb[] = {ColorRGBA32(0, 255, 0, 0), ColorRGBA32(0, 0, 255, 0), ColorRGBA32(255, 255, 0, 0),
                               ColorRGBA32(255, 0, 0, 0)};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(times[i], g.GetColorTime(i)) << i;
        EXPECT_EQ(rgb[i].r, g.GetKey(i).r) << i;
        EXPECT_EQ(rgb[i].g, g.GetKey(i).g) << i;
        EXPECT_EQ(rgb[i].b, g.GetKey(i).b) << i;
    }
    // The alpha bytes are a separate list and stay where they were.
    EXPECT_EQ(255, g.GetKey(0).a);
    EXPECT_EQ(255, g.GetKey(1).a);
    EXPECT_EQ(0, g.GetKey(2).a);

    GradientAlphaKey alphas[] = {AlphaKey(0.2f, 0.9f), AlphaKey(0.4f, 0.1f)};
    g.SetAlphaKeys(alphas, 2);
    // 0.1 * 65535 + 0.5 = 6554, and the alpha given with that time follows it to slot 0: 0.4 * 255
    // + 0.5 is cut to 102.
    EXPECT_EQ(6554, g.GetAlphaTime(0));
    EXPECT_EQ(102, g.GetKey(0).a);
    EXPECT_EQ(58982, g.GetAlphaTime(1));
    EXPECT_EQ(51, g.GetKey(1).a);
    EXPECT_EQ(0, g.GetKey(0).r); // colour bytes untouched by the alpha sort
    EXPECT_EQ(255, g.GetKey(1).b);
}

TEST(Gradient, FewerThanTwoKeysMakeAConstant)
{
    Gradient g;
    GradientColorKey green = ColorKey(0, 1, 0, 0.3f);
    // The key's own time, 0.3, is dropped: its colour is written to both slots, at times 0 and
    // 65535, so evaluation still finds two keys.
    g.SetColorKeys(&green, 1);
    EXPECT_EQ(2, g.GetNumColorKeys());
    EXPECT_EQ(0, g.GetColorTime(0));
    EXPECT_EQ(65535, g.GetColorTime(1));
    for (int i = 0; i < 2; i++)
    {
        EXPECT_EQ(0, g.GetKey(i).r);
        EXPECT_EQ(255, g.GetKey(i).g);
        EXPECT_EQ(0, g.GetKey(i).b);
    }
    EXPECT_TRUE(SameColor(ColorRGBA32(0, 255, 0, 255), g.Evaluate(0.77f)));

    GradientAlphaKey half = AlphaKey(0.5f, 0.6f);
    g.SetAlphaKeys(&half, 1);
    EXPECT_EQ(128, g.GetKey(1).a);
    EXPECT_EQ(65535, g.GetAlphaTime(1));

    // No keys at all: key 0 as it was becomes the constant.
    g.SetColorKeys(nullptr, 0);
    // A negative count is treated like zero, and the null array is not read.
    g.SetAlphaKeys(nullptr, -5);
    EXPECT_TRUE(SameColor(ColorRGBA32(0, 255, 0, 128), g.Evaluate(0.1f)));
}

TEST(Gradient, NineKeysKeepTheFirstEight)
{
    Gradient g;
    // Red rises with the index while time falls, so key i has red i/8 at time 1 - i/8 and the kept
    // keys have to be reversed.
    GradientColorKey colors[9];
    for (int i = 0; i < 9; i++)
        colors[i] = ColorKey(i / 8.0f, 0, 0, 1.0f - i / 8.0f);
    g.SetColorKeys(colors, 9);
    ASSERT_EQ(8, g.GetNumColorKeys());
    // Keys 0..7 had times 1 .. 1/8, now ascending; key 8 (time 0, red 1) is gone.
    EXPECT_EQ(223, g.GetKey(0).r); // 7/8 * 255 + 0.5
    EXPECT_EQ(8192, g.GetColorTime(0));
    EXPECT_EQ(0, g.GetKey(7).r);
    EXPECT_EQ(65535, g.GetColorTime(7));
}

TEST(Gradient, FloatsAreClampedIntoRange)
{
    Gradient g;
    // The first key is out of range on each component: 1.5 becomes 255, -0.2 and NaN become 0, and
    // time -1 becomes 0.
    GradientColorKey colors[] = {ColorKey(1.5f, -0.2f, std::numeric_limits<float>::quiet_NaN(), -1.0f),
                                 ColorKey(0.5f, 0.25f, 1.0f, 2.0f)};
    g.SetColorKeys(colors, 2);
    EXPECT_EQ(255, g.GetKey(0).r);
    EXPECT_EQ(0, g.GetKey(0).g);
    EXPECT_EQ(0, g.GetKey(0).b);
    EXPECT_EQ(0, g.GetColorTime(0));
    EXPECT_EQ(128, g.GetKey(1).r);
    EXPECT_EQ(64, g.GetKey(1).g);
    EXPECT_EQ(65535, g.GetColorTime(1));
}

TEST(Gradient, CoincidentKeysDoNotDivideByZero)
{
    Gradient g;
    // Both times are stored as 32768, so the gap a blend would divide by is zero.
    GradientColorKey colors[] = {ColorKey(1, 0, 0, 0.5f), ColorKey(0, 0, 1, 0.5f)};
    g.SetColorKeys(colors, 2);
    EXPECT_TRUE(SameColor(ColorRGBA32(255, 0, 0, 255), g.Evaluate(0.5f)));
    EXPECT_TRUE(SameColor(ColorRGBA32(255, 0, 0, 255), g.Evaluate(0.0f)));
    // The time is clamped onto the single key time, where the left key wins.
    EXPECT_TRUE(SameColor(ColorRGBA32(255, 0, 0, 255), g.Evaluate(0.6f)));
}

// A reader fills the 66 bytes as stored (host order here); the repair then fixes the counts.
TEST(Gradient, StoredBytesMapToFieldsAndAreRepaired)
{
    // The layout is 32 colour bytes, eight 16-bit colour times from offset 32, eight 16-bit alpha
    // times from offset 48, then the two counts at 64 and 65.
    unsigned char blob[66] = {};
    for (int i = 0; i < 32; i++)
        blob[i] = (unsigned char)(i + 1);
    const uint16_t ctime0 = 100, atime0 = 300;
    std::memcpy(blob + 32, &ctime0, 2);
    std::memcpy(blob + 48, &atime0, 2);
    blob[64] = 0;   // colour count
    blob[65] = 1;   // alpha count

    Gradient g;
    // Copying over the object skips its setters, so the fields hold whatever the bytes say. The
    // test relies on the members lying in exactly this order without padding between them.
    std::memcpy(static_cast<void*>(&g), blob, sizeof(blob));
    EXPECT_EQ(1, g.GetKey(0).r);
    EXPECT_EQ(4, g.GetKey(0).a);
    EXPECT_EQ(32, g.GetKey(7).a);
    EXPECT_EQ(100, g.GetColorTime(0));
    EXPECT_EQ(300, g.GetAlphaTime(0));
    EXPECT_EQ(0, g.GetNumColorKeys());
    EXPECT_EQ(1, g.GetNumAlphaKeys());

    // Counts of 0 and 1 both become a constant: key 0 is copied to key 1 and the stored times 100
    // and 300 give way to 0 and 65535.
    g.RepairAfterRead();
    EXPECT_EQ(2, g.GetNumColorKeys());
    EXPECT_EQ(2, g.GetNumAlphaKeys());
    EXPECT_EQ(0, g.GetColorTime(0));
    EXPECT_EQ(65535, g.GetColorTime(1));
    EXPECT_EQ(0, g.GetAlphaTime(0));
    EXPECT_EQ(65535, g.GetAlphaTime(1));
    EXPECT_TRUE(SameColor(ColorRGBA32(1, 2, 3, 4), g.GetKey(1)));

    // Counts beyond the arrays are cut to eight rather than read past them.
    blob[64] = 200;
    blob[65] = 9;
    std::memcpy(static_cast<void*>(&g), blob, sizeof(blob));
    g.RepairAfterRead();
    EXPECT_EQ(8, g.GetNumColorKeys());
    EXPECT_EQ(8, g.GetNumAlphaKeys());
}
} // namespace
} // namespace gradient_tests
