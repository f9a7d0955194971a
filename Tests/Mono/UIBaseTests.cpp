/*
 * Launches the player for each test and runs one managed check of the UI base code, from rebuild
 * queues and layout to masks, fades and pools. An empty string means the check passed. Where a
 * call is meant to be refused or to raise a warning, the console is also searched, and exact
 * counts catch messages that are missing or repeated.
 */
#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace ui_base_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/UIBaseChecks.cs.
class UIBaseTest : public ::testing::Test
{
protected:
    // A failed launch is fatal here, so gtest does not go on to the test body and no probe runs
    // without a player.
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text(); }
    static std::string Probe(const char* method) { return CallStringProbe("UIBaseChecks", method); }

    CapturedConsole console;
};

TEST_F(UIBaseTest, ALayoutRegistrationDuringLayoutRunsInTheSameRunAndAGraphicOneDuringRenderIsRefused)
{
    EXPECT_EQ("", Probe("Registry")) << console.Text();
    // The refusal is checked by its log entry, which names the element R. One entry is expected
    // for the whole probe.
    EXPECT_EQ(1, console.Count("Graphic rebuild of R refused")) << console.Text();
}

TEST_F(UIBaseTest, RemovalMovesTheLastElementAndAThrowingElementIsLoggedWhileTheRunGoesOn)
{
    EXPECT_EQ("", Probe("RegistryOrderAndFaults")) << console.Text();
    // Y's exception ends up in the log and not in the report. The report must still be empty,
    // which shows that the run carried on past it.
    EXPECT_EQ(1, console.Count("thrown by Y")) << console.Text();
    EXPECT_EQ(1, console.Count("Removal of Z from the rebuild queues refused")) << console.Text();
}

TEST_F(UIBaseTest, TheIndexedUniqueListSwapsTheLastIntoARemovedSlot)
{
    EXPECT_EQ("", Probe("OrderedList")) << console.Text();
}

TEST_F(UIBaseTest, ASecondReturnToAPoolIsLoggedAndNotPushed)
{
    EXPECT_EQ("", Probe("Pools")) << console.Text();
    // Only part of the message is matched, and a count of one ties it to the single repeated
    // return.
    EXPECT_EQ(1, console.Count("already been returned")) << console.Text();
}

TEST_F(UIBaseTest, SetIfChangedAssignsOnlyADifferentValue)
{
    EXPECT_EQ("", Probe("SetIfChangedCases")) << console.Text();
}

TEST_F(UIBaseTest, LayoutQueriesTakeTheHighestPriorityWithAnOpinion)
{
    EXPECT_EQ("", Probe("LayoutQueries")) << console.Text();
}

TEST_F(UIBaseTest, ALayoutRebuildMeasuresBottomUpAndPlacesTopDownOneAxisAtATime)
{
    EXPECT_EQ("", Probe("LayoutRebuild")) << console.Text();
}

TEST_F(UIBaseTest, AGraphicRebuildsOncePerChangeAndNotForAnEqualValue)
{
    EXPECT_EQ("", Probe("GraphicRebuilds")) << console.Text();
}

TEST_F(UIBaseTest, FadesMoveOnlyTheirChannelsOfTheRendererTint)
{
    EXPECT_EQ("", Probe("Fades")) << console.Text();
}

TEST_F(UIBaseTest, ColourTweensKeepTheChannelsTheyDoNotMove)
{
    EXPECT_EQ("", Probe("TweenChannels")) << console.Text();
}

TEST_F(UIBaseTest, NestedMasksSetTheStencilBitsOfASharedMaterialCopy)
{
    EXPECT_EQ("", Probe("StencilDepths")) << console.Text();
}

TEST_F(UIBaseTest, ShadowsAndOutlinesCopyTheGeometryBehindIt)
{
    EXPECT_EQ("", Probe("Effects")) << console.Text();
}

TEST_F(UIBaseTest, AMaskFlagsItsRendererAndTellsTheGraphicsBelowIt)
{
    EXPECT_EQ("", Probe("MaskStates")) << console.Text();
}

TEST_F(UIBaseTest, RebuildRunsWithNothingChangedAllocateNoManagedMemory)
{
    EXPECT_EQ("", Probe("SteadyFrames")) << console.Text();
}

TEST_F(UIBaseTest, ASecondFadeStopsTheFirstAndARunnerWithoutHostWarns)
{
    EXPECT_EQ("", Probe("TweenRunners")) << console.Text();
    EXPECT_EQ(1, console.Count("without a coroutine host")) << console.Text();
    // The fades advance with the frames, so the loop has to run between the probe that starts them
    // and the one that reads the tint. Read at once, the tint could not show whether the first
    // fade was still running.
    PlayerRunFrameLoop(true, 3);
    // This probe returns a value, not a list of failures, so it is compared with the expected
    // tint. It relies on the managed state that TweenRunners left behind in the same player.
    EXPECT_EQ("0 0 1 1", Probe("FadedTint")) << "the first fade no longer runs";
}

TEST_F(UIBaseTest, ANegativeRectFillsNothingAndTheRegistryFollowsMovesBetweenCanvases)
{
    EXPECT_EQ("", Probe("GraphicEdges")) << console.Text();
}

TEST_F(UIBaseTest, DestroyingAGameObjectNowDetachesItFromItsParent)
{
    EXPECT_EQ("", Probe("DestroyNow")) << console.Text();
}
}
