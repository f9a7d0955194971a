/*
 * Checks the two text options that make a run repeatable: a seed for the engine's random state and
 * a fixed length for frames. Both write process-wide values, so the tests compare against a saved
 * copy or a known zero step and put back what they changed. A refused text has to leave those
 * values as they were.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Managers/RandomState.h"
#include "Runtime/Scene/Player/RepeatableRun.h"
#include "Runtime/Scene/TimeManager.h"
#include "Tests/Common/CapturedConsole.h"

namespace repeatable_run_tests
{
RandomState Seeded(uint32_t seed)
{
    RandomState state;
    InitializeRandomState(state, seed);
    return state;
}

bool SameState(const RandomState& a, const RandomState& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// The seed option restarts the engine's random state as a script's seed
// would; the sign of the text only picks the same bits.
TEST(RepeatableRun, SeedOptionStartsTheEngineRandomState)
{
    const RandomState before = *GetGlobalRandomState();
    struct Case
    {
        const char* text;
        uint32_t seed;
    };
    for (const Case& c : {Case{"7", 7u}, Case{"0", 0u}, Case{"-1", 0xFFFFFFFFu}, Case{"4294967295", 0xFFFFFFFFu}})
    {
        ASSERT_TRUE(ApplySeedOption(c.text)) << c.text;
        EXPECT_TRUE(SameState(Seeded(c.seed), *GetGlobalRandomState())) << c.text;
    }
    ASSERT_TRUE(ApplySeedOption("7"));
    const uint32_t firstDraw = RandomStateNext(*GetGlobalRandomState());
    // The draw above moved the state on, so seeding again has to rewind it for the second draw to
    // match.
    ASSERT_TRUE(ApplySeedOption("7"));
    EXPECT_EQ(firstDraw, RandomStateNext(*GetGlobalRandomState()));
    *GetGlobalRandomState() = before;
}

TEST(RepeatableRun, BadOptionTextsAreRefusedAndChangeNothing)
{
    const RandomState before = *GetGlobalRandomState();
    CapturedConsole console;
    for (const char* bad : {"seven", "7x", "1.5", "4294967296", "-2147483649", " "})
    {
        EXPECT_FALSE(ApplySeedOption(bad)) << bad;
        EXPECT_TRUE(SameState(before, *GetGlobalRandomState())) << bad;
    }
    EXPECT_TRUE(ApplySeedOption("")) << "no option";
    EXPECT_TRUE(SameState(before, *GetGlobalRandomState()));

    // The text "0" is refused although SetFixedFrameStep(0.0f) is how code turns the step off.
    for (const char* bad : {"0", "-0.03", "fast", "0.03s", "nan", "inf", "11"})
    {
        EXPECT_FALSE(ApplyFixedStepOption(bad)) << bad;
        EXPECT_EQ(0.0f, GetFixedFrameStep()) << bad;
    }
    EXPECT_TRUE(ApplyFixedStepOption(""));
    EXPECT_EQ(0.0f, GetFixedFrameStep());
    // Six seed texts and seven step texts are refused, 6 + 7 = 13 matches; the two empty texts add
    // none.
    EXPECT_EQ(13, console.Count("needs a") + console.Count("fixed frame step")) << console.Text();
}

TEST(RepeatableRun, FixedStepOptionSetsTheFrameStep)
{
    ASSERT_TRUE(ApplyFixedStepOption("0.0333"));
    EXPECT_EQ(0.0333f, GetFixedFrameStep());
    ASSERT_TRUE(SetFixedFrameStep(0.0f));
}
}
