// The scripts' game service over the local game service: callbacks reach
// scripts on the main thread only, in order, queued ones one per frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/GameKit/GameKit.h"
#include "Platform/GameKit/GameKitViews.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/iOSPlatform/Services/GameCenter.h"
#include "Runtime/iOSPlatform/Services/ShellServiceAdapters.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/TestTempFolder.h"

namespace game_center_tests
{
// Records each call as text and the thread it came on.
class RecordingScripts : public GameCenterScripts
{
public:
    // Renders a call as the method name followed by its argument in a form set by the kind, so
    // that tests can compare whole sequences as strings. Indices are included wherever records
    // arrive one by one.
    void Call(const GameCenterCall& call) override
    {
        // The flag is never cleared again, so one check at the end of a test covers all calls
        // before it.
        if (std::this_thread::get_id() != mainThread)
            offMainThread = true;
        std::string text = call.method;
        switch (call.kind)
        {
        case GameCenterCall::kNoArgument: text += "()"; break;
        case GameCenterCall::kInt: text += "(" + std::to_string(call.intArgument) + ")"; break;
        case GameCenterCall::kUser: text += "(" + call.user.userName + "," + std::to_string(call.index) + ")"; break;
        case GameCenterCall::kDescription:
            text += "(" + call.description.identifier + "," + std::to_string(call.index) + ")";
            break;
        // The image bytes are left out; only the slot they are meant for is recorded.
        case GameCenterCall::kImage: text += "(image," + std::to_string(call.index) + ")"; break;
        case GameCenterCall::kAchievements:
            text += "[";
            for (const GcAchievementData& a : call.achievements)
                text += a.identifier + "=" + std::to_string(static_cast<int>(a.percentComplete)) + ";";
            text += "]";
            break;
        case GameCenterCall::kScores:
            text += "[";
            for (const GcScoreData& s : call.scores)
                text += s.playerID + ":" + s.formattedValue + "#" + std::to_string(s.rank) + ";";
            text += "]";
            break;
        case GameCenterCall::kScore: text += "(" + call.score.playerID + ":" + call.score.formattedValue + ")"; break;
        case GameCenterCall::kRange: text += "(" + std::to_string(call.range) + ")"; break;
        case GameCenterCall::kText: text += "(" + call.text + ")"; break;
        }
        // Calls aimed at a leaderboard object carry its handle, and 0 marks a call on the class
        // itself. The number is dropped, so the expected strings do not depend on which handle was
        // given out.
        if (call.leaderboard != 0)
            text = "board." + text;
        calls.push_back(text);
    }
    // Taken when the recorder is built, so the fixture has to be created on the thread that later
    // drains the queue.
    std::thread::id mainThread = std::this_thread::get_id();
    bool offMainThread = false;
    std::vector<std::string> calls;
};

// The local player and ann have photos and bob has none, which lets the player loads show what
// happens without one.
LocalGameServiceData SampleData()
{
    LocalGameServiceData data;
    data.localPlayer.playerID = "G:1";
    data.localPlayer.alias = "me";
    data.localPlayer.photo = {0x89, 'P', 'N', 'G'};
    GKPlayerInfo ann;
    ann.playerID = "G:2";
    ann.alias = "ann";
    ann.isFriend = true;
    ann.photo = {1};
    GKPlayerInfo bob;
    bob.playerID = "G:3";
    bob.alias = "bob";
    data.players = {ann, bob};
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

// Runs the game service glue without a shell: the recorder stands in for the scripts and Frames
// for the player loop. Requests go to the service, completions queue their calls, and the calls
// reach the recorder when the queue is drained.
class GameCenter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGameCenterState();
        SetGameCenterScripts(&scripts);
    }
    void TearDown() override
    {
        // The service is unregistered before it is destroyed, and the recorder is detached last,
        // so it is still in place while the steps before it run.
        SetGameKitService(nullptr);
        service.reset();
        ResetGameCenterState();
        SetGameCenterScripts(nullptr);
    }
    void UseService(const LocalGameServiceData& data)
    {
        service.reset(new LocalGameService(data));
        SetGameKitService(service.get());
    }
    // Lets the service finish, then runs frames until nothing is left;
    // answers what each frame delivered.
    std::vector<std::string> Frames()
    {
        std::vector<std::string> frames;
        // The bound keeps a queue that refills itself from hanging the test. Normally the loop
        // ends at the first frame that delivers nothing.
        for (int frame = 0; frame < 64; ++frame)
        {
            // Waiting on each pass lets a request that was started by an earlier delivery finish
            // before its frame is judged empty.
            if (service)
                service->WaitUntilIdle();
            const size_t before = scripts.calls.size();
            DrainGameCenterCalls();
            if (scripts.calls.size() == before)
                break;
            std::string delivered;
            // Calls of one frame are joined by blanks into one entry. A test can thus tell calls
            // that must arrive together from calls spread over frames.
            for (size_t i = before; i < scripts.calls.size(); ++i)
                delivered += (i > before ? " " : "") + scripts.calls[i];
            frames.push_back(delivered);
        }
        return frames;
    }
    // Clears the recorder afterwards, so tests see only the calls that follow the sign-in.
    void Authenticate()
    {
        GameCenterAuthenticate();
        Frames();
        scripts.calls.clear();
    }

