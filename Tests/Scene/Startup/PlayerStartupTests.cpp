#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "Tests/Common/ChildProcess.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Core/Managers/ModuleInterfaces.h"
#include "Runtime/Core/Managers/RandomState.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Scene/Player/BroadcastMessages.h"
#include "Runtime/Scene/Player/EngineEventHooks.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Runtime/Scene/Player/PlayerLoop.h"
#include "Runtime/Scene/Player/PlayerSettingsAccess.h"
#include "Tests/Scene/PlayerLoop/PlayerTestSupport.h"

namespace player_startup_tests
{
using namespace PlayerTest;

namespace
{
typedef std::vector<std::string> Lines;

const char* const kNoDataOutput = "No mainData file was found, quitting player!\n   engine intialization failed\n";

TEST(PlayerLaunch, WithoutADataFolderItPrintsWhyAndExitsWithCode1)
{
    const std::string folder = MakeTestTempFolder("orvix_player_empty");
    ASSERT_FALSE(folder.empty());
    const EngineString app = folder.c_str();
    ChildResult child = RunInChild([&app]() { return PlayerLaunchEngine(app); });
    EXPECT_EQ(1, child.exitCode);
    EXPECT_EQ(kNoDataOutput, child.output);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

// The built player, run from a folder of its own that holds no "Data".
TEST(PlayerLaunch, ThePlayerBinaryWithoutDataExitsWithCode1)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    ASSERT_FALSE(error);
    const std::filesystem::path player = self.parent_path().parent_path() / "orvix-player";
    if (!std::filesystem::exists(player))
        GTEST_SKIP() << "orvix-player is not built next to the tests";
    const std::string folder = MakeTestTempFolder("orvix_player_bin");
    ASSERT_FALSE(folder.empty());
    const std::filesystem::path copy = std::filesystem::path(folder) / "orvix-player";
    ASSERT_TRUE(std::filesystem::copy_file(player, copy, error)) << error.message();
    const std::string command = copy.string() + " -batchmode";
    ChildResult child = RunInChild([&command]() {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        return 127;
    });
    EXPECT_EQ(1, child.exitCode);
    EXPECT_EQ(kNoDataOutput, child.output);
    std::filesystem::remove_all(folder, error);
}

class FakeAudio : public IAudio
{
public:
    void SetPlayerPaused(bool paused) override { Record(paused ? "audio:pause" : "audio:resume"); }
    void StopVideoTextures() override { Record("audio:StopVideoTextures"); }
    void VideoTexturesLevelLoaded() override { Record("audio:VideoTexturesLevelLoaded"); }
};

class PlayerStartupTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        SetAudioModule(&audio);
        GetMinimalPlayerSettingsAccess().GetSettings() = MinimalPlayerSettings();
        GetPlayerFrameFlags().focusEventGate = -1;
    }
    void TearDown() override
    {
        SetPlayerPause(kPlayerRunning);
        SetAudioModule(nullptr);
        GetInputManager().CancelQuitApplication();
        GetMinimalPlayerSettingsAccess().GetSettings() = MinimalPlayerSettings();
        GetPlayerFrameFlags().focusEventGate = -1;
        PlayerFixture::TearDown();
    }
    FakeAudio audio;
};

TEST_F(PlayerStartupTest, StartUpRanItsStepsInOrder)
{
    // EnsureEngineStarted recorded them before the events were cleared; rerun
    // the start-up's early part on a second data folder to see them.
    const EngineString app = TestApplicationFolder();
    Events().clear();
    struct RecordingServices : public TestEngineServices
    {
        bool InitializeEngine() override
        {
            Record("engine:InitializeEngine");
            return false; // the engine is initialised once per process
        }
    } services;
    SetPlayerEngineServices(&services);
    CapturedConsole console;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(JoinPath(app, "Data"), app));
    SetPlayerEngineServices(&GetTestEngineServices());
    const Lines expected = {"engine:CreatePersistentManager", "engine:SetDataFolder:" + std::string(JoinPath(app, "Data")),
                            "engine:SetPathRemap:library/orvix default resources=" +
                                std::string(JoinPath(app, "Data/orvix default resources")),
                            "engine:SetPathRemap:resources/orvix_builtin_extra=Resources/orvix_builtin_extra",
                            "engine:InitializeEngine"};
    EXPECT_EQ(expected, Events());
    EXPECT_EQ("PlayerInitEngineNoGraphics: InitializeEngine failed\n", console.Text());
}

