/*
 * Drives whole player frames against fake services and checks which passes ran, in what order and
 * how often. The fakes, the recording behaviours and the recording phase callbacks append strings
 * to one process-wide event list, which the tests compare in full or by prefix with an expected
 * sequence. The fixture puts the fakes in the engine's service slots, takes over the clock and
 * runs two warm-up frames, so a test starts with no fixed step owed. Slots, phases and time
 * settings outlive a test, so teardown resets them. Some tests call the frame rate, cursor,
 * present or delayed-call functions directly instead.
 */
#include <gtest/gtest.h>
#include <utility>

#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Scene/Player/FrameRate.h"
#include "Runtime/Scene/Player/PlayerLoop.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/Core/Services/GUIServices.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Runtime/Core/Managers/Interfaces/IParticleSystem.h"
#include "Runtime/Core/Services/NetworkServices.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Scene/Player/FramePhases.h"
#include "Runtime/Scene/Player/PlayerSettingsAccess.h"
#include "Tests/Scene/Lifecycle/LifecycleTestSupport.h"
#include "Tests/Scene/PlayerLoop/PlayerTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace player_loop_tests
{
using namespace PlayerTest;

namespace
{
// Same type as the event list, so the two compare directly. Inside EXPECT_EQ a braced Lines needs
// its own parentheses, because the preprocessor would split it at its commas.
typedef std::vector<std::string> Lines;

// Matches the whole event string, unlike the prefix filters: "phase:Fixed" would count nothing.
int Count(const char* event)
{
    int n = 0;
    for (const std::string& e : Events())
        n += e == event ? 1 : 0;
    return n;
}

// A phase callback takes no arguments and so cannot be told which phase is running. Making the
// phase number a template argument gives each phase a function of its own that knows its name.
template<int N>
void RecordPhase()
{
    Record(std::string("phase:") + GetFramePhaseName(static_cast<FramePhase>(N)));
}

// The pack expands to one RecordPhase instance for each index, so callbacks[i] records the name of
// phase i. The template arguments must be compile-time constants, which is why a plain loop over
// the phases cannot create the instances.
template<size_t... I>
void InstallRecordingPhases(std::index_sequence<I...>)
{
    FramePhaseCallback callbacks[] = {&RecordPhase<int(I)>...};
    for (size_t i = 0; i < sizeof...(I); ++i)
        AddFramePhaseCallback(static_cast<FramePhase>(i), callbacks[i]);
}

// Builds the sequence 0 to kFramePhaseCount - 1, so a phase added to the enumeration before the
// count is recorded without a change here. The full-sequence test then fails until its expected
// list names that phase.
void InstallRecordingPhases()
{
    InstallRecordingPhases(std::make_index_sequence<kFramePhaseCount>());
}

// Device whose answers are set by the test through the public fields. BeginFrame and EndFrame keep
// insideFrame in step with the calls, so the loop sees a consistent state when it asks
// IsInsideFrame. The defaults describe a valid device that presents in the frame that drew.
class FakeDevice : public GfxDeviceServices
{
public:
    bool IsValidState() override { return valid; }
    bool HandleInvalidState() override
    {
        Record("device:HandleInvalidState");
        return recovers;
    }
    bool IsPresentImmediate() override { return presentImmediate; }
    bool IsInsideFrame() override { return insideFrame; }
    void BeginFrame() override
    {
        insideFrame = true;
        Record("device:BeginFrame");
    }
    void EndFrame() override
    {
        insideFrame = false;
        Record("device:EndFrame");
    }
    void BeginFrameStats() override { Record("device:BeginFrameStats"); }
    void FinishRendering() override { Record("device:FinishRendering"); }
    void PresentFrame() override { Record("device:PresentFrame"); }

    bool valid = true;
    bool recovers = false;
    bool presentImmediate = true;
    bool insideFrame = false;
};

class FakeScreen : public ScreenServices
{
public:
    int GetWidth() override { return 100; }
    int GetHeight() override { return 50; }
    int GetRefreshRate() override { return refreshRate; }
    void SetCursorInsideWindow(bool inside) override { cursorInside = inside ? 1 : 0; }
    // Reports a pending change once: the flag is cleared as it is read, so a test that sets
    // resolutionPending affects a single call and later calls return false.
    bool ApplyPendingResolution() override
    {
        bool applied = resolutionPending;
        resolutionPending = false;
        return applied;
    }
    void SetDisplayLinkFrameRate(int target) override { displayLinkTarget = target; }

    int refreshRate = 60;
    // -1 means the cursor state has not been set yet, which keeps it apart from the 0 and 1 that
    // SetCursorInsideWindow stores.
    int cursorInside = -1;
    bool resolutionPending = false;
    // Starts at a value no test passes, because -1 is itself a target that a test expects to
    // arrive here.
    int displayLinkTarget = -100;
};

// The subsystems the frame calls into, each recording what it was asked.
class FakeRenderSettings : public RenderSettingsServices
{
public:
    int GetVSyncCount() override { return vSyncCount; }
    int vSyncCount = 0;
};

class FakeGUI : public GUIServices
{
public:
    void ProcessInput() override
    {
        Record("gui:ProcessInput");
        // The hook lets a test change engine state in the middle of a frame, at the moment the GUI
        // handles input. The check is needed because calling an empty std::function throws.
        if (onProcessInput)
            onProcessInput();
    }
    // Shows up as the first 1 in "scripting:SendMouseEvents:1:1".
    bool GetMouseUsed() override { return true; }
    void Repaint() override { Record("gui:Repaint"); }
    std::function<void()> onProcessInput;
};

class FakeScripting : public ScriptingServices
{
public:
    void SendMouseEvents(int mouseUsed, int flag) override
    {
        Record("scripting:SendMouseEvents:" + std::to_string(mouseUsed) + ":" + std::to_string(flag));
    }
};

class FakeNetwork : public NetworkServices
{
public:
    void UpdateManager(GameManager& manager) override
    {
        // The class name is part of the event because one frame updates more than one manager
        // through this call, and the order between them is checked.
        Record(std::string("network:UpdateManager:") + manager.GetClassName());
    }
};

class FakeParticles : public IParticleSystem
{
public:
    void SyncJobs() override { Record("particles:SyncJobs"); }
};

class FakeRenderers : public RendererServices
{
public:
    void PrepareSkinnedMeshesForRendering() override { Record("renderer:PrepareSkinnedMeshes"); }
};

class FakeCameras : public CameraServices
{
public:
    void RenderCameras() override { Record("camera:RenderCameras"); }
};

class FakeShell : public PlatformShellServices
{
public:
    void ProcessDeferredRequest() override { Record("shell:ProcessDeferredRequest"); }
};

// Not installed by the fixture: only the full-sequence test puts it in the audio slot, so the
// other tests record no audio events.
class FakeAudio : public IAudio
{
public:
    void FixedUpdate() override { Record("audio:FixedUpdate"); }
    void Update() override { Record("audio:Update"); }
    void UpdateVideoTextures() override { Record("audio:UpdateVideoTextures"); }
};

class RecordingObserver : public PlayerFrameObserver
{
public:
    void OnFrameStep() override { Record("observer"); }
};

// A frame is driven by a clock the test advances; the fakes record into Events().
class PlayerLoopTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        // Must come first: it starts the engine on the first test of the process, and the calls
        // below use engine state.
        PlayerFixture::SetUp();
        GetGfxDeviceServicesSlot().Install(&device);
        GetScreenServicesSlot().Install(&screen);
        GetRenderSettingsServicesSlot().Install(&renderSettings);
        GetGUIServicesSlot().Install(&gui);
        GetScriptingServicesSlot().Install(&scripting);
        GetNetworkServicesSlot().Install(&network);
        GetParticleSystemModuleSlot().Install(&particles);
        GetRendererServicesSlot().Install(&renderers);
        GetCameraServicesSlot().Install(&cameras);
        GetPlatformShellServicesSlot().Install(&shell);
        // Sets the clock to 1000.0, hooks the time manager to it and restarts game time, so each
        // test sees the same times whatever ran before it.
        ResetClock();
        // These flags belong to the process, not to the fixture. Clearing both makes the next
        // drawn frame count as the first one, which the late-present test relies on.
        GetPlayerFrameFlags().presentPending = false;
        GetPlayerFrameFlags().presentedOnce = false;
        // The first frame after a reset does not advance time; the second
        // advances 0.02 s and runs the fixed step that brings fixed time there.
        Frame(0.0, true, false);
        Frame(0.02, true, false);
        // Drops what the warm-up frames recorded, such as GUI and network events, so that a test
        // comparing the whole list sees its own frames alone.
        Events().clear();
    }
    void TearDown() override
    {
        // Phase callbacks stay registered until removed, so without this the recorders of one test
        // would also run in the next and fill the phases towards their capacity.
        ClearFramePhases();
        // The audio fake is a local of one test, so the fixture has no pointer to pass to
        // Uninstall and uses the helper that takes just the slot.
        UninstallService(GetAudioModuleSlot());
        GetGfxDeviceServicesSlot().Uninstall(&device);
        GetScreenServicesSlot().Uninstall(&screen);
        GetRenderSettingsServicesSlot().Uninstall(&renderSettings);
        GetGUIServicesSlot().Uninstall(&gui);
        GetScriptingServicesSlot().Uninstall(&scripting);
        GetNetworkServicesSlot().Uninstall(&network);
        GetParticleSystemModuleSlot().Uninstall(&particles);
        GetRendererServicesSlot().Uninstall(&renderers);
        GetCameraServicesSlot().Uninstall(&cameras);
        GetPlatformShellServicesSlot().Uninstall(&shell);
        // Takes the test clock out of the time manager. Time scale and target frame rate are put
        // back as well, since tests change both and later suites in the process share them.
        ReplaceHook(GetTimeManagerClockHook(), nullptr);
        SetTargetFrameRate(-1);
        GetTimeManager().SetTimeScale(1.0f);
        PlayerFixture::TearDown();
    }
    // Seconds is the step since the previous frame, not an absolute time. The clock moves before
    // the loop runs, so this frame already sees the new time. The defaults give a batch-mode frame
    // that runs the update passes without the render block.
    void Frame(double seconds, bool batchMode = true, bool render = false, PlayerFrameObserver* observer = nullptr)
    {
        ClockNow() += seconds;
        PlayerLoop(batchMode, render, observer);
    }
    // Events of these kinds only, in order.
    static Lines Only(const std::vector<std::string>& prefixes)
    {
        Lines out;
        for (const std::string& e : Events())
        {
            for (const std::string& p : prefixes)
            {
                // Compares from the first character, so the prefix "Update" does not pick up
                // "FixedUpdate:b" or "LateUpdate:b", and "FixedUpdate" does not pick up
                // "audio:FixedUpdate".
                if (e.compare(0, p.size(), p) == 0)
                {
                    out.push_back(e);
                    // One match is enough; going on would add the event again when a second prefix
                    // also fits it.
                    break;
                }
            }
        }
        return out;
    }

    // The slots are given the addresses of these members, so they have to be uninstalled before
    // the fixture is destroyed. Each test gets a new fixture object, so changes to the public
    // fields do not reach the next test.
    FakeDevice device;
    FakeScreen screen;
    FakeRenderSettings renderSettings;
    FakeGUI gui;
    FakeScripting scripting;
    FakeNetwork network;
    FakeParticles particles;
    FakeRenderers renderers;
    FakeCameras cameras;
    FakeShell shell;
};

