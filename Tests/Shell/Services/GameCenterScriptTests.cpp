// The scripts' game-service platform in a running shell over a local game
// service: requests from scripts, answers through the glue as records and
// leaderboard calls, delivered on frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/GameKit/GameKit.h"
#include "Platform/UIKit/Foundation/NSRunLoop.h"
#include "Runtime/iOSPlatform/Services/GameCenter.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace game_center_script_tests
{
// Ann is a friend and bob is not, so a friends request must answer with one player and a users
// request can answer with both. One achievement is partly done and one complete, and the scores
// are not in rank order, so sorting shows.
LocalGameServiceData ScriptServiceData()
{
    LocalGameServiceData data;
    data.localPlayer.playerID = "G:1";
    data.localPlayer.alias = "me";
    GKPlayerInfo ann;
    ann.playerID = "G:2";
    ann.alias = "ann";
    ann.isFriend = true;
    GKPlayerInfo bob;
    bob.playerID = "G:3";
    bob.alias = "bob";
    data.players = {ann, bob};
    GKAchievementDescriptionInfo first;
    first.identifier = "sixty";
    first.title = "Sixty";
    first.maximumPoints = 10;
    GKAchievementDescriptionInfo second;
    second.identifier = "done";
    second.title = "Done";
    second.maximumPoints = 25;
    data.descriptions = {first, second};
    GKAchievementInfo sixty;
    sixty.identifier = "sixty";
    sixty.percentComplete = 60.0;
    GKAchievementInfo done;
    done.identifier = "done";
    done.percentComplete = 100.0;
    data.achievements = {sixty, done};
    data.scores = {{"wins", 5, 0, "", "G:2", 0}, {"wins", 9, 0, "", "G:1", 0}, {"wins", 7, 0, "", "G:3", 0}};
    data.leaderboardTitles = {{"wins", "Most wins"}};
    return data;
}

// Runs a shell over an optional local service. A test calls Start, triggers a request with Probe,
// then reads the answer: with Settle when it has to travel through frames, or with Probe on
// Results when it must already be there.
class GameCenterScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ShellTest::PrepareShellData());
        ResetGameCenterState();
    }
    void TearDown() override
    {
        // The shell goes first, because its scripts may still use the service. The service is then
        // unregistered before it is destroyed, since only a raw pointer to it was registered.
        run.reset();
        SetGameKitService(nullptr);
        service.reset();
        ResetGameCenterState();
    }
    // Null stands for a device without a game service. The service is registered before the shell
    // starts, so scripts find it from their first frame.
    void Start(const LocalGameServiceData* data)
    {
        if (data != nullptr)
        {
            service.reset(new LocalGameService(*data));
            SetGameKitService(service.get());
        }
        else
            SetGameKitService(nullptr);
        run.reset(new ShellTest::ShellRun());
        ASSERT_TRUE(run->Start());
    }
    std::string Probe(const char* method) { return MonoTest::CallStringProbe("SocialChecks", method); }
    // Frames until the service is idle and nothing more arrives; what reached the callbacks.
    std::string Settle()
    {
        // One round is not enough: an answer delivered on a frame can lead to another request, and
        // queued callbacks take a frame each. Waiting before each step keeps the result
        // independent of the service's timing.
        for (int frame = 0; frame < 40; ++frame)
        {
            if (service)
                service->WaitUntilIdle();
            NSRunLoop::Main().StepRefreshes(1);
        }
        return Probe("Results");
    }
    // Signs in and uses up the answer. An assertion that fails in here ends only this helper and
    // not the calling test.
    void Authenticate()
    {
        Probe("StartAuthenticate");
        ASSERT_EQ("auth:True:me:G:1", Settle());
    }

    std::unique_ptr<LocalGameService> service;
    std::unique_ptr<ShellTest::ShellRun> run;
};