    RecordingScripts scripts;
    std::unique_ptr<LocalGameService> service;
};

TEST_F(GameCenter, WithoutAServiceEverythingAnswersAtOnceAndEmpty)
{
    SetGameKitService(nullptr);
    GameCenterAuthenticate();
    EXPECT_EQ((std::vector<std::string>{"AuthenticateCallbackWrapper(0)"}), scripts.calls) << "at once, no frame";
    EXPECT_FALSE(GameCenterAuthenticated());
    // Without a service the questions about the user still have answers: empty strings and false.
    EXPECT_EQ("", GameCenterUserName());
    EXPECT_EQ("", GameCenterUserID());
    EXPECT_FALSE(GameCenterUnderage());
    GameCenterLoadFriends();
    EXPECT_EQ("TriggerFriendsCallbackWrapper(0)", scripts.calls.back());
}

TEST_F(GameCenter, QueuedCallbacksReachOneFrameEachInOrder)
{
    QueueScriptCallback("First", 1);
    QueueScriptCallbackNoArg("Second");
    // The special value turns into a call without an argument, while 0 below is passed on as a
    // real argument.
    QueueScriptCallback("Third", kGameCenterNoArgument);
    QueueScriptCallback("Fourth", 0);
    EXPECT_EQ((std::vector<std::string>{"First(1)", "Second()", "Third()", "Fourth(0)"}), Frames());
}

// The player loop asks the shell for its deferred request at the end of each
// frame: that is where the scripts hear the game service, not at the frame's start.
TEST_F(GameCenter, TheShellDeliversQueuedCallbacksAtTheEndOfTheFrame)
{
    ASSERT_TRUE(InstallShellServices());
    QueueScriptCallback("First", 1);
    QueueScriptCallback("Second", 2);
    // This step at the start of a frame must leave the queue alone.
    GetPlatformShellServices().DeliverPendingNotifications();
    EXPECT_TRUE(scripts.calls.empty());
    // Each request delivers a single callback, so the second one has to wait for the next frame.
    GetPlatformShellServices().ProcessDeferredRequest();
    EXPECT_EQ(std::vector<std::string>{"First(1)"}, scripts.calls);
    GetPlatformShellServices().ProcessDeferredRequest();
    EXPECT_EQ((std::vector<std::string>{"First(1)", "Second(2)"}), scripts.calls);
    // Taken down again, or the shell services would stay installed for the tests that follow.
    UninstallShellServices();
}

