// A script with OnRenderImage on the test board's main camera, built with
// the data builder and run by the player: the dumped frame is the camera's
// image inverted by the script.
#include "Tests/Tools/Player/BuiltPlayerSupport.h"

#include <fstream>
#include <sstream>

namespace image_filter_player_tests
{
using namespace built_player;

class ImageFilterPlayer : public AppFolderTest
{
protected:
    ImageFilterPlayer() : AppFolderTest("orvix_filter_player") {}
};

TEST_F(ImageFilterPlayer, AScriptOnTheCameraInvertsTheDumpedFrame)
{
    const fs::path scripts = BuildFolder() / "Tests" / "Mono" / "TestScripts.dll";
    ASSERT_TRUE(fs::exists(scripts)) << scripts;
    EXPECT_TRUE(BuildPlayerData(ORVIX_TEST_ASSETS, app,
                                {"--assembly", "TestScripts.dll", "--script",
                                 "Main Camera=TestScripts.InvertsImage@TestScripts.dll"}))
        << "see " << (app / "build.txt");
    std::error_code error;
    fs::copy_file(scripts, app / "Data" / "Managed" / "TestScripts.dll", fs::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_TRUE(RunPlayerDumpingFrames(app, 2)) << "see " << (app / "log.txt");

    PNGPixels frame;
    ASSERT_TRUE(ReadPNGPixels(app / "frames" / "frame_00001.png", frame));
    ASSERT_GT(frame.width, 0u);
    // The board's camera clears to (49, 77, 121): the script shows its inverse everywhere.
    const uint32_t points[][2] = {{frame.width / 2, frame.height / 2}, {0, 0}, {frame.width - 1, frame.height - 1}};
    for (const auto& point : points)
    {
        const uint8_t* pixel = frame.At(point[0], point[1]);
        EXPECT_NEAR(206, pixel[0], 1) << point[0] << "," << point[1];
        EXPECT_NEAR(178, pixel[1], 1) << point[0] << "," << point[1];
        EXPECT_NEAR(134, pixel[2], 1) << point[0] << "," << point[1];
    }
}

// The board's camera rendering into a fresh temporary texture each frame:
// after each present the next frame's first target change leaves the
// texture, whose contents are not needed, with no GL error.
TEST_F(ImageFilterPlayer, ACameraRenderingIntoTemporaryTexturesLogsNoGLError)
{
    const fs::path scripts = BuildFolder() / "Tests" / "Mono" / "TestScripts.dll";
    ASSERT_TRUE(fs::exists(scripts)) << scripts;
    EXPECT_TRUE(BuildPlayerData(ORVIX_TEST_ASSETS, app,
                                {"--assembly", "TestScripts.dll", "--script",
                                 "Main Camera=TestScripts.RendersIntoTemporaryTextures@TestScripts.dll"}))
        << "see " << (app / "build.txt");
    std::error_code error;
    fs::copy_file(scripts, app / "Data" / "Managed" / "TestScripts.dll", fs::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_TRUE(RunPlayerDumpingFrames(app, 5)) << "see " << (app / "log.txt");
    std::ifstream in(app / "log.txt");
    std::stringstream log;
    log << in.rdbuf();
    ASSERT_NE(std::string::npos, log.str().find("[frame ")) << log.str();
    EXPECT_EQ(std::string::npos, log.str().find("OpenGLES error")) << log.str();
}
}
