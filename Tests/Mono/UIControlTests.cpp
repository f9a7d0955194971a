#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace ui_control_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/UIControlChecks.cs.
class UIControlTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text(); }
    static std::string Probe(const char* method) { return CallStringProbe("UIControlChecks", method); }

    CapturedConsole console;
};

TEST_F(UIControlTest, ColourBlockTriggerNamesAndNavigationLinksDefaults)
{
    EXPECT_EQ("", Probe("Records")) << console.Text();
}

TEST_F(UIControlTest, TheTintFollowsTheStateScaledAndDisablingClearsToPureWhite)
{
    EXPECT_EQ("", Probe("StateDisplay")) << console.Text();
}

TEST_F(UIControlTest, TheNavigationSearchPrefersNearAndAlignedAndKeepsTheEarlierOnATie)
{
    EXPECT_EQ("", Probe("NavigationSearch")) << console.Text();
}

TEST_F(UIControlTest, AStoredNavigationKindOutOfRangeIsRepairedWithTheObjectNamed)
{
    EXPECT_EQ("", Probe("StoredNavigationKindRepaired")) << console.Text();
    EXPECT_EQ(1, console.Count("'BadNavigation': stored navigation kind 9 is out of range")) << console.Text();
}

TEST_F(UIControlTest, TheButtonClicksWithTheLeftButtonAndFlashesOnSubmit)
{
    EXPECT_EQ("", Probe("ButtonClicks")) << console.Text();
}

TEST_F(UIControlTest, TheScrollbarSnapsToItsStepsAndPlacesItsHandle)
{
    EXPECT_EQ("", Probe("ScrollbarValues")) << console.Text();
}

TEST_F(UIControlTest, TheSliderClampsRoundsToEvenAndStretchesItsFill)
{
    EXPECT_EQ("", Probe("SliderValues")) << console.Text();
}

TEST_F(UIControlTest, AToggleSetSwitchesTheOthersOffFirstAndKeepsTheLastOneOn)
{
    EXPECT_EQ("", Probe("ToggleSets")) << console.Text();
}
}  // namespace ui_control_tests