TEST_F(GameCenter, AuthenticationAnswersOnTheMainThread)
{
    UseService(SampleData());
    GameCenterAuthenticate();
    // The completion has run by now on the service's side, yet no frame has drained the queue.
    service->WaitUntilIdle();
    EXPECT_TRUE(scripts.calls.empty()) << "the completion calls no script itself";
    EXPECT_EQ((std::vector<std::string>{"AuthenticateCallbackWrapper(1)"}), Frames());
    EXPECT_TRUE(GameCenterAuthenticated());
    EXPECT_EQ("me", GameCenterUserName());
    EXPECT_EQ("G:1", GameCenterUserID());
    // The second request needs no answer from the service, so its callback is there without a
    // frame.
    GameCenterAuthenticate();
    EXPECT_EQ("AuthenticateCallbackWrapper(1)", scripts.calls.back()) << "already authenticated: at once";
    EXPECT_FALSE(scripts.offMainThread);

    LocalGameServiceData refused = SampleData();
    refused.canAuthenticate = false;
    // A fresh service knows nothing of the earlier sign-in, so the request really reaches it and
    // is refused.
    UseService(refused);
    GameCenterAuthenticate();
    EXPECT_EQ((std::vector<std::string>{"AuthenticateCallbackWrapper(0)"}), Frames());
}

TEST_F(GameCenter, LoadingPlayers)
{
    UseService(SampleData());
    // An empty list is answered with the trigger alone, and the scripts' present users are not
    // cleared.
    GameCenterLoadUsers({});
    EXPECT_EQ((std::vector<std::string>{"TriggerUsersCallbackWrapper()"}), Frames()) << "no ClearUsers";

    // The service does not know G:9, so two users are announced. They keep the order of the
    // request, bob at 0 and ann at 1, and bob gets an image call although he has no photo.
    GameCenterLoadUsers({"G:3", "G:2", "G:9"});
    EXPECT_EQ((std::vector<std::string>{"ClearUsers(2) SetUser(bob,0) SetUser(ann,1) SetUserImage(image,0) "
                                        "SetUserImage(image,1) TriggerUsersCallbackWrapper()"}),
              Frames());

    GameCenterLoadFriends();
    // Nobody has signed in so far in this test, so the friends request fails at once, whereas the
    // users were loaded without signing in.
    EXPECT_EQ("TriggerFriendsCallbackWrapper(0)", scripts.calls.back()) << "not authenticated";
    Authenticate();
    GameCenterLoadFriends();
    // Clearing, records, images and the trigger share one frame, so scripts do not see a
    // half-filled list between frames.
    EXPECT_EQ((std::vector<std::string>{"ClearFriends(1) SetFriends(ann,0) SetFriendImage(image,0) "
                                        "TriggerFriendsCallbackWrapper(1)"}),
              Frames());
    EXPECT_FALSE(scripts.offMainThread);
}

// A service whose completions the test runs, in any order, on another thread.
class ManualService : public GameKitService
{
public:
    // Claims a signed-in player, so no request is held back for lack of one.
    bool IsAuthenticated() override { return true; }
    GKPlayerInfo GetLocalPlayer() override { return GKPlayerInfo(); }
    void Authenticate(std::function<void(bool)>) override {}
    void LoadPhoto(const std::string& id, std::function<void(const std::vector<uint8_t>&, bool)> done) override
    {
        // Only stores the answer, so the test decides when each photo arrives. The answer has no
        // bytes and its flag is true, and it still has to count toward the end of its load.
        photos.push_back([id, done] { done(std::vector<uint8_t>(), true); });
    }
    void LoadFriendIDs(std::function<void(const std::vector<std::string>&, bool)>) override {}
    // Answers inside the request with one made-up player for each ID. All photo requests of a load
    // are therefore stored by the time the load call returns.
    void LoadPlayers(const std::vector<std::string>& ids,
                     std::function<void(const std::vector<GKPlayerInfo>&, bool)> done) override
    {
        std::vector<GKPlayerInfo> players;
        for (const std::string& id : ids)
        {
            GKPlayerInfo player;
            player.playerID = id;
            player.alias = id;
            players.push_back(player);
        }
        done(players, false);
    }
    void LoadAchievementDescriptions(std::function<void(const std::vector<GKAchievementDescriptionInfo>&, bool)>) override {}
    void LoadAchievementImage(const std::string&, std::function<void(const std::vector<uint8_t>&, bool)>) override {}
    void LoadAchievements(std::function<void(const std::vector<GKAchievementInfo>&, bool)>) override {}
    void ReportAchievement(const GKAchievementInfo&, Done) override {}
    void ResetAchievements(Done) override {}
    void ReportScore(const std::string&, int64_t, Done) override {}
    void LoadScores(const GKLeaderboardQuery&, std::function<void(const GKLeaderboardResult&, bool)>) override {}

