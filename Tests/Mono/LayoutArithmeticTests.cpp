/*
 * Runs each named group of layout checks as a test of its own, in a player launched by the
 * fixture, and passes when the managed method returns an empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "Tests/Common/ManagedCheckGroup.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace layout_arithmetic_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/LayoutArithmeticChecks.cs.
class LayoutArithmeticTest : public ::testing::TestWithParam<ManagedCheckGroup>
{
protected:
    // A fatal failure here keeps the test body from running, so no probe is called without a
    // player. The console is a member and so already captures during the launch.
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text(); }

    CapturedConsole console;
};

TEST_P(LayoutArithmeticTest, Holds)
{
    EXPECT_EQ("", CallStringProbe(GetParam().checkClass, GetParam().group)) << console.Text();
}

// A group runs only if it has an entry in this list.
INSTANTIATE_TEST_SUITE_P(Layout, LayoutArithmeticTest,
                         ::testing::Values(ManagedCheckGroup{"LayoutArithmeticChecks", "Rows"},
                                           ManagedCheckGroup{"LayoutArithmeticChecks", "StartOffsets"},
                                           ManagedCheckGroup{"LayoutArithmeticChecks", "Grid"},
                                           ManagedCheckGroup{"LayoutArithmeticChecks", "GridCountBelowOne"},
                                           ManagedCheckGroup{"LayoutArithmeticChecks", "Fitters"},
                                           ManagedCheckGroup{"LayoutArithmeticChecks", "Scaler"},
                                           ManagedCheckGroup{"LayoutArithmeticChecks", "Scrolling"}),
                         ManagedCheckGroupName);
}