TEST_F(PlayerStartupTest, StartUpFailuresPrintTheirReason)
{
    struct FailingServices : public TestEngineServices
    {
        bool InitializeEngine() override { return true; }
        EngineString PreloadGlobalManagers(const char*) override { return "no managers"; }
        EngineString CheckGPUSupport() override { return "no shaders"; }
    } services;
    SetPlayerEngineServices(&services);
    const EngineString app = TestApplicationFolder();
    {
        CapturedConsole console;
        EXPECT_FALSE(PlayerInitEngineNoGraphics(JoinPath(app, "Data"), app));
        EXPECT_EQ("PlayerInitEngineNoGraphics settings: no managers\n", console.Text());
    }
    {
        CapturedConsole console;
        EXPECT_FALSE(PlayerInitEngineGraphics());
        EXPECT_EQ("PlayerInitEngineGraphics: GPU not supported; no shaders\n", console.Text());
    }
    {
        CapturedConsole console;
        EXPECT_FALSE(PlayerInitEngineNoGraphics(JoinPath(app, "NoData"), app));
        EXPECT_EQ("No mainData file was found, quitting player!\n", console.Text());
    }
    SetPlayerEngineServices(&GetTestEngineServices());
}

TEST_F(PlayerStartupTest, TheEngineIsUpAfterStartUp)
{
    // All global managers are in the table, the job scheduler exists and the
    // first level was requested.
    for (int index = 0; index < kGlobalManagerCount; ++index)
        EXPECT_NE(nullptr, GetManagerFromContext(index)) << index;
    EXPECT_EQ(0, GetLoadedLevelIndex());
    EXPECT_NE(nullptr, GetJobScheduler());
    EXPECT_NE(nullptr, GetTimeManagerPtr());
    EXPECT_NE(nullptr, GetDelayedCallManagerPtr());
}

TEST_F(PlayerStartupTest, LoadFirstLevelLoadsMainDataAsLevel0)
{
    GetLoadedLevelInfo().index = 5;
    AddDontDestroyOnLoad(nullptr);
    LoadFirstLevel();
    EXPECT_EQ((Lines{"engine:LoadLevelAndWait:mainData:sharedassets0.assets:0:2:first",
                     "engine:RunAfterFirstLevelLoadedMethods"}),
              Events());
    EXPECT_EQ(0, GetLoadedLevelIndex());
    EXPECT_EQ(0u, GetLoadedLevelInfo().keepList.size());
}

TEST_F(PlayerStartupTest, RandomStateSeeding)
{
    RandomState state;
    InitializeRandomState(state, 0);
    EXPECT_EQ(0u, state.x);
    EXPECT_EQ(1u, state.y);
    EXPECT_EQ(1812433254u, state.z);
    EXPECT_EQ(1900727103u, state.w);
    // The process-wide state was seeded at load with the same recurrence.
    const RandomState* global = GetGlobalRandomState();
    EXPECT_EQ(global->x * 1812433253u + 1u, global->y);
    EXPECT_EQ(global->y * 1812433253u + 1u, global->z);
    EXPECT_EQ(global->z * 1812433253u + 1u, global->w);
}

TEST_F(PlayerStartupTest, HardwareStatsGoOnlyToAConfiguredEndpointAndOnce)
{
    // Start-up already asked for the report: without an endpoint nothing went out.
    EXPECT_TRUE(GetHardwareStatsEndpoint().empty());
    const bool sentBefore = IsHardwareStatsReportStarted();
    StartHardwareStatsReport();
    EXPECT_EQ(sentBefore, IsHardwareStatsReportStarted());
    EXPECT_TRUE(EventsStartingWith("engine:SendHardwareStatsReport").empty());
    SetHardwareStatsEndpoint("https://stats.invalid/report");
    StartHardwareStatsReport();
    StartHardwareStatsReport();
    SetHardwareStatsEndpoint(nullptr);
    EXPECT_TRUE(IsHardwareStatsReportStarted());
    // Once per process: a repeated run of this test sees it sent already.
    const Lines once = {"engine:SendHardwareStatsReport:https://stats.invalid/report"};
    EXPECT_EQ(sentBefore ? Lines() : once, EventsStartingWith("engine:SendHardwareStatsReport"));
}

