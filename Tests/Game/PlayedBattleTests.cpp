#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>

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
// fixed seed, played by a person's taps (Tests/Game/PlayedBattle.txt) through
// five turns to the first battle's end: selecting units, dragging a card
// from the hand onto a tile, moving, attacking and ending turns. Two runs side by side write the same log.
TEST(PlayedBattle, TapsPlayTheFirstBattleToItsEndTheSameWayTwice)
{
    const fs::path player = MonoTest::BuildFolder() / "orvix-player";
    ASSERT_TRUE(fs::exists(player)) << player;
    const fs::path taps = fs::path(__FILE__).parent_path() / "PlayedBattle.txt";
    ASSERT_TRUE(fs::exists(taps)) << taps;
    const fs::path folder = MakeTestTempFolder("played_battle");
    ASSERT_FALSE(folder.empty());

    std::ostringstream command;
    for (const char* run : {"a", "b"})
    {
        // Each run keeps its preferences in a folder of its own.
        fs::create_directory(folder / run);
        command << "XDG_CONFIG_HOME='" << (folder / run).string() << "' LP_NUM_THREADS=1 '" << player.string()
                << "' -batchmode -fixedstep 0.0333 -seed 7 -inputevents '" << taps.string() << "' -frames 3131 > '"
                << (folder / run).string() << ".log' 2>&1 & ";
    }
    command << "wait";
    EXPECT_EQ(0, system(command.str().c_str()));
    const std::string first = ReadFile(folder / "a.log");
    const std::string second = ReadFile(folder / "b.log");
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    // Played, the damage card selects its unit again to show the bonus.
    EXPECT_EQ(2u, CountOf(first, "Unit Soldier(Clone) selected on tile 27 at (1.5, 2.17)\n")) << first;
    EXPECT_EQ(1u, CountOf(first, "Card Card1(Clone) played for Soldier(Clone)\n")) << first;
    EXPECT_EQ(1u, CountOf(first, "Unit Soldier(Clone) moves to tile 24 at (1.5, 3.9)\n")) << first;
    EXPECT_EQ(1u, CountOf(first, "Unit Scout(Clone) moves to tile 45 at (3, 4.76)\n")) << first;
    EXPECT_EQ(1u, CountOf(first, "Unit Soldier(Clone) moves to tile 62 at (4.5, 3.9)\n")) << first;
    EXPECT_EQ(1u, CountOf(first, "Attack of Soldier(Clone) on Trooper(Clone): ")) << first;
    EXPECT_EQ(4u, CountOf(first, "End of turn asked for ")) << first;
    EXPECT_EQ(4u, CountOf(first, "AI faction turn")) << first;
    EXPECT_EQ(1u, CountOf(first, "Level 1 cleared: the battle is won\n")) << first;
    EXPECT_EQ(0u, CountOf(first, "Exception")) << first;
    EXPECT_EQ(WithoutDurations(first), WithoutDurations(second));
}

// Under an X server the player shows the battle in a window, and a click on
// a unit's tile selects it. The script waits on the log, not on the clock, so
// a slow machine only takes longer; every wait is bounded.
TEST(PlayedBattle, UnderAnXServerAClickOnAUnitSelectsIt)
{
    if (system("command -v xvfb-run > /dev/null && command -v xdotool > /dev/null") != 0)
        GTEST_SKIP() << "xvfb-run and xdotool are installed by scripts/install-deps.sh";
    const fs::path player = MonoTest::BuildFolder() / "orvix-player";
    ASSERT_TRUE(fs::exists(player)) << player;
    const fs::path folder = MakeTestTempFolder("clicked_battle");
    ASSERT_FALSE(folder.empty());

    // The battle begins with the Scout selected; the Soldier beside the start
    // stands on tile 27, at (344, 208) on the 640 x 480 window
    // (Campaign.TheFirstBattlesTilesOnThePlayersScreen). A click while the
    // dealt hand still holds the input is not taken, so it is repeated.
    std::ofstream(folder / "clicked.sh") <<
        "'" << player.string() << "' -fixedstep 0.0333 -seed 7 > clicked.txt 2>&1 &\n"
        "pid=$!\n"
        "window=$(timeout 60 xdotool search --sync --name '^orvix-player$' | head -1)\n"
        "for i in $(seq 1 1200); do grep -q 'Unit Scout(Clone) selected on tile' clicked.txt && break; sleep 0.1; done\n"
        "for try in $(seq 1 30); do\n"
        "  xdotool mousemove --window \"$window\" 344 208 mousedown 1 sleep 0.2 mouseup 1\n"
        "  for i in $(seq 1 20); do grep -q 'Soldier(Clone) selected on tile 27' clicked.txt && break 2; sleep 0.1; done\n"
        "done\n"
        "kill -TERM $pid\n"
        "wait $pid\n"
        "echo \"exit code $?\" >> clicked.txt\n";
    const std::string command = "cd '" + folder.string() + "' && XDG_CONFIG_HOME='" + folder.string() +
                                "' LP_NUM_THREADS=1 xvfb-run -a sh clicked.sh > xvfb.txt 2>&1";
    const int result = system(command.c_str());
    const std::string xvfb = ReadFile(folder / "xvfb.txt");
    const std::string clicked = ReadFile(folder / "clicked.txt");
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    ASSERT_EQ(0, result) << xvfb;
    EXPECT_NE(std::string::npos, clicked.find("Window: 640x480 on display ")) << clicked;
    EXPECT_EQ(1u, CountOf(clicked, "Unit Soldier(Clone) selected on tile 27 at (1.5, 2.17)\n")) << clicked;
    EXPECT_NE(std::string::npos, clicked.find("exit code 0")) << clicked;
}
}
