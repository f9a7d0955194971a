/*
 * Runs managed layout checks in the player, one parameterised test for each pair of check class
 * and group, and expects an empty answer from each. Three of the component groups run a second
 * time as plain tests that also count warnings on the console, because a group can answer with
 * success while a warning is missing or repeated. Both kinds use the same fixture, which is built
 * anew and launches the player for each test, so a count covers the messages of one test only.
 */
#include <gtest/gtest.h>

#include <string>

#include "Tests/Common/ManagedCheckGroup.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace ui_layout_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/LayoutArithmeticChecks.cs (the
// arithmetic alone), LayoutComponentChecks.cs and ScrollViewChecks.cs (the
// components under a canvas).
class UILayoutTest : public ::testing::TestWithParam<ManagedCheckGroup>
{
protected:
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text(); }

    // Declared before the console, so it is in place before SetUp launches the player and is the
    // last of the two to be destroyed.
    ScopedTextureLimit textureLimit;
    CapturedConsole console;
};

TEST_P(UILayoutTest, Holds)
{
    // The parameter carries both names the probe needs: the managed class and the method in it
    // that runs the group.
    EXPECT_EQ("", CallStringProbe(GetParam().checkClass, GetParam().group)) << console.Text();
}

// Rows, Grid, Fitters and Scaler occur in two of the classes, and GoogleTest does not accept two
// parameters with the same test name. ManagedCheckGroupName therefore has to keep such pairs
// apart. A new managed group runs only once it is listed here.
INSTANTIATE_TEST_SUITE_P(Layout, UILayoutTest,
                         ::testing::Values(ManagedCheckGroup{"LayoutArithmeticChecks", "Rows"},
                                           ManagedCheckGroup{"LayoutArithmeticChecks", "StartOffsets"},
                                           ManagedCheckGroup{"LayoutArithmeticChecks", "Grid"},
                                           ManagedCheckGroup{"LayoutArithmeticChecks", "GridCountBelowOne"},
                                           ManagedCheckGroup{"LayoutArithmeticChecks", "Fitters"},
                                           ManagedCheckGroup{"LayoutArithmeticChecks", "Scaler"},
                                           ManagedCheckGroup{"LayoutArithmeticChecks", "Scrolling"},
                                           ManagedCheckGroup{"LayoutComponentChecks", "Rows"},
                                           ManagedCheckGroup{"LayoutComponentChecks", "ColumnsAlignAndSkip"},
                                           ManagedCheckGroup{"LayoutComponentChecks", "ChildrenChangeBetweenRebuilds"},
                                           ManagedCheckGroup{"LayoutComponentChecks", "PlacementOutsideARebuild"},
                                           ManagedCheckGroup{"LayoutComponentChecks", "GroupLookUpsMatchEachChildsQueries"},
                                           ManagedCheckGroup{"LayoutComponentChecks", "Grid"},
                                           ManagedCheckGroup{"LayoutComponentChecks", "GridFixedCountZero"},
                                           ManagedCheckGroup{"LayoutComponentChecks", "Fitters"},
                                           ManagedCheckGroup{"LayoutComponentChecks", "Scaler"},
                                           ManagedCheckGroup{"LayoutComponentChecks", "SteadyFrames"},
                                           ManagedCheckGroup{"LayoutComponentChecks", "TextRow"},
                                           ManagedCheckGroup{"LayoutComponentChecks", "AxisValuesInOneLookUp"},
                                           ManagedCheckGroup{"LayoutComponentChecks", "EdgePlacement"},
                                           ManagedCheckGroup{"LayoutComponentChecks", "NativeGroupsMatchTheQueries"},
                                           ManagedCheckGroup{"LayoutComponentChecks", "VerticalValuesReadAlongsideMatchTheQueries"},
                                           ManagedCheckGroup{"ScrollViewChecks", "ElasticAndClampedDrags"},
                                           ManagedCheckGroup{"ScrollViewChecks", "Wheel"},
                                           ManagedCheckGroup{"ScrollViewChecks", "Coasting"},
                                           ManagedCheckGroup{"ScrollViewChecks", "Positions"}),
                         ManagedCheckGroupName);
}

namespace ui_layout_tests
{
// Stored values that would divide by zero are used in a sound form and
// reported once, naming the object.
TEST_F(UILayoutTest, AGridCountOfZeroLaysOutOneColumnAndIsReportedOnce)
{
    // A plain TEST_F has no parameter even on this parameterised fixture, and GetParam would fail,
    // so the class and the group are written out.
    EXPECT_EQ("", CallStringProbe("LayoutComponentChecks", "GridFixedCountZero")) << console.Text();
    // The text quotes the stored count, 0, and the one used instead, 1. Expecting a single match
    // makes a warning repeated on a later layout pass fail the test.
    EXPECT_EQ(1, console.Count("The grid layout of zero grid has a fixed count of 0: it lays out 1")) << console.Text();
}

TEST_F(UILayoutTest, AnAspectRatioOfZeroKeepsTheSizeWhereTheDerivedSizeIsInfiniteAndIsReportedOnce)
{
    EXPECT_EQ("", CallStringProbe("LayoutComponentChecks", "Fitters")) << console.Text();
    // The message has to name the object, here "kept", as well as the ratio, so a warning about
    // another fitter does not satisfy the count.
    EXPECT_EQ(1, console.Count("The aspect fitter of kept has an aspect ratio of 0: it keeps the size")) << console.Text();
}

TEST_F(UILayoutTest, AScaleFactorOfZeroReachesTheCanvasAnInfiniteOneGivesItOneAndTheFirstIsReported)
{
    EXPECT_EQ("", CallStringProbe("LayoutComponentChecks", "Scaler")) << console.Text();
    // Matches the whole message for the factor 0, including what the canvas does with it.
    EXPECT_EQ(1, console.Count("The canvas scaler of canvas computed a scale factor of 0: the canvas keeps its least factor"))
        << console.Text();
    // This shorter text is the start of the message above and matches a report of whatever factor.
    // With both counts at 1, the only report is the one for 0; a second one for the infinite
    // factor would make this count 2.
    EXPECT_EQ(1, console.Count("The canvas scaler of canvas computed a scale factor")) << console.Text();
}
}