TEST_F(PlayerLoopTest, ThreeOwedFixedStepsRunBeforeUpdate)
{
    InstallRecordingPhases();
    NewBehaviour("b");
    // Game time moves 0.07 s ahead of fixed time: steps at 0.04, 0.06 and 0.08.
    Frame(0.07);
    EXPECT_EQ((Lines{"FixedUpdate:b", "FixedUpdate:b", "FixedUpdate:b", "Update:b", "LateUpdate:b"}),
              Only({"FixedUpdate", "Update", "LateUpdate"}));
    // Fixed animation and fixed physics run once for each step, so three times here, while
    // PhysicsFrameUpdate follows the last step and runs once however many steps were owed.
    EXPECT_EQ(3, GetFrameTimingStats()->fixedStepCount);
    EXPECT_EQ(3, Count("phase:FixedAnimation"));
    EXPECT_EQ(3, Count("phase:FixedPhysics"));
    EXPECT_EQ(1, Count("phase:PhysicsFrameUpdate"));
}

TEST_F(PlayerLoopTest, EveryPhaseAndPassRunsInItsPlace)
{
    InstallRecordingPhases();
    FakeAudio audio;
    GetAudioModuleSlot().Install(&audio);
    RecordingObserver observer;
    NewBehaviour("b");
    // Batch mode is off and rendering is on, so the frame takes both the input path and the render
    // block.
    Frame(0.02, false, true, &observer);
    // Compared with the unfiltered event list, so an extra, missing or moved call fails the test.
    // The observer appears twice: before the skinned meshes are prepared and again after the
    // canvases. PresentFrame falls in the same frame because the fake device presents at once by
    // default.
    const Lines expected = {
        "phase:ScriptReleases", "phase:TextRendering", "phase:CanvasRects",
        // one fixed step
        "audio:FixedUpdate", "FixedUpdate:b", "phase:FixedAnimation", "phase:FixedPhysics",
        "phase:PhysicsFrameUpdate", "gui:ProcessInput",
        "phase:NavigationUpdate", "phase:Wind", "Update:b", "phase:NavigationObstacles",
        "phase:Animation",
        "network:UpdateManager:NetworkManager", "network:UpdateManager:MasterServerInterface",
        "phase:ParticleJobsStart", "LateUpdate:b", "phase:ClothScene", "audio:Update", "phase:LegacyParticles", "phase:ParticlesFinish",
        "particles:SyncJobs", "phase:GlobalIllumination",
        "observer", "renderer:PrepareSkinnedMeshes", "phase:QueuedMessages",
        "phase:CanvasesBeforeRender", "observer",
        "audio:UpdateVideoTextures",
        // the render block
        "camera:RenderCameras", "device:BeginFrame", "phase:CanvasOverlay", "gui:Repaint", "device:FinishRendering",
        "device:EndFrame", "device:PresentFrame",
        "shell:ProcessDeferredRequest", "device:BeginFrameStats"};
    EXPECT_EQ(expected, Events());
}

