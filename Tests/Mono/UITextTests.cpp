/*
 * Runs the managed text checks one group per test, each in a newly launched player, and expects an
 * empty answer; the captured console is printed only when an expectation fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace ui_text_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/UITextChecks.cs.
class UITextTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text(); }
    static std::string Probe(const char* method) { return CallStringProbe("UITextChecks", method); }

    // Both members are constructed before SetUp, so the limit and the capture are in place when
    // the player launches.
    ScopedTextureLimit textureLimit;
    CapturedConsole console;
};

TEST_F(UITextTest, ADynamicFontIsGeneratedAtTheCanvasScaleAndScaledBack)
{
    EXPECT_EQ("", Probe("Density")) << console.Text();
}

TEST_F(UITextTest, AnchorsNameAPointOfTheUnitSquareAndTheSnappedCorner)
{
    EXPECT_EQ("", Probe("Anchors")) << console.Text();
}

TEST_F(UITextTest, SettersMarkOnlyRealChangesAndLayoutAsksItsOwnGenerator)
{
    EXPECT_EQ("", Probe("Setters")) << console.Text();
}

TEST_F(UITextTest, TheTrackerTellsTheTextsOfARebuiltFont)
{
    EXPECT_EQ("", Probe("Tracker")) << console.Text();
}

TEST_F(UITextTest, ATextureImageDrawsItsRectOfTheTextureEvenSized)
{
    EXPECT_EQ("", Probe("TextureImages")) << console.Text();
}
} // namespace ui_text_tests
