#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "Tests/Common/TestPrograms.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace played_battle_tests
{
namespace fs = std::filesystem;

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The engine reports how long loading and unloading took by the host's
// clock; those durations are the only wall-clock values in the log.
std::string WithoutDurations(const std::string& log)
{
    static const std::regex timing("^((?:\\[frame [0-9]+\\] )?(?:UnloadTime:|Total:|- Completed reload, in)).*$",
                                   std::regex::multiline);
    return std::regex_replace(log, timing, "$1 <duration>");
}

// The player program on the shipped data, its frames at a fixed step from a
// fixed seed, played by a person's taps (Tests/Game/PlayedBattle.txt) from
// the deployment through four turns to the first battle's end: deploying the
// squad, selecting units, dragging a card from the hand onto a tile, moving
// and ending turns. Two runs side by side write the same log.
TEST(PlayedBattle, TapsPlayTheFirstBattleToItsEndTheSameWayTwice)
{
    const fs::path player = MonoTest::BuildFolder() / "orvix-player";
    ASSERT_TRUE(fs::exists(player)) << player;
    const fs::path taps = fs::path(__FILE__).parent_path() / "PlayedBattle.txt";
    ASSERT_TRUE(fs::exists(taps)) << taps;
    const fs::path folder = MakeTestTempFolder("played_battle");
    ASSERT_FALSE(folder.empty());

    std::vector<ProgramLaunch> launches;
    for (const char* run : {"a", "b"})
    {
        // Each run keeps its preferences and crash reports in a folder of its own.
        fs::create_directory(folder / run);
        const std::string own = (folder / run).string();
        ProgramLaunch launch;
        launch.arguments = {player.string(), "-batchmode", "-fixedstep", "0.0333", "-seed", "7", "-inputevents",
                            taps.string(), "-frames", "2000"};
        // No rasteriser worker thread: one can still be unlocking a fence the drawing thread frees.
        launch.variables = {"XDG_CONFIG_HOME=" + own, "XDG_CACHE_HOME=" + own, "LP_NUM_THREADS=0"};
        launch.outputFile = own + ".log";
        launches.push_back(launch);
    }
    const std::vector<ChildResult> runs = RunProgramsSideBySide(launches);
    const std::string first = ReadFile(folder / "a.log");
    const std::string second = ReadFile(folder / "b.log");
    // -1 when a run died of a signal.
    EXPECT_EQ(0, runs[0].exitCode) << "the first run's exit status; its log:\n" << first;
    EXPECT_EQ(0, runs[1].exitCode) << "the second run's exit status; its log:\n" << second;
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    // Taps deploy the squad round the start; the panel's button ends the
    // deployment. Played, the damage card selects its unit again to show the bonus.
    EXPECT_EQ(1u, CountOf(first, "[frame 251] Unit Soldier(Clone) deployed on tile 17 at (0.75, 1.73)\n")) << first;
    EXPECT_EQ(1u, CountOf(first, "[frame 257] Unit Soldier(Clone) deployed on tile 21 at (1.5, 1.3)\n")) << first;
    EXPECT_EQ(1u, CountOf(first, "[frame 263] Unit Scout(Clone) deployed on tile 20 at (1.5, 0.43)\n")) << first;
    EXPECT_EQ(1u, CountOf(first, "[frame 295] Unit Scout(Clone) selected on tile 20 at (1.5, 0.43)\n")) << first;
    EXPECT_EQ(2u, CountOf(first, "Unit Soldier(Clone) selected on tile 21 at (1.5, 1.3)\n")) << first;
    EXPECT_EQ(1u, CountOf(first, "Card Card1(Clone) played for Soldier(Clone)\n")) << first;
    EXPECT_EQ(1u, CountOf(first, "Unit Soldier(Clone) moves to tile 31 at (3, 0.43)\n")) << first;
    EXPECT_EQ(1u, CountOf(first, "Unit Scout(Clone) moves to tile 41 at (5.25, 0)\n")) << first;
    EXPECT_EQ(1u, CountOf(first, "Unit Scout(Clone) moves to tile 52 at (7.5, -0.43)\n")) << first;
    EXPECT_EQ(3u, CountOf(first, "End of turn asked for ")) << first;
    EXPECT_EQ(3u, CountOf(first, "AI faction turn")) << first;
    EXPECT_EQ(1u, CountOf(first, "[frame 1946] Level 1 cleared: the battle is won\n")) << first;
    // The next level waits for its own deployment.
    EXPECT_EQ(1u, CountOf(first, "[frame 1977] Faction Player deploys 3 units\n")) << first;
    EXPECT_EQ(0u, CountOf(first, "taken back")) << first;
    EXPECT_EQ(0u, CountOf(first, "Exception")) << first;
    // The chunk prefabs' tiles name the anchor script of a later child: the
    // resource load keeps their fields until the whole prefab is in.
    EXPECT_EQ(0u, CountOf(first, "Recursive Serialization")) << first;
    EXPECT_EQ(WithoutDurations(first), WithoutDurations(second));
}

// Under an X server the player shows the battle in a window: clicks deploy
// the squad, and a click on a unit's tile then selects it. The script waits
// on the log, not on the clock, so a slow machine only takes longer; every
// wait is bounded.
TEST(PlayedBattle, UnderAnXServerAClickOnAUnitSelectsIt)
{
    const std::string xvfbRun = ProgramOnPath("xvfb-run");
    if (xvfbRun.empty() || ProgramOnPath("xdotool").empty())
        GTEST_SKIP() << "xvfb-run and xdotool are installed by scripts/install-deps.sh";
    const fs::path player = MonoTest::BuildFolder() / "orvix-player";
    ASSERT_TRUE(fs::exists(player)) << player;
    const fs::path folder = MakeTestTempFolder("clicked_battle");
    ASSERT_FALSE(folder.empty());

    // Points on the 640 x 480 window (Campaign.TheFirstBattlesTilesOnThePlayersScreen):
    // the deployment tiles 17 (320, 218), 21 (345, 229) and 20 (347, 252),
    // the deployment panel's action button (450, 435). The battle then
    // begins with the Scout selected, and a click on the Soldier on tile 21
    // selects it. A click that is not taken (the board still covered, the
    // dealt hand holding the input) is repeated until the log shows it. The
    // player's path is the script's argument, never its text.
    std::ofstream(folder / "clicked.sh") <<
        "\"$1\" -fixedstep 0.0333 -seed 7 > clicked.txt 2>&1 &\n"
        "pid=$!\n"
        "window=$(timeout 60 xdotool search --sync --name '^orvix-player$' | head -1)\n"
        "click() {\n"
        "  for try in $(seq 1 30); do\n"
        "    grep -q \"$3\" clicked.txt && return\n"
        "    xdotool mousemove --window \"$window\" $1 $2 mousedown 1 sleep 0.2 mouseup 1\n"
        "    for i in $(seq 1 30); do grep -q \"$3\" clicked.txt && return; sleep 0.1; done\n"
        "  done\n"
        "}\n"
        "for i in $(seq 1 1200); do grep -q 'Faction Player deploys 3 units' clicked.txt && break; sleep 0.1; done\n"
        "click 320 218 'deployed on tile 17 '\n"
        "click 345 229 'deployed on tile 21 '\n"
        "click 347 252 'deployed on tile 20 '\n"
        "click 450 435 'Unit Scout(Clone) selected on tile'\n"
        "click 345 229 'Soldier(Clone) selected on tile 21'\n"
        "kill -TERM $pid\n"
        "wait $pid\n"
        "echo \"exit code $?\" >> clicked.txt\n";
    ProgramLaunch clicking;
    clicking.arguments = {xvfbRun, "-a", "sh", "clicked.sh", player.string()};
    clicking.variables = {"XDG_CONFIG_HOME=" + folder.string(), "LP_NUM_THREADS=0"};
    clicking.folder = folder.string();
    clicking.outputFile = "xvfb.txt";
    const int result = RunProgram(clicking).exitCode;
    const std::string xvfb = ReadFile(folder / "xvfb.txt");
    const std::string clicked = ReadFile(folder / "clicked.txt");
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    ASSERT_EQ(0, result) << xvfb;
    EXPECT_NE(std::string::npos, clicked.find("Window: 640x480 on display ")) << clicked;
    EXPECT_EQ(1u, CountOf(clicked, "Unit Soldier(Clone) deployed on tile 17 at (0.75, 1.73)\n")) << clicked;
    EXPECT_EQ(1u, CountOf(clicked, "Unit Soldier(Clone) deployed on tile 21 at (1.5, 1.3)\n")) << clicked;
    EXPECT_EQ(1u, CountOf(clicked, "Unit Scout(Clone) deployed on tile 20 at (1.5, 0.43)\n")) << clicked;
    EXPECT_EQ(0u, CountOf(clicked, "taken back")) << clicked;
    EXPECT_EQ(1u, CountOf(clicked, "Unit Soldier(Clone) selected on tile 21 at (1.5, 1.3)\n")) << clicked;
    EXPECT_NE(std::string::npos, clicked.find("exit code 0")) << clicked;
}
}
