// A fixed scene drawn by the player at 256 x 256 and compared with a
// reference frame a person checked (BattleBoardReference.png beside this
// file): the engine's test board with the game's tile, obstacle, marker and
// unit meshes and materials, the sun and the sky, and no scripts
// (Tests/Common/BattleBoard).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Tests/Common/BattleBoardAssets.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/FramePixels.h"
#include "Tests/Common/TestPrograms.h"
#include "Tests/Common/TestTempFolder.h"

namespace battle_board_regression_tests
{
namespace fs = std::filesystem;

const int kFrameSize = 256;
// Each channel within 4 of the reference, at most 0.5% of the pixels beyond.
const int kChannelTolerance = 4;
const double kMostPixelsBeyond = 0.005;

fs::path Here()
{
    return fs::path(__FILE__).parent_path();
}

// The player's part, in a fresh process of this binary (RunTestInFreshProcess):
// the engine starts threads, which a child forked from this threaded process
// could not do safely. Its exit code is the launch's result.
void DrawTheBoardInThisProcess()
{
    const char* appFolder = getenv("ORVIX_BATTLE_BOARD_APP");
    const char* framesFolder = getenv("ORVIX_BATTLE_BOARD_FRAMES");
    if (appFolder == nullptr || framesFolder == nullptr)
        _exit(2);
    setenv("LP_NUM_THREADS", "0", 1);
    SetHeadlessDisplaySize(kFrameSize, kFrameSize);
    SetGLESFrameDumpFolder(framesFolder);
    int code = 1;
    if (PlayerLaunchEngine(EngineString(appFolder), []() { return StartGraphicsDevice(kRenderingAPIOpenGLES3); }) == 0)
    {
        // Rendered frames are presented as the next one begins.
        PlayerRunFrameLoop(false, 3);
        code = 0;
    }
    fflush(stdout);
    _exit(code);
}

TEST(BattleBoard, TheFixedSceneMatchesItsReferenceFrame)
{
    if (InFreshTestProcess())
        DrawTheBoardInThisProcess();
    const fs::path folder = MakeTestTempFolder("battle_board");
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(GatherBattleBoardAssets(folder / "Assets"));
    const fs::path app = folder / "app";
    ASSERT_EQ(0, RunDataBuilder({"--quiet", "--assets", (folder / "Assets").string(), (app / "Data").string()}, "/dev/null")
                     .exitCode);
    fs::copy(TestBuildFolder() / "Data" / "Managed", app / "Data" / "Managed", fs::copy_options::recursive);

    // The second frame: the first one has loaded the level.
    const fs::path frames = folder / "frames";
    fs::create_directory(frames);
    setenv("ORVIX_BATTLE_BOARD_APP", app.c_str(), 1);
    setenv("ORVIX_BATTLE_BOARD_FRAMES", frames.c_str(), 1);
    const ChildResult run = RunTestInFreshProcess("BattleBoard.TheFixedSceneMatchesItsReferenceFrame");
    unsetenv("ORVIX_BATTLE_BOARD_APP");
    unsetenv("ORVIX_BATTLE_BOARD_FRAMES");
    FramePixels frame, reference;
    const bool drawn = ReadFramePNG((frames / "frame_00001.png").string(), frame);
    const fs::path referencePath = Here() / "BattleBoardReference.png";
    // ORVIX_WRITE_REFERENCE=<file> keeps the frame for a person to check
    // before it replaces the reference.
    if (const char* keep = getenv("ORVIX_WRITE_REFERENCE"))
        WriteFramePNG(keep, frame);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    ASSERT_EQ(0, run.exitCode) << run.output;
    ASSERT_TRUE(drawn) << run.output;
    ASSERT_EQ(kFrameSize, frame.width);
    ASSERT_EQ(kFrameSize, frame.height);
    ASSERT_TRUE(ReadFramePNG(referencePath.string(), reference)) << referencePath;

    const size_t beyond = CountPixelsBeyond(frame, reference, kChannelTolerance);
    EXPECT_LE(double(beyond), kMostPixelsBeyond * kFrameSize * kFrameSize) << beyond << " pixels differ";
}
}