    // Joining makes sure that one completion has ended before the next starts, so the order is the
    // test's own even though each runs on a thread of its own.
    void Complete(size_t i)
    {
        std::thread worker(photos[i]);
        worker.join();
    }
    std::vector<std::function<void()> > photos;
};

// Each load counts its own photos: photos of two loads arriving interleaved
// end each load exactly once.
TEST_F(GameCenter, PhotosAreCountedPerLoad)
{
    ManualService manual;
    SetGameKitService(&manual);
    GameCenterLoadUsers({"a", "b", "c"});
    GameCenterLoadUsers({"d"});
    // Slots 0 to 2 belong to a, b and c of the first load, and slot 3 to d of the second.
    ASSERT_EQ(4u, manual.photos.size());
    manual.Complete(0); // a
    manual.Complete(3); // d: the second load is complete
    manual.Complete(1);
    manual.Complete(2);
    // The completions ran on worker threads, so the calls are collected only here, on the test's
    // thread.
    Frames();
    int triggers = 0;
    std::string order;
    for (const std::string& call : scripts.calls)
    {
        if (call == "TriggerUsersCallbackWrapper()")
            ++triggers;
        // The clearing and user calls of both loads are left out, as only the images and triggers
        // tell which load ended when.
        if (call == "TriggerUsersCallbackWrapper()" || call.find("SetUserImage") == 0)
            order += call + " ";
    }
    EXPECT_EQ(2, triggers);
    // Photo a fills slot 0 of the first load. Photo d fills slot 0 of the second and ends it,
    // since that load waits for one. Photos b and c fill slots 1 and 2, and c ends the first load.
    // A counter shared by both loads would put the triggers elsewhere.
    EXPECT_EQ("SetUserImage(image,0) SetUserImage(image,0) TriggerUsersCallbackWrapper() SetUserImage(image,1) "
              "SetUserImage(image,2) TriggerUsersCallbackWrapper() ",
              order);
}

TEST_F(GameCenter, ProgressReportsThroughTheCache)
{
    UseService(SampleData());
    Authenticate();
    // Fills the cache that the reports below are compared with.
    GameCenterLoadAchievements();
    EXPECT_EQ((std::vector<std::string>{"AchievementCallbackWrapper[sixty=60;done=100;]"}), Frames());

    GameCenterReportProgress("sixty", 50.0);
    EXPECT_EQ((std::vector<std::string>{"ProgressCallbackWrapper(0)"}), Frames()) << "below the cached 60";
    // The cached entry already stands at 100, so even a higher figure is not sent.
    GameCenterReportProgress("done", 120.0);
    EXPECT_EQ((std::vector<std::string>{"ProgressCallbackWrapper(0)"}), Frames()) << "completed ones stay";
    // 70 is above the cached 60, and the next identifier is not cached at all, so both go to the
    // service.
    GameCenterReportProgress("sixty", 70.0);
    GameCenterReportProgress("new", 10.0);
    // Lets both completions run without draining a frame. The repeated report then meets 10
    // percent in the cache and is refused as no progress.
    service->WaitUntilIdle();
    GameCenterReportProgress("new", 10.0);
    EXPECT_EQ((std::vector<std::string>{"ProgressCallbackWrapper(1)", "ProgressCallbackWrapper(1)",
                                        "ProgressCallbackWrapper(0)"}),
              Frames())
        << "two reports made, the repeated one skipped";
    const LocalGameServiceData now = service->Snapshot();
    // The repeat added no fourth entry, and sixty was raised in place.
    ASSERT_EQ(3u, now.achievements.size());
    EXPECT_EQ(70.0, now.achievements[0].percentComplete);
    EXPECT_EQ(100.0, now.achievements[1].percentComplete);
    EXPECT_EQ("new", now.achievements[2].identifier);
}

