// The built player on the recording Metal layer: with a recording folder it
// renders through the Metal device and writes a log per committed frame;
// with a folder it cannot write it takes OpenGL ES.
#include <fstream>
#include <sstream>

#include "Tests/Tools/Player/BuiltPlayerSupport.h"

namespace metal_recording_player_tests
{
namespace fs = std::filesystem;
using built_player::BuildFolder;

class MetalRecordingPlayer : public built_player::AppFolderTest
{
protected:
    MetalRecordingPlayer() : AppFolderTest("orvix_metal_player") {}

    // Runs the player for five frames with ORVIX_METAL_RECORDING set to `folder`.
    bool RunFiveFrames(const fs::path& folder)
    {
        std::error_code error;
        fs::copy_file(BuildFolder() / "orvix-player", app / "orvix-player", fs::copy_options::overwrite_existing, error);
        return RunPlayerIn(app.string(), {"-frames", "5"}, (app / "log.txt").string(),
                           {"ORVIX_METAL_RECORDING=" + folder.string()})
                   .exitCode == 0;
    }
    std::string Read(const fs::path& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(MetalRecordingPlayer, FiveFramesWriteFrameLogsWithARenderPassAndACommit)
{
    ASSERT_TRUE(built_player::BuildPlayerData(ORVIX_TEST_ASSETS, app)) << Read(app / "build.txt");
    const fs::path recording = app / "recording";
    ASSERT_TRUE(RunFiveFrames(recording)) << Read(app / "log.txt");
    const std::string log = Read(app / "log.txt");
    EXPECT_NE(log.find("Initializing Metal device caps"), std::string::npos) << log;
    int frames = 0;
    int presented = 0;
    for (int number = 1; fs::exists(recording / ("frame_0000" + std::to_string(number) + ".log")); ++number)
    {
        const std::string text = Read(recording / ("frame_0000" + std::to_string(number) + ".log"));
        EXPECT_NE(text.find("commandBuffer.renderCommandEncoder"), std::string::npos) << number;
        presented += text.find("commandBuffer.presentDrawable") != std::string::npos ? 1 : 0;
        const size_t last = text.rfind("commandBuffer.commit\n");
        EXPECT_TRUE(last != std::string::npos && last + 21 == text.size()) << number << "\n" << text;
        ++frames;
    }
    EXPECT_GE(frames, 5);
    // The first frame is rendered before the application is active; the rest reach the display.
    EXPECT_GE(presented, 4);
}

TEST_F(MetalRecordingPlayer, AFolderThatCannotBeWrittenIsReportedAndOpenGLESIsTaken)
{
    ASSERT_TRUE(built_player::BuildPlayerData(ORVIX_TEST_ASSETS, app)) << Read(app / "build.txt");
    std::ofstream(app / "blocker") << "a file, not a folder";
    ASSERT_TRUE(RunFiveFrames(app / "blocker" / "recording")) << Read(app / "log.txt");
    const std::string log = Read(app / "log.txt");
    EXPECT_NE(log.find("Metal recording folder"), std::string::npos) << log;
    EXPECT_EQ(log.find("Initializing Metal device caps"), std::string::npos) << log;
    EXPECT_NE(log.find("OpenGL ES 3.0"), std::string::npos) << log;
}
} // namespace metal_recording_player_tests
