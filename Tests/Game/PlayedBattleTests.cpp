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
// five turns to the first battle's end: selecting units, moving, attacking
// and ending turns. Two runs side by side write the same log.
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
                << "' -batchmode -fixedstep 0.0333 -seed 7 -inputevents '" << taps.string() << "' -frames 5400 > '"
                << (folder / run).string() << ".log' 2>&1 & ";
    }
    command << "wait";
    EXPECT_EQ(0, system(command.str().c_str()));
    const std::string first = ReadFile(folder / "a.log");
    const std::string second = ReadFile(folder / "b.log");
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    EXPECT_EQ(1u, CountOf(first, "Unit Soldier(Clone) selected on tile 27 at (1.5, 2.17)\n")) << first;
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
}