TEST_F(GameCenter, ProgressWithoutACacheLoadsItFirst)
{
    UseService(SampleData());
    Authenticate();
    // The failure shows that 50 was compared with the loaded 60. The load made for the cache calls
    // no achievement callback of its own.
    GameCenterReportProgress("sixty", 50.0);
    EXPECT_EQ((std::vector<std::string>{"ProgressCallbackWrapper(0)"}), Frames());
}

TEST_F(GameCenter, ScoresAndLeaderboards)
{
    UseService(SampleData());
    Authenticate();
    // This value is 1099511627776, which does not fit in 32 bits. The service adds it beside the
    // player's earlier 9 and replaces nothing, as the board below shows.
    GameCenterReportScore(int64_t(1) << 40, "wins");
    EXPECT_EQ((std::vector<std::string>{"ScoreCallbackWrapper(1)"}), Frames());
    GameCenterLoadScores("wins");
    EXPECT_EQ((std::vector<std::string>{"ScoreLoaderCallbackWrapper[G:1:1099511627776#1;]"}), Frames())
        << "64-bit values; the first rank only";

    const int board = GcLeaderboardCreate();
    // Asks for two entries from rank 2 on. The four scores rank as 1099511627776, 9, 7 and 5, so 9
    // and 7 come back with their overall ranks, while the largest possible range is 4.
    GcLeaderboardLoadScores(board, "wins", 2, 2, 0, 2);
    // The flag is set by the call itself, before the service answers.
    EXPECT_TRUE(GcLeaderboardLoading(board));
    // The setters on the board come before the callback and in the same frame, so a script finds
    // the board filled when it is told of the result.
    EXPECT_EQ((std::vector<std::string>{"board.SetScores[G:1:9#2;G:3:7#3;] board.SetLocalScore(G:1:1099511627776) "
                                        "board.SetMaxRange(4) board.SetTitle(Most wins) LeaderboardCallbackWrapper(1)"}),
              Frames());
    EXPECT_FALSE(GcLeaderboardLoading(board));
    GcLeaderboardLoadScoresWithUsers(board, "wins", 2, {"G:2"});
    // The score 5 is last overall but ranks first here, since ranks are counted among the users
    // asked for. The 25 characters are the length of the expected call, and the rest of the frame
    // is ignored.
    EXPECT_EQ("board.SetScores[G:2:5#1;]", Frames()[0].substr(0, 25));
    GcLeaderboardDispose(board);
}

TEST_F(GameCenter, FailedLoadsAnswerAsTheScriptsExpect)
{
    LocalGameServiceData failing = SampleData();
    failing.failLoads = true;
    UseService(failing);
    const int board = GcLeaderboardCreate();
    // Keeps the expected failure messages out of the test output and lets them be counted below.
    CapturedConsole console;
    GcLeaderboardLoadScores(board, "wins", 1, 10, 0, 2);
    GameCenterLoadScores("wins");
    // Each failed load answers once in a frame of its own: the board with 0 and no setters, the
    // plain load with an empty list.
    EXPECT_EQ((std::vector<std::string>{"LeaderboardCallbackWrapper(0)", "ScoreLoaderCallbackWrapper[]"}), Frames());
    EXPECT_EQ(2, console.Count("Failed to load scores"));
    GameCenterLoadAchievementDescriptions();
    // After a failure the clearing and the trigger take two frames. An empty but successful load,
    // tested further down, delivers both in one.
    EXPECT_EQ((std::vector<std::string>{"ClearAchievementDescriptions(0)", "TriggerAchievementDescriptionCallback()"}),
              Frames());
}

