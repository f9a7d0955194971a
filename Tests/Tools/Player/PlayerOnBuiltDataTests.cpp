// The player started on data the builder wrote: the start-up loads the
// managers and the first level, frames run headless, and the player quits
// cleanly.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Runtime/Scene/Player/PlayerSettingsAccess.h"
#include "Runtime/Scene/Player/PlayerStartup.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Settings/BuildSettings.h"

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/TestPrograms.h"
#include "Tests/Common/TestTempFolder.h"

namespace player_on_built_data_tests
{
namespace fs = std::filesystem;

namespace
{
class PlayerOnBuiltData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (InFreshTestProcess())
        {
            // A test's run of the player in a process of its own, on the data
            // of the test that started it.
            const char* parentApp = getenv(kAppVariable);
            ASSERT_NE(nullptr, parentApp);
            app = parentApp;
            return;
        }
        const fs::path builder = TestBuildFolder() / "Tools" / "orvix-databuilder";
        ASSERT_TRUE(fs::exists(builder)) << builder;
        app = MakeTestTempFolder("orvix_player_data");
        ASSERT_FALSE(app.empty());
        const ChildResult built = RunDataBuilder({"--assets", ORVIX_TEST_ASSETS, (app / "Data").string()}, "");
        ASSERT_EQ(0, built.exitCode) << built.output;
        ASSERT_TRUE(fs::exists(app / "Data" / "mainData"));
        // The managed assemblies the build put beside its own data.
        fs::copy(TestBuildFolder() / "Data" / "Managed", app / "Data" / "Managed", fs::copy_options::recursive);
    }
    void TearDown() override
    {
        std::error_code ignored;
        if (!InFreshTestProcess())
            fs::remove_all(app, ignored);
    }

    // Runs this test again in a fresh process on this data: the engine starts
    // threads, which a child forked from this threaded process could not do
    // safely. The child's output from its test body on.
    ChildResult RunThisTestInFreshProcess()
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        setenv(kAppVariable, app.c_str(), 1);
        ChildResult run = RunTestInFreshProcess(std::string(test->test_suite_name()) + "." + test->name());
        unsetenv(kAppVariable);
        run.output = TestBodyOutput(run.output);
        return run;
    }
    // In the fresh process: ends it with the run's code, past the test framework.
    [[noreturn]] static void EndFreshProcess(int code)
    {
        fflush(stdout);
        _exit(code);
    }

    static constexpr const char* kAppVariable = "ORVIX_PLAYER_TEST_APP";
    fs::path app;
};

// Exit codes of the in-process run, one per check, so a failure names itself.
enum
{
    kRunOk = 0,
    kLaunchFailed = 20,
    kNoBuildSettings,
    kWrongLevelName,
    kNoBoard,
    kWrongBoardChildren,
    kMarkerMissing,
    kNoScoreboard,
    kNoFrames,
    kCleanupRefused,
    kObjectsLeft
};