// Two subsystems in one phase both run, in the order they were added (module order).
TEST_F(PlayerLoopTest, TwoSubsystemsInOnePhaseRunInTheirOrder)
{
    // Lambdas without captures convert to plain function pointers. Keeping them in variables gives
    // the removal below the same pointer that was added.
    static FramePhaseCallback physics3D = []() { Record("physics3D:step"); };
    static FramePhaseCallback physics2D = []() { Record("physics2D:step"); };
    ASSERT_TRUE(AddFramePhaseCallback(kFramePhaseFixedPhysics, physics3D));
    ASSERT_TRUE(AddFramePhaseCallback(kFramePhaseFixedPhysics, physics2D));
    NewBehaviour("b");
    Frame(0.02);
    EXPECT_EQ((Lines{"FixedUpdate:b", "physics3D:step", "physics2D:step"}), Only({"FixedUpdate", "physics"}));
    // Removing one callback must leave the other in the phase, which the second frame shows by
    // recording physics2D alone.
    RemoveFramePhaseCallback(kFramePhaseFixedPhysics, physics3D);
    Events().clear();
    Frame(0.02);
    EXPECT_EQ((Lines{"physics2D:step"}), Only({"physics"}));
}

TEST_F(PlayerLoopTest, AFullPhaseIsReportedAndRefusesTheCallback)
{
    // The same callback fills every place, so this also relies on duplicates being accepted and
    // counted separately.
    static FramePhaseCallback noOp = []() {};
    for (int i = 0; i < kFramePhaseCapacity; ++i)
        ASSERT_TRUE(AddFramePhaseCallback(kFramePhaseWind, noOp)) << i;
    CapturedConsole console;
    EXPECT_FALSE(AddFramePhaseCallback(kFramePhaseWind, noOp));
    EXPECT_TRUE(console.Contains("The callback list \"Wind\" is full (8 callbacks); the callback is not added."))
        << console.Text();
    // The refused callback must not change the count, so the list still holds exactly its
    // capacity.
    EXPECT_EQ(kFramePhaseCapacity, GetFramePhaseCallbackCount(kFramePhaseWind));
}

