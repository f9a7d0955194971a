#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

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

TEST_F(UIControlTest, TheShownStateFollowsPointerAndSelectionEvents)
{
    EXPECT_EQ("", Probe("StateFromPointerEvents")) << console.Text();
}

TEST_F(UIControlTest, CanvasGroupsAboveForbidInteractionUntilOneIgnoresItsParents)
{
    EXPECT_EQ("", Probe("CanvasGroupWalk")) << console.Text();
}

TEST_F(UIControlTest, TheNavigationSearchPrefersNearAndAlignedAndKeepsTheEarlierOnATie)
{
    EXPECT_EQ("", Probe("NavigationSearch")) << console.Text();
}

TEST_F(UIControlTest, AMoveHandsTheSelectionToTheNeighbourFoundAndAnExplicitNoneKeepsIt)
{
    EXPECT_EQ("", Probe("MovesCarryTheSelection")) << console.Text();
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

// Game time stands still; the flash still shows and ends, on real time.
TEST_F(UIControlTest, ASubmittedButtonFlashesPressedForItsFadeTimeInRealTime)
{
    std::string tint = Probe("StartSubmitFlash");
    EXPECT_NE("pressed", tint) << "the fade towards the pressed tint takes frames";
    bool sawPressed = false;
    for (int i = 0; i < 400 && !(sawPressed && tint == "rest"); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        PlayerRunFrameLoop(true, 1);
        tint = Probe("FlashTint");
        sawPressed = sawPressed || tint == "pressed";
    }
    EXPECT_TRUE(sawPressed) << console.Text();
    EXPECT_EQ("rest", tint) << console.Text();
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