TEST_F(PlayerStartupTest, PauseByThePlatformIsNotReplacedByAPause)
{
    SetPlayerPause(kPlayerPausedByPlatform);
    EXPECT_EQ(2, GetPlayerPause());
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(2, GetPlayerPause());
    SetPlayerPause(kPlayerRunning);
    EXPECT_EQ(0, GetPlayerPause());
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(1, GetPlayerPause());
    SetPlayerPause(kPlayerPaused); // unchanged: nothing happens
    SetPlayerPause(kPlayerRunning);
    EXPECT_EQ((Lines{"audio:pause", "audio:resume", "audio:pause", "audio:resume"}), EventsStartingWith("audio:"));
}

TEST_F(PlayerStartupTest, APauseChangeRestartsFrameTimingSoTimeDoesNotJump)
{
    SetTimeManagerClock(&ReadClock);
    ResetClock();
    TimeManager& time = GetTimeManager();
    time.Update();
    ClockNow() += 0.02;
    time.Update();
    ClockNow() += 0.02;
    time.Update();
    const double before = time.GetCurTime();
    SetPlayerPause(kPlayerPausedByPlatform);
    ClockNow() += 30.0; // the application sat in the background
    SetPlayerPause(kPlayerRunning);
    time.Update();
    EXPECT_NEAR(before + 0.02, time.GetCurTime(), 1e-6);
    SetTimeManagerClock(nullptr);
}

TEST_F(PlayerStartupTest, PauseAndFocusDoNothingBeforeTheBuildSettingsExist)
{
    GameManager* buildSettings = GetManagerFromContext(kBuildSettingsIndex);
    NewBehaviour("b");
    SetManagerInContext(kBuildSettingsIndex, nullptr);
    SetPlayerPause(kPlayerPausedByPlatform);
    PlayerSendApplicationFocus(true);
    SetManagerInContext(kBuildSettingsIndex, buildSettings);
    EXPECT_EQ(0, GetPlayerPause());
    EXPECT_TRUE(Events().empty());
}

TEST_F(PlayerStartupTest, FocusGoesToActiveGameObjectsInInstanceIDOrder)
{
    TestBehaviour* first = NewBehaviour("first");
    TestBehaviour* second = NewBehaviour("second");
    TestBehaviour* third = NewBehaviour("third");
    NewGameObject("inactive", false);
    AddBehaviour(*created.back(), "inactive");
    // Run-time IDs count down: the newest object has the lowest ID.
    ASSERT_LT(third->GetGameObjectInstanceID(), second->GetGameObjectInstanceID());
    // A receiver that deactivates a game object still to come skips it.
    third->onMessage = [first](TestBehaviour&, int, MessageData&) { first->GetGameObject().SetActive(false); };
    PlayerSendApplicationFocus(false);
    EXPECT_EQ((Lines{"OnApplicationFocus:third:false", "OnApplicationFocus:second:false"}), Events());
}

TEST_F(PlayerStartupTest, OldDataNeverReceivesFocus)
{
    NewBehaviour("b");
    GetMinimalPlayerSettingsAccess().GetSettings().dataVersion = VersionStringToNumber("2.6.1f3");
    PlayerSendApplicationFocus(true);
    EXPECT_TRUE(Events().empty());
    // The gate is computed once.
    GetMinimalPlayerSettingsAccess().GetSettings().dataVersion = VersionStringToNumber("2.6.1f4");
    PlayerSendApplicationFocus(true);
    EXPECT_TRUE(Events().empty());
    GetPlayerFrameFlags().focusEventGate = -1;
    PlayerSendApplicationFocus(true);
    EXPECT_EQ((Lines{"OnApplicationFocus:b:true"}), Events());
}

TEST_F(PlayerStartupTest, AScriptThatCancelsAnUnforcedQuitKeepsThePlayerRunning)
{
    TestBehaviour* b = NewBehaviour("b");
    b->onMessage = [](TestBehaviour&, int messageID, MessageData&) {
        if (messageID == kOnApplicationQuit.messageID)
            GetInputManager().CancelQuitApplication();
    };
    EXPECT_FALSE(CleanupPlayer(false));
    EXPECT_EQ(0, GetPlayerPause());
    EXPECT_EQ((Lines{"OnApplicationQuit:b"}), Events());
    EXPECT_FALSE(GetInputManager().ShouldQuit());
    // Frames go on.
    Events().clear();
    PlayerLoop(true, false, nullptr);
    EXPECT_EQ((Lines{"Update:b"}), EventsStartingWith("Update"));
}