// A second implementation of one service is refused with an error; the first stays.
TEST_F(PlayerLoopTest, ASecondInstallOfOneServiceIsReported)
{
    FakeCameras second;
    CapturedConsole console;
    EXPECT_FALSE(GetCameraServicesSlot().Install(&second));
    EXPECT_TRUE(console.Contains("CameraServices are already installed; a second implementation is refused."))
        << console.Text();
    EXPECT_EQ(&cameras, &GetCameraServices());
    EXPECT_TRUE(GetCameraServicesSlot().Install(&cameras)) << "installing the same one again is no change";
}

TEST_F(PlayerLoopTest, HeadlessFramesKeepTheOrderOfPassesAndDelayedCalls)
{
    TestBehaviour* b = NewBehaviour("b");
    DelayedCallManager& calls = GetDelayedCallManager();
    // Static, so the hooks below can use it without capturing it. The user data are string
    // literals, which stay valid until the call runs, even when that is in the next frame.
    static DelayedCallFunction recordCall = [](Object*, void* userData) {
        Record(std::string("delayed:") + static_cast<const char*>(userData));
    };
    // Each hook schedules a call with no delay, so the mode decides where in the frame it runs.
    // "fixed" follows the fixed step, "afterUpdate" runs before LateUpdate, and "afterLate" uses
    // the same mode but is scheduled later, so it runs after LateUpdate.
    b->onFixedUpdate = [&calls](TestBehaviour& self) {
        calls.ScheduleDelayedCall(recordCall, &self, 0.0f, (void*)"fixed", 0.0f, nullptr, kRunFixedFrameRate);
    };
    b->onUpdate = [&calls](TestBehaviour& self) {
        calls.ScheduleDelayedCall(recordCall, &self, 0.0f, (void*)"afterUpdate", 0.0f, nullptr, kRunDynamicFrameRate);
        calls.ScheduleDelayedCall(recordCall, &self, 0.0f, (void*)"nextFrameStart", 0.0f, nullptr, kRunStartupFrame);
    };
    b->onLateUpdate = [&calls](TestBehaviour& self) {
        calls.ScheduleDelayedCall(recordCall, &self, 0.0f, (void*)"afterLate", 0.0f, nullptr, kRunDynamicFrameRate);
        calls.ScheduleDelayedCall(recordCall, &self, 0.0f, (void*)"endOfFrame", 0.0f, nullptr, kEndOfFrame);
    };
    for (int frameIndex = 0; frameIndex < 5; ++frameIndex)
    {
        Events().clear();
        // Batch mode with rendering on: no drawing, but end-of-frame calls run.
        Frame(0.02, true, true);
        Lines expected;
        // The startup-frame call is scheduled during Update, after its place in the frame has
        // passed, so it runs at the start of the next frame. Frame 0 therefore has none, and frame
        // 1 runs the one scheduled in frame 0.
        if (frameIndex > 0)
            expected.push_back("delayed:nextFrameStart");
        expected.insert(expected.end(), {"FixedUpdate:b", "delayed:fixed", "Update:b", "delayed:afterUpdate",
                                         "LateUpdate:b", "delayed:afterLate", "delayed:endOfFrame"});
        EXPECT_EQ(expected, Only({"delayed:", "FixedUpdate", "Update", "LateUpdate"})) << "frame " << frameIndex;
        EXPECT_EQ(1, GetFrameTimingStats()->fixedStepCount);
    }
    // The fifth frame leaves its "nextFrameStart" call in the queue with the behaviour as its
    // target. Clearing it here keeps it from reaching later tests, whose setup runs frames too.
    calls.ClearAll();
}

