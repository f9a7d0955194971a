/*
 * Launches the player with the test scripts and runs one managed check method per test. A probe
 * answers with its failures as text, so an empty string passes, and the captured console is
 * printed when it does not. The strings given to Probe are method names of the managed class, so a
 * renamed method has to be changed here too.
 */
#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace image_geometry_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/ImageGeometryChecks.cs.
class ImageGeometryTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no probe is called without a
    // running player.
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text(); }
    static std::string Probe(const char* method) { return CallStringProbe("ImageGeometryChecks", method); }

    CapturedConsole console;
};

TEST_F(ImageGeometryTest, AStretchedQuadRunsFromBottomLeftClockwiseOverTheDrawingBounds)
{
    EXPECT_EQ("", Probe("Stretched")) << console.Text();
}

TEST_F(ImageGeometryTest, BordersThatDoNotFitShrinkTogetherOnTheirAxis)
{
    EXPECT_EQ("", Probe("BorderFitting")) << console.Text();
}

TEST_F(ImageGeometryTest, ASlicedMeshHasNineCellsOnTheBorderLines)
{
    EXPECT_EQ("", Probe("Sliced")) << console.Text();
}

TEST_F(ImageGeometryTest, ATiledMeshRepeatsTheCentreUpToAHundredTilesAnAxis)
{
    EXPECT_EQ("", Probe("TiledMesh")) << console.Text();
}

TEST_F(ImageGeometryTest, TileStepsLostToRoundingStillEndTheLoops)
{
    EXPECT_EQ("", Probe("TinyTileStepsEnd")) << console.Text();
}

TEST_F(ImageGeometryTest, FilledMeshesCutStraightOrRadially)
{
    EXPECT_EQ("", Probe("FilledMesh")) << console.Text();
}

TEST_F(ImageGeometryTest, ARadialFillStartOutsideItsRangeIsClamped)
{
    EXPECT_EQ("", Probe("FillStartOutOfRange")) << console.Text();
}

TEST_F(ImageGeometryTest, HitPointsMapIntoTheSpritesPixelsByDrawMode)
{
    EXPECT_EQ("", Probe("HitMapping")) << console.Text();
}
} // namespace image_geometry_tests
