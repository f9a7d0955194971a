// The start of the shipped game: the player on the built data for a few
// frames reports no shader of the data as unsupported on this device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Tests/Common/TestPrograms.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace startup_log_tests
{
namespace fs = std::filesystem;

TEST(GameStartup, NoShippedShaderIsReportedUnsupported)
{
    const fs::path folder = MakeTestTempFolder("game_startup");
    ASSERT_FALSE(folder.empty());
    const fs::path player = MonoTest::BuildFolder() / "orvix-player";
    ProgramLaunch launch;
    launch.arguments = {player.string(), "-batchmode", "-frames", "30"};
    launch.variables = {"XDG_CONFIG_HOME=" + folder.string(), "LP_NUM_THREADS=0"};
    launch.outputFile = (folder / "log.txt").string();
    const int status = RunProgram(launch).exitCode;
    std::ifstream in(folder / "log.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    ASSERT_EQ(0, status) << log;
    // The shaders were built for a real device.
    EXPECT_NE(std::string::npos, log.find("Creating OpenGL ES 3.0 graphics device")) << log;
    EXPECT_EQ(std::string::npos, log.find("Shader Unsupported")) << log;
}
}