TEST_F(PlayerLoopTest, EndOfFrameCallsNeedTheRenderBlock)
{
    TestBehaviour* b = NewBehaviour("b");
    static DelayedCallFunction recordCall = [](Object*, void*) { Record("delayed:endOfFrame"); };
    GetDelayedCallManager().ScheduleDelayedCall(recordCall, b, 0.0f, nullptr, 0.0f, nullptr, kEndOfFrame);
    // Without the render block the call is neither run nor dropped. It waits through two frames
    // and runs in the third, once.
    Frame(0.02, true, false);
    Frame(0.02, true, false);
    EXPECT_TRUE(EventsStartingWith("delayed:").empty());
    Frame(0.02, true, true);
    EXPECT_EQ((Lines{"delayed:endOfFrame"}), EventsStartingWith("delayed:"));
    // Batch mode never draws.
    EXPECT_TRUE(EventsStartingWith("camera:RenderCameras").empty());
}

TEST_F(PlayerLoopTest, ARecursiveCallReportsAndTheOuterFrameCompletes)
{
    TestBehaviour* b = NewBehaviour("b");
    // Calls the loop from inside its own Update pass. The inner call has to return after
    // reporting: if it ran its passes, Update would be entered again without end. The single
    // "Update:b" expected below shows that it did not.
    b->onUpdate = [](TestBehaviour&) { PlayerLoop(true, false, nullptr); };
    Lifecycle::ReportCapture capture;
    Frame(0.02);
    ASSERT_NE(nullptr, capture.Single());
    EXPECT_EQ("PlayerLoop called recursively!", capture.Single()->text);
    EXPECT_EQ(1576, capture.Single()->line);
    EXPECT_EQ(kLogModeError, capture.Single()->mode);
    EXPECT_EQ((Lines{"FixedUpdate:b", "Update:b", "LateUpdate:b"}), Only({"FixedUpdate", "Update", "LateUpdate"}));
    // The refused inner call must not leave the running flag set when the outer frame ends, or
    // later frames would be taken for recursive ones.
    EXPECT_FALSE(GetPlayerFrameFlags().loopRunning);
    // The next frame runs normally.
    b->onUpdate = nullptr;
    Events().clear();
    Frame(0.02);
    EXPECT_EQ((Lines{"Update:b"}), EventsStartingWith("Update"));
}

TEST_F(PlayerLoopTest, ALostDeviceSkipsTheFrameButTimeAdvances)
{
    NewBehaviour("b");
    device.valid = false;
    device.recovers = false;
    const int framesBefore = GetTimeManager().GetFrameCount();
    Lifecycle::ReportCapture capture;
    Frame(0.02, false, true);
    ASSERT_NE(nullptr, capture.Single());
    EXPECT_EQ("Skipped frame because GfxDevice is in invalid state (device lost)", capture.Single()->text);
    EXPECT_EQ(1585, capture.Single()->line);
    EXPECT_EQ(kLogModeLog, capture.Single()->mode);
    EXPECT_TRUE(EventsStartingWith("Update").empty());
    EXPECT_TRUE(EventsStartingWith("FixedUpdate").empty());
    // Time is updated although the update passes are skipped, so the frame count goes up by one
    // for a frame in which no behaviour ran.
    EXPECT_EQ(framesBefore + 1, GetTimeManager().GetFrameCount());
    EXPECT_FALSE(GetPlayerFrameFlags().loopRunning);
    // A device that recovers lets the frame run.
    device.recovers = true;
    Events().clear();
    Frame(0.02, true, false);
    EXPECT_EQ((Lines{"Update:b"}), EventsStartingWith("Update"));
}

