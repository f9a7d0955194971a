#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Game/GameTestSupport.h"

namespace battle_replay_tests
{
const char kTraceMarker[] = "battle| ";
const int kMaxFrames = 30000;

// In the fresh process: a whole battle on the built game data, its trace
// written out line by line; 0 when it came to an end.
int RunOneBattle()
{
    if (!GameTest::LaunchPlayerWithGame())
        return 2;
    if (GameTest::RunCheckGroup("BattleReplayDriver", "LoadEmptyScene") != "")
        return 3;
    PlayerRunFrameLoop(true, 2);
    if (GameTest::RunCheckGroup("BattleReplayDriver", "SetUp") != "")
        return 4;
    int frames = 0;
    while (frames < kMaxFrames && GameTest::RunCheckGroup("BattleReplayDriver", "IsOver") != "")
    {
        PlayerRunFrameLoop(true, 10);
        frames += 10;
    }
    std::istringstream trace(GameTest::RunCheckGroup("BattleReplayDriver", "Trace"));
    for (std::string line; std::getline(trace, line);)
        printf("%s%s\n", kTraceMarker, line.c_str());
    return frames < kMaxFrames ? 0 : 5;
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// An AI faction against the scripted player, with a fixed random seed and a
// fixed time step, to the battle's end; a second run in another process
// gives the same trace, frame by frame: random state, positions, hit and
// action points, moves, attacks and targets.
TEST(BattleReplay, AWholeBattleReplaysFrameByFrame)
{
    if (InFreshTestProcess())
    {
        // A normal end, so that the player's folders are cleaned up.
        EXPECT_EQ(0, RunOneBattle());
        fflush(stdout);
        return;
    }
    const ChildResult first = RunTestInFreshProcess("BattleReplay.AWholeBattleReplaysFrameByFrame");
    ASSERT_EQ(0, first.exitCode) << first.output.substr(first.output.size() > 20000 ? first.output.size() - 20000 : 0);
    const std::string trace = MarkedLines(first.output, kTraceMarker);
    EXPECT_EQ(1u, CountOf(trace, "game over, winner")) << trace.substr(trace.size() > 5000 ? trace.size() - 5000 : 0);
    EXPECT_LT(0u, CountOf(trace, "order: lock and attack"));
    EXPECT_LT(0u, CountOf(trace, ">P"));

    const ChildResult second = RunTestInFreshProcess("BattleReplay.AWholeBattleReplaysFrameByFrame");
    ASSERT_EQ(0, second.exitCode);
    const std::string replay = MarkedLines(second.output, kTraceMarker);
    if (trace != replay)
    {
        std::istringstream a(trace), b(replay);
        std::string lineA, lineB;
        int line = 0;
        while (std::getline(a, lineA) && std::getline(b, lineB) && lineA == lineB)
            ++line;
        ADD_FAILURE() << "the replay departs at trace line " << line << ":\n" << lineA << "\n" << lineB;
    }
}
}