TEST_F(PlayerStartupTest, AForcedQuitCannotBeCancelledAndCleansUpInOrder)
{
    TestBehaviour* b = NewBehaviour("b");
    b->onMessage = [](TestBehaviour&, int, MessageData&) { GetInputManager().CancelQuitApplication(); };
    EngineEventCallback hook = []() { Record("event:PlayerCleanup"); };
    AddEngineEventCallback(kEngineEventPlayerCleanup, hook);
    EXPECT_TRUE(CleanupPlayer(true));
    RemoveEngineEventCallback(kEngineEventPlayerCleanup, hook);
    EXPECT_EQ(2, GetPlayerPause());
    const Lines expected = {"OnApplicationQuit:b", "audio:StopVideoTextures",
                            "engine:ShutdownNetworkManager:NetworkManager",
                            "engine:ShutdownNetworkManager:MasterServerInterface",
                            "engine:StopPreloadManagerThread", "event:PlayerCleanup", "engine:DestroyPreloadManager",
                            "engine:FlushPlayerPrefs", "engine:CleanupEngine", "engine:ShutdownManagedRuntime",
                            "engine:PlatformCleanup", "engine:DeletePersistentManager",
                            "engine:DeletePendingWebRequest"};
    EXPECT_EQ(expected, Events());
}

TEST_F(PlayerStartupTest, RunInBackgroundResumesThePlayer)
{
    EXPECT_FALSE(GetRunInBackground());
    SetPlayerPause(kPlayerPausedByPlatform);
    SetRunInBackground(true);
    EXPECT_TRUE(GetRunInBackground());
    EXPECT_EQ(0, GetPlayerPause());
    SetRunInBackground(false);
    EXPECT_FALSE(GetRunInBackground());
}

TEST_F(PlayerStartupTest, ALevelLoadKeepsTheObjectsMarkedToSurviveAndAnnouncesTheLevel)
{
    TestBehaviour* keeper = NewBehaviour("keeper");
    GameObject* keptGO = &keeper->GetGameObject();
    GameObject* alreadyDontSave = NewGameObject("dontsave");
    alreadyDontSave->Object::SetHideFlags(4);
    GameObject* doomed = NewGameObject("doomed");
    const int doomedID = doomed->GetInstanceID();
    AddDontDestroyOnLoad(keptGO);
    AddDontDestroyOnLoad(alreadyDontSave);
    AddDontDestroyOnLoad(doomed);
    DeleteGameObjectNow(doomed); // a dead entry: dropped
    std::vector<int> flagsDuringDestroy;
    GetTestEngineServices().onDestroyCurrentScene = [&]() {
        flagsDuringDestroy = {keptGO->GetHideFlags(), alreadyDontSave->GetHideFlags()};
    };
    static int levelHookRuns = 0;
    levelHookRuns = 0;
    EngineEventCallback hook = []() { ++levelHookRuns; };
    AddEngineEventCallback(kEngineEventLevelLoaded, hook);

    PlayerLevelWasLoaded(3, "Arena", nullptr);

    RemoveEngineEventCallback(kEngineEventLevelLoaded, hook);
    GetTestEngineServices().onDestroyCurrentScene = nullptr;
    EXPECT_EQ((std::vector<int>{4, 4}), flagsDuringDestroy);
    EXPECT_EQ(0, keptGO->GetHideFlags());
    EXPECT_EQ(4, alreadyDontSave->GetHideFlags());
    const Lines expected = {"engine:HideOnScreenKeyboard", "audio:VideoTexturesLevelLoaded",
                            "engine:DestroyCurrentScene", "engine:IntegrateLoadedLevel:Arena",
                            "OnLevelWasLoaded:keeper:3"};
    EXPECT_EQ(expected, Events());
    EXPECT_EQ(1, levelHookRuns);
    EXPECT_EQ(3, GetLoadedLevelIndex());
    EXPECT_EQ(2u, GetLoadedLevelInfo().keepList.size());
    for (int id : {keptGO->GetInstanceID(), alreadyDontSave->GetInstanceID()})
    {
        const dynamic_array<int>& keep = GetLoadedLevelInfo().keepList;
        EXPECT_NE(keep.end(), std::find(keep.begin(), keep.end(), id));
    }
    const dynamic_array<int>& keep = GetLoadedLevelInfo().keepList;
    EXPECT_EQ(keep.end(), std::find(keep.begin(), keep.end(), doomedID));
    // Time since level load restarts at 0.
    EXPECT_EQ(0.0, GetTimeManager().GetTimeSinceLevelLoad());
    GetLoadedLevelInfo().Reset(0);
}