TEST_F(PlayerLoopTest, TimeScaleZeroStopsFixedStepsButNotUpdate)
{
    NewBehaviour("b");
    // With a scale of 0 game time stands still while the clock moves, so fixed time never falls
    // behind and no step is owed. Update does not depend on game time and still runs once a frame.
    GetTimeManager().SetTimeScale(0.0f);
    for (int i = 0; i < 3; ++i)
    {
        Events().clear();
        Frame(0.02);
        EXPECT_TRUE(EventsStartingWith("FixedUpdate").empty());
        EXPECT_EQ(0, GetFrameTimingStats()->fixedStepCount);
        EXPECT_EQ((Lines{"Update:b"}), EventsStartingWith("Update"));
    }
}

TEST_F(PlayerLoopTest, ADeviceThatPresentsLatePresentsEachFrameAtTheNextOne)
{
    device.presentImmediate = false;
    const std::vector<std::string> drawAndPresent = {"camera:RenderCameras", "device:PresentFrame"};
    Frame(0.02, false, true);
    // The first frame is presented at once.
    EXPECT_EQ((Lines{"camera:RenderCameras", "device:PresentFrame"}), Only(drawAndPresent));
    EXPECT_FALSE(GetPlayerFrameFlags().presentPending);
    Events().clear();
    Frame(0.02, false, true);
    EXPECT_EQ((Lines{"camera:RenderCameras"}), Only(drawAndPresent));
    // This frame was drawn but not shown. The flag carries it over, and the next frame presents it
    // before drawing its own image.
    EXPECT_TRUE(GetPlayerFrameFlags().presentPending);
    Events().clear();
    Frame(0.02, false, true);
    // Later frames: the previous one goes out before this one is drawn.
    EXPECT_EQ((Lines{"device:PresentFrame", "camera:RenderCameras"}), Only(drawAndPresent));
    // A resolution change makes the next frame behave like the first.
    screen.resolutionPending = true;
    // The frame that applies the change ends with nothing pending. The one after it draws and
    // presents in the same frame, where an ordinary later frame would draw and leave its image
    // pending.
    Frame(0.02, false, true);
    EXPECT_FALSE(GetPlayerFrameFlags().presentPending);
    Events().clear();
    Frame(0.02, false, true);
    EXPECT_EQ((Lines{"camera:RenderCameras", "device:PresentFrame"}), Only(drawAndPresent));
}

TEST_F(PlayerLoopTest, PresentingCallsTheObserverAndZeroesTheStatistics)
{
    // Static because the hook is a function without captures; cleared first because a static keeps
    // its contents if the test is repeated in one process.
    static std::vector<int> observed;
    observed.clear();
    ReplaceHook(GetPlayerPresentObserverHook(), [](int presenting) { observed.push_back(presenting); });
    // Nonzero starting values, so the zeros checked below must come from the present call.
    GetFrameTimingStats()->behaviourTicks = 123;
    GetFrameTimingStats()->fixedStepCount = 4;
    GetPlayerFrameFlags().presentPending = true;
    PlayerPresentFrame();
    ReplaceHook(GetPlayerPresentObserverHook(), nullptr);
    // The observer is called twice for each present, first with 1 and then with 0.
    EXPECT_EQ((std::vector<int>{1, 0}), observed);
    EXPECT_EQ(0u, GetFrameTimingStats()->behaviourTicks);
    EXPECT_EQ(0, GetFrameTimingStats()->fixedStepCount);
    EXPECT_FALSE(GetPlayerFrameFlags().presentPending);
}

TEST_F(PlayerLoopTest, FrameRateLimit)
{
    screen.refreshRate = 60;
    SetTargetFrameRate(-1);
    EXPECT_EQ(-1, screen.displayLinkTarget);
    // A positive vsync count divides the refresh rate: 60 / 2 = 30. With a count of 0 or less the
    // target frame rate applies instead, and without a target the limit is 1000.
    EXPECT_FLOAT_EQ(30.0f, ComputeFrameRateLimit(2));
    EXPECT_FLOAT_EQ(60.0f, ComputeFrameRateLimit(1));
    EXPECT_FLOAT_EQ(1000.0f, ComputeFrameRateLimit(0));
    SetTargetFrameRate(45);
    EXPECT_EQ(45, GetTargetFrameRate());
    EXPECT_EQ(45, screen.displayLinkTarget);
    EXPECT_FLOAT_EQ(45.0f, ComputeFrameRateLimit(0));
    SetTargetFrameRate(5000);
    // A target of 5000 is cut to the upper limit of 1000, and the count of -3 is treated like 0.
    EXPECT_FLOAT_EQ(1000.0f, ComputeFrameRateLimit(-3));
    screen.refreshRate = 0; // unknown refresh rate counts as 60
    // 60 / 3 = 20, even though the target is still 5000: the vsync count decides here.
    EXPECT_FLOAT_EQ(20.0f, ComputeFrameRateLimit(3));
}

