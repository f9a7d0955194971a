/*
 * Exercises the player's life from launch to clean-up: failed launches, start-up from built data,
 * pause and focus, level loading, and quitting. Fakes installed in service slots and script
 * behaviours write to one shared event log, and the tests compare that log with the expected
 * lines, which checks order as well as content. PlayerStartupTest resets the shared settings and
 * flags around its tests. Cases that create or end the engine's managers run in a separate
 * process, which reports back through its exit code and through output lines marked "@@".
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "Tests/Common/ChildProcess.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Core/Managers/RandomState.h"
#include "Runtime/Core/Utilities/Environment/VersionNumber.h"
#include "Runtime/Scene/Player/BroadcastMessages.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Runtime/Scene/Player/PlayerLoop.h"
#include "Runtime/Scene/Player/PlayerSettingsAccess.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Runtime/Core/Services/NetworkServices.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Scene/Player/EngineInitialization.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Scene/PlayerLoop/PlayerTestSupport.h"

namespace player_startup_tests
{
using namespace PlayerTest;

namespace
{
typedef std::vector<std::string> Lines;

// Two steps speak here: the engine start-up gives the reason, then the launch reports the failure.
// The tests compare the text exactly, so a change to either message, spelling and spaces included,
// must be made here too.
const char* const kNoDataOutput = "No mainData file was found, quitting player!\n   engine intialization failed\n";

TEST(PlayerLaunch, WithoutADataFolderItPrintsWhyAndExitsWithCode1)
{
    const std::string folder = SharedWithChild([]() { return MakeTestTempFolder("orvix_player_empty"); });
    ASSERT_FALSE(folder.empty());
    const EngineString app = folder.c_str();
    // The launch runs in a child so that its output can be captured and its return value seen as
    // an exit code, while the test process keeps its own engine state.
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
    // Going up twice drops the file name and then the test's folder: a test at /out/tests/run
    // looks for /out/orvix-player.
    const std::filesystem::path player = self.parent_path().parent_path() / "orvix-player";
    if (!std::filesystem::exists(player))
        GTEST_SKIP() << "orvix-player is not built next to the tests";
    const std::string folder = MakeTestTempFolder("orvix_player_bin");
    ASSERT_FALSE(folder.empty());
    const std::filesystem::path copy = std::filesystem::path(folder) / "orvix-player";
    ASSERT_TRUE(std::filesystem::copy_file(player, copy, error)) << error.message();
    ProgramLaunch launch;
    launch.arguments = {copy.string(), "-batchmode"};
    const ChildResult child = RunProgram(launch);
    EXPECT_EQ(1, child.exitCode);
    // The shell's launch starts the managed runtime before the engine looks for data.
    const std::string managed = folder + "/Data/Managed";
    // The managed paths follow from where the copied binary lies. For a folder /tmp/p, both lines
    // must name /tmp/p/Data/Managed, although that folder does not exist.
    EXPECT_EQ("\n-> applicationDidFinishLaunching()\nMono path[0] = '" + managed + "'\nMono config path = '" + managed +
                  "'\n" + kNoDataOutput,
              child.output);
    std::filesystem::remove_all(folder, error);
}

// Logs audio calls with the prefix "audio:", so a test can pick them out with EventsStartingWith.
// The pause flag becomes part of the text, which lets one list show both pauses and resumes.
class FakeAudio : public IAudio
{
public:
    void SetPlayerPause(bool paused) override { Record(paused ? "audio:pause" : "audio:resume"); }
    void StopVideoTextures() override { Record("audio:StopVideoTextures"); }
    void PauseVideoTextures() override { Record("audio:PauseVideoTextures"); }
};

// Logs the platform calls in the same event list as the other fakes, so their order relative to
// audio, network and script events can be checked.
class RecordingShell : public PlatformShellServices
{
public:
    void FlushPlayerPrefs() override { Record("shell:FlushPlayerPrefs"); }
    void HideOnScreenKeyboard() override { Record("shell:HideOnScreenKeyboard"); }
    void SendHardwareStatsReport(const char* endpoint) override
    {
        // The endpoint goes into the log line, so a report sent to the wrong address fails the
        // comparison too.
        Record(std::string("shell:SendHardwareStatsReport:") + endpoint);
    }
    void PlatformCleanup() override { Record("shell:PlatformCleanup"); }
    void DeletePendingWebRequest() override { Record("shell:DeletePendingWebRequest"); }
};

// The manager's class name is logged because clean-up makes this call for more than one manager,
// and the name tells them apart.
class RecordingNetwork : public NetworkServices
{
public:
    void ShutdownManager(GameManager& manager) override
    {
        Record(std::string("network:ShutdownManager:") + manager.GetClassName());
    }
};

class RecordingScripting : public ScriptingServices
{
public:
    void ShutdownManagedRuntime() override { Record("scripting:ShutdownManagedRuntime"); }
};

// Scans the loaded game objects and returns the first active one with this name, or null when
// there is none. An inactive object with the same name is passed over.
Orvix::GameObject* FindActiveGameObjectByName(const char* name)
{
    dynamic_array<Object*> all(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(ClassID_GameObject, &all, false);
    for (Object* object : all)
    {
        Orvix::GameObject* go = static_cast<Orvix::GameObject*>(object);
        if (go->IsActive() && strcmp(go->GetName(), name) == 0)
            return go;
    }
    return nullptr;
}

// Counts inactive objects as well, unlike FindActiveGameObjectByName. Callers compare counts from
// before and after a load, since a name may already be in use.
int CountGameObjectsNamed(const char* name)
{
    dynamic_array<Object*> all(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(ClassID_GameObject, &all, false);
    int count = 0;
    for (Object* object : all)
        count += strcmp(static_cast<Orvix::GameObject*>(object)->GetName(), name) == 0 ? 1 : 0;
    return count;
}

// Gives a test a running player with logged audio and default settings. The same state is reset in
// SetUp and in TearDown, so neither an earlier test nor a later one sees changed settings or a
// stale focus gate.
class PlayerStartupTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        GetAudioModuleSlot().Install(&audio);
        GetMinimalPlayerSettingsAccess().GetSettings() = MinimalPlayerSettings();
        // -1 means the gate has not been computed yet. Without this reset, a result worked out
        // from another test's data version would still apply.
        GetPlayerFrameFlags().focusEventGate = -1;
    }
    void TearDown() override
    {
        // A test may end while paused. Resuming comes before the audio slot is emptied, so the
        // resume call still reaches the fake.
        SetPlayerPause(kPlayerRunning);
        // The slot holds a pointer to a member of this fixture, so it must be emptied before the
        // fixture is destroyed.
        UninstallService(GetAudioModuleSlot());
        GetInputManager().CancelQuitApplication();
        GetMinimalPlayerSettingsAccess().GetSettings() = MinimalPlayerSettings();
        GetPlayerFrameFlags().focusEventGate = -1;
        PlayerFixture::TearDown();
    }
    FakeAudio audio;
};

// The start-up made the engine from the data folder the data builder wrote.
TEST_F(PlayerStartupTest, StartUpMadeTheEngineFromTheData)
{
    const EngineString app = TestApplicationFolder();
    EXPECT_EQ(JoinPath(app, "Data"), GetPlayerDataFolder());
    EXPECT_EQ(JoinPath(app, "Data"), GetDataFolder());
    EXPECT_NE(nullptr, GetPersistentManagerPtr());
    EXPECT_NE(nullptr, GetPreloadManagerPtr());
    EXPECT_TRUE(IsEngineGraphicsInitialized());
    // The first level's objects came from "mainData".
    EXPECT_NE(nullptr, FindActiveGameObjectByName("Board"));
    EXPECT_NE(nullptr, FindActiveGameObjectByName("Scoreboard"));
}

// Covers the two start-up steps one after the other: the first fails on a data folder without
// mainData, the second on a device that refuses the GPU. The console text must be exactly the
// reason, with nothing before or after it.
TEST_F(PlayerStartupTest, StartUpFailuresPrintTheirReason)
{
    const EngineString app = TestApplicationFolder();
    {
        CapturedConsole console;
        EXPECT_FALSE(PlayerInitEngineNoGraphics(JoinPath(app, "NoData"), app));
        EXPECT_EQ("No mainData file was found, quitting player!\n", console.Text());
    }
    {
        struct NoShaders : public GfxDeviceServices
        {
            bool CheckGPUSupport(EngineString& outReason) override
            {
                // This text must come back after "GPU not supported; " in the console line, which
                // shows that the reason is passed on by the caller.
                outReason = "no shaders";
                return false;
            }
        } device;
        // The override is declared after the device it refers to, so it is destroyed first and the
        // slot does not outlive the fake.
        ScopedServiceOverride<GfxDeviceServices> install(GetGfxDeviceServicesSlot(), device);
        CapturedConsole console;
        EXPECT_FALSE(PlayerInitEngineGraphics());
        EXPECT_EQ("PlayerInitEngineGraphics: GPU not supported; no shaders\n", console.Text());
    }
}

// The start-up on settings that cannot be read ends with the reason. In a
// fresh process: the start-up makes the process's engine managers.
TEST(PlayerStartupData, UnreadableSettingsEndTheStartUpWithTheReason)
{
    // The body has two roles. The first run starts this same test again in a new process and
    // judges the result; the second run does the work below. The name passed on must match this
    // test's suite and name, so rename them together.
    if (!InFreshTestProcess())
    {
        const ChildResult child = RunTestInFreshProcess("PlayerStartupData.UnreadableSettingsEndTheStartUpWithTheReason");
        EXPECT_EQ(0, child.exitCode) << child.output;
        // The child prints "@@failed" and the comparison expects "failed", so the marker is
        // stripped and the engine's own output does not get in the way.
        EXPECT_EQ("failed\n", MarkedLines(child.output, "@@")) << child.output;
        EXPECT_NE(std::string::npos, child.output.find("PlayerInitEngineNoGraphics settings: ")) << child.output;
        return;
    }
    const std::string folder = MakeTestTempFolder("orvix_bad_data");
    // Codes 2 and 3 stand for failed preparations in the child. The parent expects 0, so they are
    // not mistaken for a start-up result.
    if (folder.empty())
        _exit(2);
    const EngineString app(folder.c_str());
    ASSERT_TRUE(CreateDirectory(JoinPath(app, "Data").c_str()));
    FILE* f = fopen(JoinPath(app, "Data/mainData").c_str(), "wb");
    if (f == nullptr)
        _exit(3);
    // The file exists but its content is no serialized data. That takes the start-up past the
    // check for a missing mainData and into the reading of settings.
    fputs("not a serialized file", f);
    fclose(f);
    const bool started = PlayerInitEngineNoGraphics(JoinPath(app, "Data"), app);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    // The leading newline puts the marker at the start of a line even if the engine's last output
    // did not end with one.
    printf("\n@@%s\n", started ? "started" : "failed");
    // _exit does not flush stdio buffers, so without this the marked line could be lost when
    // stdout is a pipe.
    fflush(stdout);
    // Code 0 means that the child got this far, not that the start-up failed as expected; the
    // marked line carries that result.
    _exit(0);
}

// The platform's graphics device step sits between the two start-up steps;
// a device that cannot be made ends the launch with code 1. In a fresh
// process: the launch makes the process's engine managers.
TEST(PlayerLaunch, AGraphicsDeviceThatCannotBeMadeEndsTheLaunchWithCode1)
{
    if (!InFreshTestProcess())
    {
        const ChildResult child = RunTestInFreshProcess("PlayerLaunch.AGraphicsDeviceThatCannotBeMadeEndsTheLaunchWithCode1");
        EXPECT_EQ(0, child.exitCode) << child.output;
        EXPECT_EQ("starter\nexit 1\n", MarkedLines(child.output, "@@")) << child.output;
        EXPECT_NE(std::string::npos, child.output.find("   gfx device intialization failed\n")) << child.output;
        return;
    }
    const EngineString app = TestApplicationFolder();
    if (!BuildTestPlayerData(JoinPath(app, "Data")))
        ExitTestProcess(2);
    // The callback stands in for the platform's device step. Its marked line must come before
    // "exit 1", which proves that the data step succeeded and the launch got as far as the device.
    const int code = PlayerLaunchEngine(app, []() {
        printf("\n@@starter\n");
        return false;
    });
    printf("\n@@exit %d\n", code);
    // Code 3 reports graphics that were initialized in spite of the refused device.
    ExitTestProcess(IsEngineGraphicsInitialized() ? 3 : 0);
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
    // The 5 is planted so that the 0 read back must come from LoadFirstLevel and not from the
    // fixture's start-up.
    GetLoadedLevelInfo().index = 5;
    AddDontDestroyOnLoad(nullptr);
    const int boardsBefore = CountGameObjectsNamed("Board");
    LoadFirstLevel();
    EXPECT_EQ(0, GetLoadedLevelIndex());
    EXPECT_EQ(0u, GetLoadedLevelInfo().keepList.size());
    // The main data is loaded again as the level: its objects come anew.
    EXPECT_EQ(boardsBefore + 1, CountGameObjectsNamed("Board"));
}

TEST_F(PlayerStartupTest, RandomStateSeeding)
{
    RandomState state;
    // Each word is the previous one times 1812433253 plus 1, modulo 2^32. Seed 0 gives y = 1, then
    // z = 1812433253 + 1 = 1812433254, and the product for w wraps around to 1900727103.
    InitializeRandomState(state, 0);
    EXPECT_EQ(0u, state.x);
    EXPECT_EQ(1u, state.y);
    EXPECT_EQ(1812433254u, state.z);
    EXPECT_EQ(1900727103u, state.w);
    // The process-wide state was seeded at load with the same recurrence.
    const RandomState* global = GetGlobalRandomState();
    // The seed of the process-wide state is not known here, so the relation between neighbouring
    // words is checked instead of fixed values. The unsigned arithmetic wraps in the same way as
    // the seeding.
    EXPECT_EQ(global->x * 1812433253u + 1u, global->y);
    EXPECT_EQ(global->y * 1812433253u + 1u, global->z);
    EXPECT_EQ(global->z * 1812433253u + 1u, global->w);
}

TEST_F(PlayerStartupTest, HardwareStatsGoOnlyToAConfiguredEndpointAndOnce)
{
    RecordingShell shell;
    ScopedServiceOverride<PlatformShellServices> install(GetPlatformShellServicesSlot(), shell);
    // Start-up already asked for the report: without an endpoint nothing went out.
    EXPECT_TRUE(GetHardwareStatsEndpoint().empty());
    // The "started" flag belongs to the process and has no reset here, so the expectations depend
    // on its value at entry.
    const bool sentBefore = IsHardwareStatsReportStarted();
    StartHardwareStatsReport();
    EXPECT_EQ(sentBefore, IsHardwareStatsReportStarted());
    EXPECT_TRUE(EventsStartingWith("shell:SendHardwareStatsReport").empty());
    // Two starts follow with an endpoint set. On a first run they must produce one report; if it
    // had been sent before, none.
    SetHardwareStatsEndpoint("https://stats.invalid/report");
    StartHardwareStatsReport();
    StartHardwareStatsReport();
    // Clearing the endpoint matters to a repeated run, which expects to find it empty at the
    // start.
    SetHardwareStatsEndpoint(nullptr);
    EXPECT_TRUE(IsHardwareStatsReportStarted());
    // Once per process: a repeated run of this test sees it sent already.
    const Lines once = {"shell:SendHardwareStatsReport:https://stats.invalid/report"};
    EXPECT_EQ(sentBefore ? Lines() : once, EventsStartingWith("shell:SendHardwareStatsReport"));
}

// A platform pause outranks an ordinary one, and only a change to running lifts it. The six calls
// give four audio events: the ordinary pause during the platform pause and the repeated pause add
// none.
TEST_F(PlayerStartupTest, PauseByThePlatformIsNotReplacedByAPause)
{
    SetPlayerPause(kPlayerPausedByPlatform);
    EXPECT_EQ(kPlayerPausedByPlatform, GetPlayerPause());
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(kPlayerPausedByPlatform, GetPlayerPause());
    SetPlayerPause(kPlayerRunning);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    SetPlayerPause(kPlayerPaused); // unchanged: nothing happens
    SetPlayerPause(kPlayerRunning);
    EXPECT_EQ((Lines{"audio:pause", "audio:resume", "audio:pause", "audio:resume"}), EventsStartingWith("audio:"));
}

TEST_F(PlayerStartupTest, APauseChangeRestartsFrameTimingSoTimeDoesNotJump)
{
    // From here time moves only when the test changes ClockNow(), which makes the exact step sizes
    // below possible.
    ReplaceHook(GetTimeManagerClockHook(), &ReadClock);
    ResetClock();
    TimeManager& time = GetTimeManager();
    // Three updates, 0.02 seconds apart, get regular frame timing going before the pause.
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
    // The clock has not moved since the resume, yet the first frame counts as 0.02 seconds. The 30
    // seconds in the background must not show up in game time.
    EXPECT_NEAR(before + 0.02, time.GetCurTime(), 1e-6);
    // The clock hook is shared by the process, so it is cleared for the tests that follow.
    ReplaceHook(GetTimeManagerClockHook(), nullptr);
}

TEST_F(PlayerStartupTest, PauseAndFocusDoNothingBeforeTheBuildSettingsExist)
{
    GameManager* buildSettings = GetManagerFromContext(kBuildSettingsIndex);
    // This behaviour would log a focus message if one were sent, so the empty log below means
    // something.
    NewBehaviour("b");
    SetManagerInContext(kBuildSettingsIndex, nullptr);
    SetPlayerPause(kPlayerPausedByPlatform);
    PlayerSendApplicationFocus(true);
    // The real manager goes back before the checks, because teardown and later tests use the same
    // table.
    SetManagerInContext(kBuildSettingsIndex, buildSettings);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_TRUE(Events().empty());
}

TEST_F(PlayerStartupTest, FocusGoesToActiveGameObjectsInInstanceIDOrder)
{
    TestBehaviour* first = NewBehaviour("first");
    TestBehaviour* second = NewBehaviour("second");
    TestBehaviour* third = NewBehaviour("third");
    // The fourth receiver has a behaviour but starts out inactive, so it must be missing from the
    // log.
    NewGameObject("inactive", false);
    AddBehaviour(*created.back(), "inactive");
    // Run-time IDs count down: the newest object has the lowest ID.
    ASSERT_LT(third->GetGameObjectInstanceID(), second->GetGameObjectInstanceID());
    // A receiver that deactivates a game object still to come skips it.
    third->onMessage = [first](TestBehaviour&, int, MessageData&) { first->GetGameObject().SetActive(false); };
    // Delivery starts with the newest object: "third" logs and deactivates "first", "second" logs,
    // and "first" is skipped when its turn comes. Two lines remain.
    PlayerSendApplicationFocus(false);
    EXPECT_EQ((Lines{"OnApplicationFocus:third:false", "OnApplicationFocus:second:false"}), Events());
}

TEST_F(PlayerStartupTest, OldDataNeverReceivesFocus)
{
    NewBehaviour("b");
    // The limit lies between these two versions: 2.6.1f3 gets no focus message, 2.6.1f4 does. The
    // first call stores the answer for f3, so raising the version changes nothing until the gate
    // is set back to -1.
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
    // The handler reacts to the quit message alone, because the frame run later sends this
    // behaviour other messages.
    b->onMessage = [](TestBehaviour&, int messageID, MessageData&) {
        if (messageID == kOnApplicationQuit.messageID)
            GetInputManager().CancelQuitApplication();
    };
    // A cancelled quit must leave no trace: the call returns false, the player still runs, and the
    // quit request is withdrawn. The log holds just the quit message, so no clean-up step had
    // begun.
    EXPECT_FALSE(CleanupPlayer(false));
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_EQ((Lines{"OnApplicationQuit:b"}), Events());
    EXPECT_FALSE(GetInputManager().ShouldQuit());
    // Frames go on.
    Events().clear();
    PlayerLoop(true, false, nullptr);
    EXPECT_EQ((Lines{"Update:b"}), EventsStartingWith("Update"));
}

// The cleanup ends the engine, so it runs in a fresh process that prints what it saw.
TEST_F(PlayerStartupTest, AForcedQuitCannotBeCancelledAndCleansUpInOrder)
{
    if (!InFreshTestProcess())
    {
        const ChildResult child = RunTestInFreshProcess("PlayerStartupTest.AForcedQuitCannotBeCancelledAndCleansUpInOrder");
        EXPECT_EQ(0, child.exitCode) << child.output;
        // This list fixes the clean-up order. Scripts hear of the quit first, and the stop of
        // preloading is already requested when the clean-up event fires. Preferences are flushed
        // before the managed runtime goes down, and platform clean-up follows that.
        const std::string expected = "OnApplicationQuit:b\naudio:StopVideoTextures\n"
                                     "network:ShutdownManager:NetworkManager\n"
                                     "network:ShutdownManager:MasterServerInterface\n"
                                     "event:PlayerCleanup\nstate:PreloadStopped\n"
                                     "shell:FlushPlayerPrefs\nscripting:ShutdownManagedRuntime\nshell:PlatformCleanup\n"
                                     "shell:DeletePendingWebRequest\n"
                                     "state:NoPreloadManager\nstate:NoPersistentManager\npause:2\n";
        EXPECT_EQ(expected, MarkedLines(child.output, "@@")) << child.output;
        return;
    }
    {
        TestBehaviour* b = NewBehaviour("b");
        b->onMessage = [](TestBehaviour&, int, MessageData&) { GetInputManager().CancelQuitApplication(); };
        RecordingShell shell;
        RecordingNetwork network;
        RecordingScripting scripting;
        // The fakes are locals and are not uninstalled. That works because the process exits
        // inside this block, before they go out of scope.
        GetPlatformShellServicesSlot().Install(&shell);
        GetNetworkServicesSlot().Install(&network);
        GetScriptingServicesSlot().Install(&scripting);
        static EngineEventCallback hook = []() {
            Record("event:PlayerCleanup");
            // The stop request has to be read inside the callback, since the preload manager no
            // longer exists once CleanupPlayer returns.
            Record(GetPreloadManagerPtr() != nullptr && GetPreloadManagerPtr()->IsStopRequested()
                       ? "state:PreloadStopped"
                       : "state:PreloadRunning");
        };
        AddEngineEventCallback(kEngineEventPlayerCleanup, hook);
        // The behaviour tries to cancel, but a forced quit goes on and returns true, which becomes
        // exit code 0.
        const bool cleaned = CleanupPlayer(true);
        // Recorded after the return, so these states come last in the expected list.
        Record(GetPreloadManagerPtr() == nullptr ? "state:NoPreloadManager" : "state:PreloadManagerLeft");
        Record(GetPersistentManagerPtr() == nullptr ? "state:NoPersistentManager" : "state:PersistentManagerLeft");
        Record("pause:" + std::to_string(GetPlayerPause()));
        printf("\n");
        for (const std::string& e : Events())
            printf("@@%s\n", e.c_str());
        // The engine is gone: the fixture's teardown must not run.
        ExitTestProcess(cleaned ? 0 : 1);
    }
}

// Turning on running in the background lifts even a platform pause, which an ordinary pause
// request cannot replace.
TEST_F(PlayerStartupTest, RunInBackgroundResumesThePlayer)
{
    EXPECT_FALSE(GetRunInBackground());
    SetPlayerPause(kPlayerPausedByPlatform);
    SetRunInBackground(true);
    EXPECT_TRUE(GetRunInBackground());
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    SetRunInBackground(false);
    EXPECT_FALSE(GetRunInBackground());
}

// Sets up four fates for one level change: "keeper" is marked and has a script, "dontsave" is
// marked and already carries hide flags, "doomed" is marked but deleted, and "victim" is not
// marked. The first two survive.
TEST_F(PlayerStartupTest, ALevelLoadKeepsTheObjectsMarkedToSurviveAndAnnouncesTheLevel)
{
    TestBehaviour* keeper = NewBehaviour("keeper");
    GameObject* keptGO = &keeper->GetGameObject();
    GameObject* alreadyDontSave = NewGameObject("dontsave");
    alreadyDontSave->Object::SetHideFlags(4);
    GameObject* doomed = NewGameObject("doomed");
    // The ID is taken while the object lives, because the pointer must not be used after the
    // deletion. The same goes for victimID.
    const int doomedID = doomed->GetInstanceID();
    AddDontDestroyOnLoad(keptGO);
    AddDontDestroyOnLoad(alreadyDontSave);
    AddDontDestroyOnLoad(doomed);
    DeleteGameObjectNow(doomed); // a dead entry: dropped
    GameObject* victim = NewGameObject("victim");
    const int victimID = victim->GetInstanceID();
    RecordingShell shell;
    ScopedServiceOverride<PlatformShellServices> install(GetPlatformShellServicesSlot(), shell);
    // A static can be used without a capture, so the hook stays a plain callback. It is set to 0
    // again because a repeated run in one process would keep the old count.
    static int levelHookRuns = 0;
    levelHookRuns = 0;
    EngineEventCallback hook = []() { ++levelHookRuns; };
    AddEngineEventCallback(kEngineEventLevelLoaded, hook);

    {
        CapturedConsole quiet; // the scene teardown prints its time
        PlayerLevelWasLoaded(3, "Arena", nullptr);
    }

    RemoveEngineEventCallback(kEngineEventLevelLoaded, hook);
    // The scene went, the objects marked to survive stayed, with their flags as before.
    EXPECT_EQ(nullptr, Object::IDToPointer(victimID));
    ASSERT_EQ(keptGO, Object::IDToPointer(keptGO->GetInstanceID()));
    ASSERT_EQ(alreadyDontSave, Object::IDToPointer(alreadyDontSave->GetInstanceID()));
    // The values 0 and 4 differ on purpose: clearing the flags of both survivors, or leaving extra
    // ones on them, would fail one of the checks.
    EXPECT_EQ(0, keptGO->GetHideFlags());
    EXPECT_EQ(4, alreadyDontSave->GetHideFlags());
    // "dontsave" survives too but has no behaviour, so "keeper" alone logs the new level's index.
    const Lines expected = {"shell:HideOnScreenKeyboard", "audio:PauseVideoTextures", "OnLevelWasLoaded:keeper:3"};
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
    // The level information is shared by the process; index 3 would otherwise leak into later
    // tests, which expect level 0.
    GetLoadedLevelInfo().Reset(0);
}

TEST_F(PlayerStartupTest, LevelPathsByNameIndexAndStream)
{
    MinimalPlayerSettings& settings = GetMinimalPlayerSettingsAccess().GetSettings();
    const EngineString data = JoinPath(TestApplicationFolder(), "Data");
    // An empty file is enough, since the lookup needs level1 to exist and does not load it. No
    // level2 is made, which gives the case of a listed level without a file.
    FILE* f = fopen(JoinPath(data, "level1").c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fclose(f);
    settings.levels = {{"Menu", "mainData"}, {"Arena", "level1"}, {"Missing", "level2"}};
    EngineString levelPath, sharedPath;
    // 99 matches none of the expected results, so a lookup that forgets to write the index is
    // noticed.
    int index = 99;

    // With index -1 the level is found by name: "Arena" is row 1, so the path is that row's and
    // the shared assets file takes the number 1. The next call leaves the name empty and uses
    // index 1 instead.
    EXPECT_TRUE(GetLevelLoadPaths("Arena", -1, levelPath, sharedPath, index));
    EXPECT_EQ("level1", levelPath);
    EXPECT_EQ("sharedassets1.assets", sharedPath);
    EXPECT_EQ(1, index);

    EXPECT_TRUE(GetLevelLoadPaths("", 1, levelPath, sharedPath, index));
    EXPECT_EQ(1, index);

    // A streamed level is a file the persistent manager keeps attached.
    const char* const streamed = "archive:/BuildPlayer-Bonus/BuildPlayer-Bonus";
    EXPECT_FALSE(IsStreamedLevelAvailable("Bonus"));
    // The content of mainData does not matter here. What counts is that a file is attached under
    // the name built from the level's name, "Bonus".
    ASSERT_TRUE(GetPersistentManager().AttachStreamFile(streamed, JoinPath(data, "mainData").c_str(), 0, 0, -1));
    EXPECT_TRUE(IsStreamedLevelAvailable("Bonus"));
    EXPECT_TRUE(GetLevelLoadPaths("Bonus", -1, levelPath, sharedPath, index));
    // The paths are already filled in, so the stream can be detached before the checks and does
    // not stay behind if one of them fails.
    GetPersistentManager().UnloadFile(streamed, true);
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
    // A failed lookup also resets its outputs: the path becomes empty and the index -1, so no
    // result of an earlier call remains.
    EXPECT_FALSE(GetLevelLoadPaths("Nowhere", -1, levelPath, sharedPath, index));
    EXPECT_TRUE(console.Contains("Level 'Nowhere' (-1) couldn't be loaded because it has not been added to the build "
                                 "settings.\nTo add a level to the build settings use the menu File->Build Settings..."));
    EXPECT_TRUE(levelPath.empty());
    EXPECT_EQ(-1, index);
    // Listed, but its file is not there.
    EXPECT_FALSE(GetLevelLoadPaths("Missing", -1, levelPath, sharedPath, index));
    // The number in the message tells the two failures apart: 2 is the row of a listed level whose
    // file is absent, -1 a name without a row.
    EXPECT_TRUE(console.Contains("Level 'Missing' (2)"));
    GetLoadedLevelInfo().Reset(0);
}

TEST_F(PlayerStartupTest, BroadcastSkipsReceiversCreatedDuringIt)
{
    TestBehaviour* a = NewBehaviour("a");
    bool madeOne = false;
    a->onMessage = [this, &madeOne](TestBehaviour&, int, MessageData&) {
        // The flag limits the handler to one new object, however often it is called.
        if (!madeOne)
        {
            madeOne = true;
            NewBehaviour("latecomer");
        }
    };
    // The latecomer is active and has a behaviour, so it would log the 9 if the broadcast picked
    // it up. The single line from "a" shows that the receivers were settled before the first
    // delivery.
    BroadcastToActiveGameObjectsInt(kOnLevelWasLoaded, 9);
    EXPECT_EQ((Lines{"OnLevelWasLoaded:a:9"}), Events());
}
}
} // namespace player_startup_tests