TEST_F(GameCenter, ADisposedLeaderboardHearsNothingOfItsLoad)
{
    UseService(SampleData());
    const int board = GcLeaderboardCreate();
    GcLeaderboardLoadScores(board, "wins", 1, 10, 0, 2);
    // Disposed while the load is under way, so the answer arrives for a handle that no longer
    // exists and has to be dropped.
    GcLeaderboardDispose(board);
    EXPECT_TRUE(Frames().empty());
    // Asking about a disposed handle is allowed and answers false.
    EXPECT_FALSE(GcLeaderboardLoading(board));
}

TEST_F(GameCenter, AchievementDescriptions)
{
    LocalGameServiceData data = SampleData();
    UseService(data);
    GameCenterLoadAchievementDescriptions();
    EXPECT_EQ((std::vector<std::string>{"ClearAchievementDescriptions(0) TriggerAchievementDescriptionCallback()"}),
              Frames())
        << "none: cleared and triggered";
    GKAchievementDescriptionInfo first;
    first.identifier = "first";
    first.image = {1};
    // Has no image and so gets no image call below, unlike a player without a photo, who does get
    // one.
    GKAchievementDescriptionInfo second;
    second.identifier = "second";
    data.descriptions = {first, second};
    // A new service is needed for the added descriptions to take effect.
    UseService(data);
    GameCenterLoadAchievementDescriptions();
    EXPECT_EQ((std::vector<std::string>{"ClearAchievementDescriptions(2) SetAchievementDescription(first,0) "
                                        "SetAchievementDescription(second,1) SetAchievementDescriptionImage(image,0) "
                                        "TriggerAchievementDescriptionCallback()"}),
              Frames());
}

TEST_F(GameCenter, ViewsAreShownOverTheRootControllerAndDismissedWhenClosed)
{
    // No window is set up yet, so the request has no controller to present over and must simply do
    // nothing.
    GameCenterShowAchievementsUI();
    UIWindow window(CGRect{0, 0, 320, 480});
    UIViewController root;
    window.SetRootViewController(&root);
    window.MakeKeyAndVisible();

    GameCenterShowAchievementsUI();
    // The cast checks the kind of view as well: a leaderboard view would give null here.
    auto* achievements = dynamic_cast<GKAchievementViewController*>(root.GetPresentedViewController());
    ASSERT_NE(nullptr, achievements);
    GameCenterShowLeaderboardUI();
    EXPECT_EQ(achievements, root.GetPresentedViewController()) << "one view at a time";
    // Ends the view as the player closing it would. The controller must be free afterwards, or the
    // next request would be ignored.
    achievements->Finish();
    EXPECT_EQ(nullptr, root.GetPresentedViewController());

    GameCenterShowSpecificLeaderboardUI("wins", 1);
    auto* board = dynamic_cast<GKLeaderboardViewController*>(root.GetPresentedViewController());
    ASSERT_NE(nullptr, board);
    EXPECT_EQ("wins", board->category);
    EXPECT_EQ(1, board->timeScope);
    board->Finish();
    // A plain request must not keep the earlier board's settings: the category goes from wins back
    // to empty and the time scope from 1 to 2.
    GameCenterShowLeaderboardUI();
    board = dynamic_cast<GKLeaderboardViewController*>(root.GetPresentedViewController());
    ASSERT_NE(nullptr, board);
    EXPECT_EQ("", board->category);
    EXPECT_EQ(2, board->timeScope);
    ResetGameCenterState();
    EXPECT_EQ(nullptr, root.GetPresentedViewController()) << "taken away with its wrapper";
}