TEST_F(PlayerStartupTest, LevelPathsByNameIndexAndStream)
{
    MinimalPlayerSettings& settings = GetMinimalPlayerSettingsAccess().GetSettings();
    const EngineString data = JoinPath(TestApplicationFolder(), "Data");
    FILE* f = fopen(JoinPath(data, "level1").c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fclose(f);
    settings.levels = {{"Menu", "mainData"}, {"Arena", "level1"}, {"Missing", "level2"}};
    EngineString levelPath, sharedPath;
    int index = 99;

    EXPECT_TRUE(GetLevelLoadPaths("Arena", -1, levelPath, sharedPath, index));
    EXPECT_EQ("level1", levelPath);
    EXPECT_EQ("sharedassets1.assets", sharedPath);
    EXPECT_EQ(1, index);

    EXPECT_TRUE(GetLevelLoadPaths("", 1, levelPath, sharedPath, index));
    EXPECT_EQ(1, index);

    GetTestEngineServices().streamedPath = "archive:/BuildPlayer-Bonus/BuildPlayer-Bonus";
    EXPECT_TRUE(IsStreamedLevelAvailable("Bonus"));
    EXPECT_TRUE(GetLevelLoadPaths("Bonus", -1, levelPath, sharedPath, index));
    GetTestEngineServices().streamedPath.clear();
    EXPECT_EQ("archive:/BuildPlayer-Bonus/BuildPlayer-Bonus", levelPath);
    EXPECT_EQ("archive:/BuildPlayer-Bonus/BuildPlayer-Bonus.sharedAssets", sharedPath);
    EXPECT_EQ(-1, index);
    EXPECT_EQ("Bonus", GetLoadedLevelInfo().pendingLevelName);

    // The streamed level finishes loading: index -1, reported by its name.
    PlayerLevelWasLoaded(-1, levelPath, nullptr);
    EXPECT_EQ(-1, GetLoadedLevelIndex());
    EXPECT_EQ("Bonus", GetLoadedLevelName());
    EXPECT_TRUE(GetLoadedLevelInfo().pendingLevelName.empty());
    PlayerLevelWasLoaded(1, "level1", nullptr);
    EXPECT_EQ("Arena", GetLoadedLevelName());
    EXPECT_EQ(3, GetLevelCount());

    CapturedConsole console;
    EXPECT_FALSE(GetLevelLoadPaths("Nowhere", -1, levelPath, sharedPath, index));
    EXPECT_TRUE(console.Contains("Level 'Nowhere' (-1) couldn't be loaded because it has not been added to the build "
                                 "settings.\nTo add a level to the build settings use the menu File->Build Settings..."));
    EXPECT_TRUE(levelPath.empty());
    EXPECT_EQ(-1, index);
    // Listed, but its file is not there.
    EXPECT_FALSE(GetLevelLoadPaths("Missing", -1, levelPath, sharedPath, index));
    EXPECT_TRUE(console.Contains("Level 'Missing' (2)"));
    GetLoadedLevelInfo().Reset(0);
}

TEST_F(PlayerStartupTest, BroadcastSkipsReceiversCreatedDuringIt)
{
    TestBehaviour* a = NewBehaviour("a");
    bool madeOne = false;
    a->onMessage = [this, &madeOne](TestBehaviour&, int, MessageData&) {
        if (!madeOne)
        {
            madeOne = true;
            NewBehaviour("latecomer");
        }
    };
    BroadcastToActiveGameObjectsInt(kOnLevelWasLoaded, 9);
    EXPECT_EQ((Lines{"OnLevelWasLoaded:a:9"}), Events());
}
}
} // namespace player_startup_tests