TEST_F(PlayerLoopTest, DisplayLinkIntervals)
{
    struct Case { int target; int atCreation; int afterChange; };
    // The intervals expected for a positive target are 60 divided by it, rounded down and at least
    // 1: 60 / 45 gives 1, 60 / 7 gives 8, and 120 gives 1 instead of 0. Without a target (-1 or 0)
    // the interval is 2 at creation but 1 after a change, which is why there are two functions to
    // check.
    const Case cases[] = {{-1, 2, 1}, {0, 2, 1}, {30, 2, 2}, {60, 1, 1}, {120, 1, 1}, {20, 3, 3}, {45, 1, 1}, {7, 8, 8}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.atCreation, GetDisplayLinkIntervalAtCreation(c.target)) << c.target;
        EXPECT_EQ(c.afterChange, GetDisplayLinkInterval(c.target)) << c.target;
    }
}

TEST_F(PlayerLoopTest, UpdateTimeStoresTheVSyncFrameRate)
{
    renderSettings.vSyncCount = 2;
    const int framesBefore = GetTimeManager().GetFrameCount();
    ClockNow() += 0.02;
    PlayerUpdateTime();
    // 60 Hz with a vsync count of 2 stores 30. A count of 0 stores 0, not the limit of 1000 that
    // ComputeFrameRateLimit returns for it.
    EXPECT_EQ(30, GetTimeManager().GetVSyncFrameRate());
    EXPECT_EQ(framesBefore + 1, GetTimeManager().GetFrameCount());
    renderSettings.vSyncCount = 0;
    PlayerUpdateTime();
    EXPECT_EQ(0, GetTimeManager().GetVSyncFrameRate());
}

TEST_F(PlayerLoopTest, CursorInsideScreenIncludesTheEdges)
{
    struct Case { float x, y; int inside; };
    // The fake screen is 100 by 50 and its far edges count as inside. The fractional cases guard
    // the comparison in floats: cut to integers, -0.5 would become 0 and 50.5 would become 50, and
    // both would pass as inside.
    const Case cases[] = {{10, 10, 1}, {0, 0, 1}, {100, 50, 1}, {-0.5f, 10, 0}, {10, 50.5f, 0}, {101, 0, 0}};
    for (const Case& c : cases)
    {
        GetInputManager().SetMousePosition(Vector2f{c.x, c.y});
        UpdateCursorInsideScreen();
        EXPECT_EQ(c.inside, screen.cursorInside) << c.x << "," << c.y;
    }
    // Outside batch mode the frame does it itself.
    GetInputManager().SetMousePosition(Vector2f{500, 5});
    Frame(0.02, false, false);
    EXPECT_EQ(0, screen.cursorInside);
}

TEST_F(PlayerLoopTest, ScriptMouseEventsFollowTheBuildSettings)
{
    MinimalPlayerSettings& settings = GetMinimalPlayerSettingsAccess().GetSettings();
    settings.usesMouseEvents = false;
    Frame(0.02);
    EXPECT_TRUE(EventsStartingWith("scripting:SendMouseEvents").empty());
    settings.usesMouseEvents = true;
    Events().clear();
    Frame(0.02);
    // The settings object is shared by the process, so the switch is turned off again for later
    // tests.
    settings.usesMouseEvents = false;
    EXPECT_EQ((Lines{"gui:ProcessInput", "scripting:SendMouseEvents:1:1"}),
              Only({"gui:ProcessInput", "scripting:SendMouseEvents"}));
}

TEST_F(PlayerLoopTest, TextFieldTakingTheKeyboardResetsTheInputAxes)
{
    InputManager& input = GetInputManager();
    const int space = StringToKey("space");
    input.SetTextFieldInput(false);
    input.SetKeyState(space, 1);
    Frame(0.02);
    EXPECT_TRUE(input.GetKey(space)); // still held
    // The text field takes the keyboard during GUI input, so the flag goes from false to true
    // within the frame. That change is what resets the held key; in the third frame the flag is
    // true from the start and the key stays down.
    gui.onProcessInput = [&input]() { input.SetTextFieldInput(true); };
    Frame(0.02);
    EXPECT_FALSE(input.GetKey(space));
    // Already set before the frame: nothing is reset.
    input.SetKeyState(space, 1);
    Frame(0.02);
    EXPECT_TRUE(input.GetKey(space));
    gui.onProcessInput = nullptr;
    input.SetTextFieldInput(false);
    // The input manager outlives the test, so the space key set above is released here.
    input.ResetInputAxes();
}

