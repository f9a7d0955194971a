/*
 * Runs the managed checks of the image component, one probe per test, with an empty report as
 * success. Where a check is expected to log, the test also counts the messages in the captured
 * console, which the report alone would not show.
 */
#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace image_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/ImageChecks.cs.
class ImageTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text(); }
    static std::string Probe(const char* method) { return CallStringProbe("ImageChecks", method); }

    CapturedConsole console;
};

TEST_F(ImageTest, PropertiesStoreOnlyChangesAndMarkWhatTheyAffect)
{
    EXPECT_EQ("", Probe("Properties")) << console.Text();
}

TEST_F(ImageTest, NativeAndPreferredSizesComeFromTheSprite)
{
    EXPECT_EQ("", Probe("Sizes")) << console.Text();
}

TEST_F(ImageTest, TheDrawModeChoosesTheMeshOfTheActiveSprite)
{
    EXPECT_EQ("", Probe("Meshes")) << console.Text();
}

TEST_F(ImageTest, AnImageAddedAloneGetsTheCanvasRendererItDrawsThrough)
{
    EXPECT_EQ("", Probe("AddedWithoutItsRenderer")) << console.Text();
    // An exception that is logged and not passed on to the probe would leave the report empty, so
    // the console is searched as well.
    EXPECT_EQ(0, console.Count("NullReferenceException")) << console.Text();
}

TEST_F(ImageTest, StoredFillValuesOutOfRangeAreRepairedNamingTheImage)
{
    EXPECT_EQ("", Probe("Repairs")) << console.Text();
    // The counts are exact, so a repair that is skipped and a repair that is reported twice both
    // fail.
    EXPECT_EQ(4, console.Count("Image 'repaired': stored fill start")) << console.Text();
    EXPECT_EQ(3, console.Count("Image 'repaired': stored fill fraction")) << console.Text();
}

TEST_F(ImageTest, TheAlphaHitTestSamplesTheSpriteUnderThePoint)
{
    EXPECT_EQ("", Probe("HitTest")) << console.Text();
    EXPECT_EQ(1, console.Count("cannot read the sprite's texture")) << console.Text();
}
} // namespace image_tests