TEST_F(GameCenterScriptTest, WithoutAGameServiceAuthenticationFailsAtOnce)
{
    Start(nullptr);
    Probe("StartAuthenticate");
    // Results is read without running a frame, so only an answer given inside the request can show
    // up.
    EXPECT_EQ("auth:False::", Probe("Results")) << "answered inside the request, the local user filled from no player";
    Probe("StartFriends");
    EXPECT_EQ("friends:False:", Probe("Results"));
    Probe("StartReports");
    EXPECT_EQ("progress:False score:False", Probe("Results")) << "not authenticated: no request";
    EXPECT_EQ("", Probe("NullCallbacks")) << "a request without a callback is answered nowhere";
}

TEST_F(GameCenterScriptTest, PlayersArriveAsRecords)
{
    const LocalGameServiceData data = ScriptServiceData();
    Start(&data);
    Authenticate();
    Probe("StartFriends");
    EXPECT_EQ("friends:True:ann/True;", Settle());
    Probe("StartUsers");
    // The service stores ann before bob, so the order of this answer is not the order of storage.
    EXPECT_EQ("users:bob;ann;", Settle());
}

TEST_F(GameCenterScriptTest, AchievementsAndDescriptions)
{
    const LocalGameServiceData data = ScriptServiceData();
    Start(&data);
    Authenticate();
    Probe("StartAchievements");
    EXPECT_EQ("second:sixty=60/False;done=100/True; second:sixty=60/False;done=100/True;", Settle())
        << "of two loads only the second callback runs, once per load";
    Probe("StartDescriptions");
    EXPECT_EQ("descriptions:sixty/Sixty/10;done/Done/25;", Settle());
}

TEST_F(GameCenterScriptTest, ReportsReachTheServiceWithTheirFullValue)
{
    const LocalGameServiceData data = ScriptServiceData();
    Start(&data);
    Authenticate();
    Probe("StartReports");
    // Either may answer first (the progress report loads the achievement cache before it reports).
    const std::string answers = Settle();
    // Both orders are accepted, but each report has to answer exactly once and with success.
    EXPECT_TRUE(answers == "score:True progress:True" || answers == "progress:True score:True") << answers;
    bool found = false;
    // 5000000000 needs 33 bits. Cut to 32 bits it would arrive as 705032704 and not be found.
    for (const GKScoreInfo& score : service->Snapshot().scores)
        found = found || (score.category == "wins" && score.value == 5000000000LL);
    EXPECT_TRUE(found) << "a 64-bit score keeps its high bits";
    Probe("StartScores");
    EXPECT_NE(std::string::npos, Settle().find("=5000000000;")) << "loaded scores rebuild both halves";
}

TEST_F(GameCenterScriptTest, UnauthenticatedReportsNeverReachTheService)
{
    LocalGameServiceData data = ScriptServiceData();
    // The service exists but refuses the player, unlike the test without any service.
    data.canAuthenticate = false;
    Start(&data);
    Probe("StartAuthenticate");
    EXPECT_EQ(0u, Settle().find("auth:False:"));
    Probe("StartReports");
    EXPECT_EQ("progress:False score:False", Probe("Results"));
    // The stored scores still number three, so the report was stopped before the service and not
    // merely answered with a failure.
    EXPECT_EQ(data.scores.size(), service->Snapshot().scores.size());
}

TEST_F(GameCenterScriptTest, ALeaderboardIsFilledThroughItsHandle)
{
    const LocalGameServiceData data = ScriptServiceData();
    Start(&data);
    Authenticate();
    // Read straight after the request, before any frame has delivered the answer.
    EXPECT_EQ("loading", Probe("StartLeaderboard"));
    const std::string answer = Settle();
    // The 3 equals the number of stored scores, and G:1 is the local player.
    EXPECT_EQ(0u, answer.find("board:True:Most wins:3:G:1:")) << answer;
    EXPECT_NE(std::string::npos, answer.find("G:1=9#")) << answer;
    // The last field is the loading flag, taken as the text after the final colon.
    EXPECT_EQ("False", answer.substr(answer.rfind(':') + 1)) << "idle once the answer reached the script";
}
}