TEST_F(PlayerLoopTest, KeyCodesFromOutsideStayInsideTheKeyArrays)
{
    InputManager& input = GetInputManager();
    // An axis whose buttons came from data with codes far outside 0-569.
    InputAxis axis;
    axis.m_Name = "Broken";
    axis.m_PositiveButton = 100000;
    axis.m_NegativeButton = -7;
    axis.m_AltPositiveButton = kKeyCodeCount;
    axis.m_AltNegativeButton = 0x7FFFFFFF;
    input.GetAxes().push_back(axis);
    // Covers both sides of the valid range, including kKeyCodeCount itself, the first code past
    // the end. A bad code is ignored when written and reads as not pressed.
    for (int code : {-1, -100000, int(kKeyCodeCount), 1 << 20})
    {
        input.SetKeyState(code, 1);
        EXPECT_FALSE(input.GetKey(code));
        EXPECT_FALSE(input.GetKeyDown(code));
        EXPECT_FALSE(input.GetKeyUp(code));
    }
    Frame(0.02); // the frame advances every axis
    EXPECT_FALSE(input.GetButton("Broken"));
    EXPECT_FALSE(input.GetButtonDown("Broken"));
    EXPECT_EQ(0.0f, input.GetAxis("Broken"));
    EXPECT_FALSE(input.GetAnyKey());
    // Removes the axis added above, which is still the last one, so later frames do not process
    // it.
    input.GetAxes().pop_back();
}

// The delayed-call manager is cleared at shutdown; its callbacks may cancel
// and schedule entries while the clear walks them.
TEST_F(PlayerLoopTest, ClearingDelayedCallsSurvivesCallbacksThatChangeTheQueue)
{
    // Uses a manager made for this test and deleted at its end, so the clear does not touch the
    // queue behind GetDelayedCallManager().
    GameManager* made = CreateManagerFromCode(ClassID_DelayedCallManager);
    DelayedCallManager* calls = ObjectCast<DelayedCallManager>(made);
    ASSERT_NE(nullptr, calls);
    TestBehaviour* b = NewBehaviour("b");
    // The callbacks are plain function pointers and cannot capture, so they reach the manager, the
    // target and the counter through statics. These are assigned afresh below, because their
    // initialisers run once in a process.
    static DelayedCallManager* s_Calls = nullptr;
    static Object* s_Target = nullptr;
    static int s_Cleanups = 0;
    s_Calls = calls;
    s_Target = b;
    s_Cleanups = 0;
    static DelayedCallFunction plain = [](Object*, void* userData) {
        // Reads the user data as a C string, so an entry using this callback must pass one. The
        // meddler does not read its user data and can pass null.
        Record(std::string("clear:") + static_cast<const char*>(userData));
    };
    static DelayedCallCleanupFunction cleanup = [](void*) { ++s_Cleanups; };
    // Cancels the entry due next and schedules one that would schedule again forever.
    static DelayedCallFunction meddler = [](Object* object, void*) {
        Record("clear:meddler");
        // Matches by target and function, so one call cancels both plain entries, whatever their
        // user data.
        s_Calls->CancelDelayedCall(s_Target, plain, nullptr, nullptr);
        s_Calls->ScheduleDelayedCall(meddler, object, 0.0f, nullptr, 0.0f, cleanup, kRunOnClearAll);
    };
    calls->ScheduleDelayedCall(meddler, b, 1.0f, nullptr, 0.0f, cleanup, kRunOnClearAll);
    calls->ScheduleDelayedCall(plain, b, 2.0f, (void*)"cancelled", 0.0f, cleanup, kRunOnClearAll);
    calls->ScheduleDelayedCall(plain, b, 3.0f, (void*)"cancelled too", 0.0f, cleanup, 2);
    calls->ClearAll();
    // The entry added during the clear also asks to run on a clear, yet the meddler is recorded
    // once: new entries are cleaned up without being called, which is what lets the clear end.
    EXPECT_EQ((Lines{"clear:meddler"}), EventsStartingWith("clear:"));
    // Each entry's cleanup ran once: the three scheduled here (two cancelled,
    // one cleared) and the one the meddler scheduled during the clear.
    EXPECT_EQ(4, s_Cleanups);
    EXPECT_EQ(0u, calls->GetEntryCount());
    DeleteObjectLocked(calls);
}
}
} // namespace player_loop_tests
