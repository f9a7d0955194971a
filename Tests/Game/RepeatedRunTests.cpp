// The player program on the shipped data at a fixed step from one seed: two
// runs with one input file give the same frames, the same mix and the same
// log but for the lines that report wall-clock durations; and one numbering
// joins the input file's frames, the log's "[frame n]" and frame_n.png.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/Common/TestPrograms.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace repeated_run_tests
{
namespace fs = std::filesystem;

// The only lines whose text differs between two such runs: each reports how
// long something took by the host's clock (after the "[frame n] " prefix,
// when the line has one).
const char* const kWallClockLinePrefixes[] = {
    "- Completed reload, in", // the script assemblies' load
    "UnloadTime:",            // a level's unloading
    "Total:",                 // the unused-asset sweep after it
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool IsWallClockLine(const std::string& line)
{
    std::string text = line;
    if (text.compare(0, 7, "[frame ") == 0 && text.find("] ") != std::string::npos)
        text.erase(0, text.find("] ") + 2);
    for (const char* prefix : kWallClockLinePrefixes)
        if (text.compare(0, std::string(prefix).size(), prefix) == 0)
            return true;
    return false;
}

// The log without the wall-clock lines; `left` counts the lines taken out.
std::string WithoutWallClockLines(const std::string& log, int& left)
{
    std::istringstream lines(log);
    std::string line, kept;
    left = 0;
    while (std::getline(lines, line))
    {
        if (IsWallClockLine(line))
            ++left;
        else
            kept += line + "\n";
    }
    return kept;
}

struct PlayerRun
{
    fs::path folder;
    std::string log;
    int exitCode = -1;
};

// Runs the player in `folder` (made here) on the built data:
// -batchmode -fixedstep 0.0333 -seed 7 -frames <frames> with the input file,
// dumping frames to folder/frames and the mix to folder/mix.wav. The runs
// go side by side, so each competes with the other for the machine.
std::vector<PlayerRun> RunSideBySide(const fs::path& root, int count, const fs::path& events, int frames)
{
    const fs::path player = MonoTest::BuildFolder() / "orvix-player";
    std::vector<PlayerRun> runs(static_cast<size_t>(count));
    std::vector<ProgramLaunch> launches;
    for (int i = 0; i < count; ++i)
    {
        PlayerRun& run = runs[static_cast<size_t>(i)];
        run.folder = root / ("run" + std::to_string(i));
        fs::create_directories(run.folder);
        const std::string own = run.folder.string();
        ProgramLaunch launch;
        launch.arguments = {player.string(), "-batchmode", "-fixedstep", "0.0333", "-seed", "7", "-frames",
                            std::to_string(frames), "-inputevents", events.string(), "-dumpframes", "frames",
                            "-dumpaudio", "mix.wav"};
        launch.variables = {"XDG_CONFIG_HOME=" + own, "XDG_CACHE_HOME=" + own, "LP_NUM_THREADS=0"};
        launch.folder = own;
        launch.outputFile = "log.txt";
        launches.push_back(launch);
    }
    const std::vector<ChildResult> results = RunProgramsSideBySide(launches);
    for (size_t i = 0; i < runs.size(); ++i)
    {
        runs[i].log = ReadFile(runs[i].folder / "log.txt");
        runs[i].exitCode = results[i].exitCode;
    }
    return runs;
}

std::string FrameName(int frame)
{
    char name[32];
    snprintf(name, sizeof(name), "frame_%05d.png", frame);
    return name;
}

// The shipped game from the title's tap (tap.events) into the first
// battle, whose music starts about frame 220.
TEST(RepeatedRun, TwoFixedStepRunsGiveTheSameFramesMixAndLogButForWallClockLines)
{
    const fs::path taps = fs::path(__FILE__).parent_path().parent_path().parent_path() / "tap.events";
    ASSERT_TRUE(fs::exists(taps)) << taps;
    const fs::path root = MakeTestTempFolder("repeated_run");
    ASSERT_FALSE(root.empty());
    const int frames = 300;
    const std::vector<PlayerRun> runs = RunSideBySide(root, 2, taps, frames);
    for (const PlayerRun& run : runs)
        ASSERT_EQ(0, run.exitCode) << run.log;

    for (int frame = 0; frame < frames; ++frame)
    {
        const std::string name = FrameName(frame);
        const std::string first = ReadFile(runs[0].folder / "frames" / name);
        ASSERT_FALSE(first.empty()) << name;
        ASSERT_TRUE(first == ReadFile(runs[1].folder / "frames" / name)) << name << " differs";
    }
    EXPECT_FALSE(fs::exists(runs[0].folder / "frames" / FrameName(frames)));

    // The mix follows game time: 301 fixed steps (with the start-up's unseen
    // frame) of 0.0333 s, in whole blocks, and the same samples.
    const std::string mix = ReadFile(runs[0].folder / "mix.wav");
    ASSERT_GT(mix.size(), 44u);
    EXPECT_TRUE(mix == ReadFile(runs[1].folder / "mix.wav")) << "the two mixes differ";
    const auto header = [&mix](size_t at, int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= uint32_t(static_cast<unsigned char>(mix[at + i])) << (8 * i);
        return value;
    };
    const uint32_t rate = header(24, 4);
    const uint32_t channels = header(22, 2);
    ASSERT_GT(rate * channels, 0u);
    const double seconds = double(mix.size() - 44) / (double(rate) * channels * 2.0);
    EXPECT_NEAR((frames + 1) * 0.0333, seconds, 0.03) << "the mix's length follows the frames";
    EXPECT_NE(std::string::npos, mix.find_first_not_of('\0', 44)) << "the battle's music is in the mix";

    int leftFirst = 0, leftSecond = 0;
    const std::string first = WithoutWallClockLines(runs[0].log, leftFirst);
    const std::string second = WithoutWallClockLines(runs[1].log, leftSecond);
    EXPECT_EQ(first, second);
    // The reload line and the title's unloading, at least.
    EXPECT_GE(leftFirst, 3) << runs[0].log;
    EXPECT_EQ(leftFirst, leftSecond);
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

// Frames count from 0 as they are presented: an event the input file gives
// at frame n reaches the game at the start of frame n, so it first shows in
// frame_n.png, and what is logged then starts with "[frame n]".
TEST(RepeatedRun, AnInputEventAtFrameNFirstShowsInFrameNAndIsLoggedThere)
{
    const fs::path root = MakeTestTempFolder("frame_numbers");
    ASSERT_FALSE(root.empty());
    // The title is still from frame 50 on; the finger presses its start button.
    const fs::path events = root / "events.txt";
    std::ofstream(events) << "60 touch down 0 320 240\n64 memorywarning\n";
    const std::vector<PlayerRun> runs = RunSideBySide(root, 1, events, 70);
    const PlayerRun& run = runs[0];
    ASSERT_EQ(0, run.exitCode) << run.log;
    const fs::path frames = run.folder / "frames";
    EXPECT_TRUE(ReadFile(frames / FrameName(58)) == ReadFile(frames / FrameName(59))) << "the title rests";
    EXPECT_FALSE(ReadFile(frames / FrameName(59)) == ReadFile(frames / FrameName(60))) << "the press shows in frame 60";
    EXPECT_NE(std::string::npos, run.log.find("\n[frame 64] WARNING -> applicationDidReceiveMemoryWarning()\n")) << run.log;
    // -frames 70: frames 0 to 69, and the end is said in the last.
    EXPECT_TRUE(fs::exists(frames / FrameName(0)));
    EXPECT_TRUE(fs::exists(frames / FrameName(69)));
    EXPECT_FALSE(fs::exists(frames / FrameName(70)));
    EXPECT_NE(std::string::npos, run.log.find("\n[frame 69] -> applicationWillTerminate()\n")) << run.log;
    std::error_code ignored;
    fs::remove_all(root, ignored);
}
}