TEST_F(PlayerOnBuiltData, StartUpLoadsTheFirstLevelRunsFramesAndCleansUp)
{
    if (InFreshTestProcess())
        EndFreshProcess([this]() {
            if (PlayerLaunchEngine(app.string().c_str()) != 0)
                return int(kLaunchFailed);
            const BuildSettings* build = GetBuildSettingsPtr();
            if (build == nullptr || !GetPlayerSettingsAccess().HasBuildSettings())
                return int(kNoBuildSettings);
            if (GetLoadedLevelName() != "Board" || GetLoadedLevelIndex() != 0)
                return int(kWrongLevelName);
            Transform* board = Transform::FindFromRoot("Board");
            if (board == nullptr || !board->GetGameObject().IsActiveInHierarchy())
                return int(kNoBoard);
            if (board->GetChildrenCount() != 3 || board->GetChild(0).GetGameObject().GetName() != EngineString("Cell 0"))
                return int(kWrongBoardChildren);
            if (Transform::FindFromRoot("Board/Cell 2/Marker") == nullptr)
                return int(kMarkerMissing);
            if (Transform::FindFromRoot("Scoreboard") == nullptr)
                return int(kNoScoreboard);
            PlayerRunFrameLoop(true, 5);
            const TimeManager* time = GetTimeManagerPtr();
            if (time == nullptr || time->GetFrameCount() < 5)
                return int(kNoFrames);
            if (!CleanupPlayer(true))
                return int(kCleanupRefused);
            if (Object::GetLoadedObjectCount() != 0)
                return int(kObjectsLeft);
            return int(kRunOk);
        }());
    const ChildResult run = RunThisTestInFreshProcess();
    EXPECT_EQ(int(kRunOk), run.exitCode) << run.output;
    // The managed runtime starts first, then the engine.
    EXPECT_EQ(0u, run.output.find("Mono path[0] = '" + (app / "Data" / "Managed").string() + "'\n")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Initialize engine version: 5.0.0f4 (")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("rror")) << run.output;
}

// The built program: started next to the data, it runs until told to stop
// and then quits cleanly with code 0.
TEST_F(PlayerOnBuiltData, ThePlayerProgramRunsUntilStoppedAndExitsCleanly)
{
    const fs::path player = TestBuildFolder() / "orvix-player";
    ASSERT_TRUE(fs::exists(player)) << player;
    fs::copy_file(player, app / "orvix-player");
    ProgramLaunch launch;
    launch.arguments = {(app / "orvix-player").string(), "-batchmode"};
    launch.errorsToOutput = true;
    // Once the engine reported in, let it run frames for a moment, then ask it to stop.
    ChildResult run = RunProgram(launch, [](pid_t pid, const std::string& output) {
        if (output.find("Initialize engine version:") == std::string::npos)
            return false;
        usleep(300 * 1000);
        kill(pid, SIGTERM);
        return true;
    });
    EXPECT_FALSE(run.signalled) << run.output;
    EXPECT_EQ(0, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Initialize engine version: 5.0.0f4 (")) << run.output;
    // The graphics device prints the driver's extension list (GL_KHR_no_error,
    // GL_EXT_texture_mirror_clamp_to_edge...) between these two lines.
    std::string reports = run.output;
    const size_t listStart = reports.find("GLES:     ");
    const size_t listEnd = reports.find("Creating OpenGL ES");
    if (listStart != std::string::npos && listEnd != std::string::npos && listEnd > listStart)
        reports.erase(listStart, listEnd - listStart);
    EXPECT_EQ(std::string::npos, reports.find("rror")) << run.output;
}

TEST_F(PlayerOnBuiltData, WithoutMainDataThePlayerStillFailsAsBefore)
{
    if (InFreshTestProcess())
        EndFreshProcess(PlayerLaunchEngine(app.string().c_str()));
    fs::remove(app / "Data" / "mainData");
    const ChildResult run = RunThisTestInFreshProcess();
    EXPECT_EQ(1, run.exitCode);
    const std::string managed = (app / "Data" / "Managed").string();
    EXPECT_EQ("Mono path[0] = '" + managed + "'\nMono config path = '" + managed +
                  "'\nNo mainData file was found, quitting player!\n   engine intialization failed\n",
              run.output);
}
// Frames render through the level's main camera: with "-dumpframes" the
// player writes each presented frame as PNG, cleared to the camera's
// background colour, and "-frames" stops it.
TEST_F(PlayerOnBuiltData, DumpedFramesShowTheMainCamerasBackground)
{
    const fs::path player = TestBuildFolder() / "orvix-player";
    ASSERT_TRUE(fs::exists(player)) << player;
    fs::copy_file(player, app / "orvix-player");
    const fs::path frames = app / "frames";
    fs::create_directory(frames);
    EXPECT_EQ(0, RunPlayerIn(app.string(), {"-dumpframes", frames.string(), "-frames", "3"}, (app / "log.txt").string(),
                             {"LP_NUM_THREADS=0"})
                     .exitCode);
    const fs::path first = frames / "frame_00000.png";
    ASSERT_TRUE(fs::exists(first));

    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(0, png_image_begin_read_from_file(&image, first.string().c_str()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_NE(0, png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    ASSERT_GT(image.width, 0u);
    const size_t centre = (size_t(image.height / 2) * image.width + image.width / 2) * 4;
    EXPECT_NEAR(49, pixels[centre], 1);
    EXPECT_NEAR(77, pixels[centre + 1], 1);
    EXPECT_NEAR(121, pixels[centre + 2], 1);
    EXPECT_EQ(255, pixels[centre + 3]) << "a presented frame is opaque";
}

// "-inputevents": the file's events reach the application before the frame
// they name; a file that cannot be read stops the program at once.
TEST_F(PlayerOnBuiltData, AnInputEventFileIsPlayedIntoTheFrames)
{
    const fs::path player = TestBuildFolder() / "orvix-player";
    ASSERT_TRUE(fs::exists(player)) << player;
    fs::copy_file(player, app / "orvix-player");
    std::ofstream(app / "events.txt") << "# memory warnings before frames 0 and 1\n0 memorywarning\n1 memorywarning\n"
                                         "7 memorywarning\n";
    const std::string log = (app / "log.txt").string();
    const auto run = [&](const char* events) {
        return RunPlayerIn(app.string(), {"-batchmode", "-frames", "4", "-inputevents", events}, log, {"LP_NUM_THREADS=0"})
            .exitCode;
    };
    EXPECT_EQ(0, run("events.txt"));
    std::ifstream in(log);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t warnings = 0;
    for (size_t at = output.find("WARNING -> applicationDidReceiveMemoryWarning()"); at != std::string::npos;
         at = output.find("WARNING -> applicationDidReceiveMemoryWarning()", at + 1))
        ++warnings;
    EXPECT_EQ(2u, warnings) << "frame 7 is never reached: " << output;

    EXPECT_NE(0, run("missing.txt"));
}
}
} // namespace player_on_built_data_tests