// The window's root controller changes while a view is shown (the game
// turned to another fixed orientation): closing the view takes it off the
// controller that showed it, which can show the next one again.
TEST_F(GameCenter, AViewClosedAfterTheRootControllerChangedLeavesTheControllerThatShowedIt)
{
    UIWindow window(CGRect{0, 0, 320, 480});
    UIViewController first;
    UIViewController second;
    window.MakeKeyAndVisible();
    // The first round uses the achievements view and the second the leaderboard view, since each
    // is shown and closed by its own call.
    for (int leaderboard = 0; leaderboard < 2; ++leaderboard)
    {
        window.SetRootViewController(&first);
        if (leaderboard != 0)
            GameCenterShowLeaderboardUI();
        else
            GameCenterShowAchievementsUI();
        UIViewController* view = first.GetPresentedViewController();
        ASSERT_NE(nullptr, view) << leaderboard;
        // Swapped while the view is still up. Looking up the current root on closing would now
        // find the second controller and leave the first one blocked.
        window.SetRootViewController(&second);
        // The casts are to references, so a view of the wrong kind throws and fails the test.
        if (leaderboard != 0)
            dynamic_cast<GKLeaderboardViewController&>(*view).Finish();
        else
            dynamic_cast<GKAchievementViewController&>(*view).Finish();
        EXPECT_EQ(nullptr, first.GetPresentedViewController()) << leaderboard;
        EXPECT_EQ(nullptr, second.GetPresentedViewController()) << leaderboard;
    }
    window.SetRootViewController(&first);
    GameCenterShowAchievementsUI();
    EXPECT_NE(nullptr, first.GetPresentedViewController()) << "the first controller shows views again";
    ResetGameCenterState();
    EXPECT_EQ(nullptr, first.GetPresentedViewController());
}

TEST(LocalGameServiceFile, PlayersAchievementsAndScoresFromAPropertyList)
{
    const std::string folder = MakeTestTempFolder("orvix-gamekit-");
    ASSERT_FALSE(folder.empty());
    // The photo lies beside the list, because the list names it by a relative path.
    std::ofstream(folder + "/ann.png", std::ios::binary) << "PNGDATA";
    // Builds a small list with one entry for each kind of data. The second player has no alias,
    // which must not keep the entry from being read. The score is 8589934592, or 2 to the power of
    // 33, which is lost if it is read as 32 bits.
    std::ofstream(folder + "/service.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
           "<key>LocalPlayer</key><dict><key>PlayerID</key><string>G:1</string><key>Alias</key><string>me</string>"
           "<key>Underage</key><true/></dict>"
           "<key>Players</key><array>"
           "<dict><key>PlayerID</key><string>G:2</string><key>Alias</key><string>ann</string><key>Friend</key><true/>"
           "<key>Photo</key><string>ann.png</string></dict>"
           "<dict><key>PlayerID</key><string>G:3</string><key>Photo</key><string>../service.plist</string></dict>"
           "</array>"
           "<key>Achievements</key><array><dict><key>Identifier</key><string>a</string>"
           "<key>PercentComplete</key><real>12.5</real></dict></array>"
           "<key>Scores</key><array><dict><key>Category</key><string>wins</string><key>PlayerID</key><string>G:2</string>"
           "<key>Value</key><integer>8589934592</integer></dict></array>"
           "</dict></plist>";
    LocalGameServiceData data;
    std::string error;
    ASSERT_TRUE(ReadLocalGameServiceData((folder + "/service.plist").c_str(), data, error)) << error;
    EXPECT_EQ("me", data.localPlayer.alias);
    EXPECT_TRUE(data.localPlayer.underage);
    // The local player is kept apart and is not counted among the players.
    ASSERT_EQ(2u, data.players.size());
    EXPECT_TRUE(data.players[0].isFriend);
    EXPECT_EQ(std::string("PNGDATA"), std::string(data.players[0].photo.begin(), data.players[0].photo.end()));
    EXPECT_TRUE(data.players[1].photo.empty()) << "photos only from the list's own folder";
    ASSERT_EQ(1u, data.achievements.size());
    EXPECT_EQ(12.5, data.achievements[0].percentComplete);
    ASSERT_EQ(1u, data.scores.size());
    EXPECT_EQ(int64_t(8589934592), data.scores[0].value);

    // A key without a value is not a valid dictionary, so the reader has to refuse the file and
    // explain why in the error text.
    std::ofstream(folder + "/broken.plist") << "<plist><dict><key>x</key></plist>";
    EXPECT_FALSE(ReadLocalGameServiceData((folder + "/broken.plist").c_str(), data, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ReadLocalGameServiceData((folder + "/missing.plist").c_str(), data, error));
    std::filesystem::remove_all(folder);
}
}
