/*
 * Runs one frame of the player: time, input, fixed steps, scripts, animation, effects, drawing and
 * presenting, in a fixed order. PlayerLoop fills a FrameContext and hands it to the static phase
 * functions, which call managers, service interfaces and the callbacks of FramePhases. Two static
 * records outlive the frame: the flags, which carry a drawn but not yet presented picture into the
 * next frame, and the timing counters, which add up until PlayerPresentFrame zeroes them. Managers
 * may be absent, so their pointers are tested before use.
 */
#include "Runtime/Scene/Player/PlayerLoop.h"

#include <cmath>
#include <cstring>

#include "Runtime/Containers/WebStream.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Core/Managers/Interfaces/IFrameTimingOverride.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/Core/Services/GUIServices.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/Core/Services/NetworkServices.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Core/Threads/HighResolutionClock.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Scene/Behaviour/BehaviourManager.h"
#include "Runtime/Scene/Managers/DelayedCallManager.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Player/FramePhases.h"
#include "Runtime/Scene/Player/FrameRate.h"
#include "Runtime/Scene/Player/PlayerSettingsAccess.h"
#include "Runtime/Scene/Managers/TimeManager.h"

namespace
{
// These flags link one frame to the next: presentPending marks a drawn picture that still has to
// be shown, presentedOnce that a present has been handled since start or the last resolution
// change, and loopRunning blocks re-entry. GetPlayerFrameFlags hands out the record itself, so
// callers can change them.
PlayerFrameFlags s_FrameFlags = {-1, false, false, false};
FrameTimingStats s_FrameTimingStats = {};

// Adds the host ticks of its lifetime to one counter of the frame statistics.
class ScopedFrameTimer
{
public:
    explicit ScopedFrameTimer(uint64_t& counter) : m_Counter(counter), m_Start(GetHighResolutionTicks()) {}
    ~ScopedFrameTimer() { m_Counter += GetHighResolutionTicks() - m_Start; }

private:
    uint64_t& m_Counter;
    uint64_t m_Start;
};

// What one frame knows from its start: the arguments and the answers read once.
struct FrameContext
{
    bool batchMode;
    bool render;
    bool playMode;
    bool presentImmediate;       // the device presents at the end of each frame
    bool textFieldInputBefore;   // the input manager's flag before the GUI took its input
    PlayerFrameObserver* observer;
};

// Asked afresh at each use instead of being kept in the context, because the device can become
// invalid in the middle of a frame.
bool CanRenderThisFrame(const FrameContext& frame)
{
    return frame.render && GetGfxDeviceServices().IsValidState();
}

void RunDelayedCalls(int mask)
{
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    if (calls == nullptr)
        return;
    ScopedFrameTimer timer(s_FrameTimingStats.delayedCallTicks);
    calls->Update(mask);
}

// Several managers may share one counter: Update, LateUpdate and the update manager all add to
// behaviourTicks.
void RunBehaviourManager(BaseBehaviourManager* manager, uint64_t& counter)
{
    if (manager == nullptr)
        return;
    ScopedFrameTimer timer(counter);
    manager->Update();
}

void RunTimedFramePhase(FramePhase phase, uint64_t& counter)
{
    ScopedFrameTimer timer(counter);
    RunFramePhase(phase);
}

void NotifyObserver(const FrameContext& frame)
{
    if (frame.observer != nullptr)
        frame.observer->OnFrameStep();
}

// --- The phases of a frame, in the order PlayerLoop runs them ---------------------

// The device's frame begins; a device that presents late shows the previous frame now.
void BeginDeviceFrame(FrameContext& frame)
{
    if (GetTextureServices().HasProceduralTextureSystem())
        GetTextureServices().IntegrateProceduralTextures(false);
    if (!frame.batchMode)
        UpdateCursorInsideScreen();
    GfxDeviceServices& device = GetGfxDeviceServices();
    // Read once per frame, so that the choice made here and those in RenderAndPresent and
    // ResetPerFrameState agree even if the device's answer changes meanwhile.
    frame.presentImmediate = device.IsPresentImmediate();
    if (!frame.presentImmediate)
    {
        // PlayerRender set the flag in an earlier frame; it is clear if that picture was already
        // shown or a resolution change discarded it.
        if (!frame.batchMode && s_FrameFlags.presentPending)
            PlayerPresentFrame();
        // A late-presenting device starts its statistics here, after the previous picture is
        // shown; an immediate one starts them at the end of ResetPerFrameState.
        device.BeginFrameStats();
    }
}

// Downloads publish what they wrote, background loads integrate within their
// time slice, and the renderer and text caches start their frame.
void IntegrateBackgroundWork(const FrameContext& frame)
{
    WebStream::UpdateAllStreams();
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->Tick();
    if (frame.render)
        GetRenderSettingsServices().RendererSceneBeginFrameUpdate();
    GetTextureServices().CollectTemporaryRenderTextures(15);
    RunFramePhase(kFramePhaseScriptReleases);
    RunFramePhase(kFramePhaseTextRendering);
    RunFramePhase(kFramePhaseCanvasRects);
}

void ProcessInputAndStartupCalls(const FrameContext& frame)
{
    InputManager* input = GetInputManagerPtr();
    if (frame.playMode && input != nullptr)
        input->ProcessInput();
    RunDelayedCalls(kRunStartupFrame);
    GetPlatformShellServices().DeliverPendingNotifications();
}

// As many fixed steps as game time is ahead of fixed time.
void RunFixedSteps(const FrameContext& frame)
{
    TimeManager* time = GetTimeManagerPtr();
    int steps = 0;
    if (time != nullptr)
    {
        IAudio& audio = GetAudioModuleSlot().Get();
        // StepFixedTime both tests and advances, so it is called once per round. Each step runs
        // scripts, animation, physics and then the delayed calls, so a delayed call sees that
        // step's physics. Play mode was read at the frame's start, and a change made by a script
        // takes effect in the next frame.
        while (time->StepFixedTime() && frame.playMode)
        {
            audio.FixedUpdate();
            RunBehaviourManager(GetFixedBehaviourManagerPtr(), s_FrameTimingStats.fixedBehaviourTicks);
            RunTimedFramePhase(kFramePhaseFixedAnimation, s_FrameTimingStats.animationTicks);
            RunTimedFramePhase(kFramePhaseFixedPhysics, s_FrameTimingStats.physicsTicks);
            RunDelayedCalls(kRunFixedFrameRate);
            ++steps;
        }
        // Outside play mode time still catches up, but nothing runs.
        while (!frame.playMode && time->StepFixedTime())
        {
        }
    }
    // Assigned, not added, so it holds this frame's steps alone, and 0 when there is no time
    // manager; the tick counters beside it accumulate.
    s_FrameTimingStats.fixedStepCount = steps;
    // Runs once per frame in play mode, even when no fixed step was due.
    if (frame.playMode)
        RunFramePhase(kFramePhasePhysicsFrameUpdate);
}

// The GUI takes this frame's input first; the scripts then get the mouse
// events the GUI did not use.
void ProcessGUIInput(FrameContext& frame)
{
    InputManager* input = GetInputManagerPtr();
    // Remembered before the GUI runs so that ResetPerFrameState can tell whether text input was
    // switched on during this frame.
    frame.textFieldInputBefore = input != nullptr && input->GetTextFieldInput();
    GUIServices& gui = GetGUIServices();
    gui.ProcessInput();
    // HasBuildSettings is tested first so that the mouse event setting is asked for only when
    // there are build settings to hold it.
    if (frame.playMode && GetPlayerSettingsAccess().HasBuildSettings() && GetPlayerSettingsAccess().GetUsesMouseEvents())
        GetScriptingServices().SendMouseEvents(gui.GetMouseUsed() ? 1 : 0, 1);
}

// Not tied to play mode, unlike RunAnimationAndNetwork: the scripts' managers run whenever they
// exist.
void RunUpdate()
{
    RunFramePhase(kFramePhaseNavigationUpdate);
    RunFramePhase(kFramePhaseWind);
    RunBehaviourManager(GetBehaviourManagerPtr(), s_FrameTimingStats.behaviourTicks);
    RunDelayedCalls(kRunDynamicFrameRate);
    RunFramePhase(kFramePhaseNavigationObstacles);
}

void UpdateNetworkManager(int index)
{
    if (GameManager* manager = GetManagerFromContext(index))
        GetNetworkServices().UpdateManager(*manager);
}

void RunAnimationAndNetwork(const FrameContext& frame)
{
    if (!frame.playMode)
        return;
    RunTimedFramePhase(kFramePhaseAnimation, s_FrameTimingStats.animationTicks);
    UpdateNetworkManager(kNetworkManagerIndex);
    UpdateNetworkManager(kMasterServerInterfaceIndex);
}

void RunLateUpdate()
{
    RunFramePhase(kFramePhaseParticleJobsStart);
    RunBehaviourManager(GetLateBehaviourManagerPtr(), s_FrameTimingStats.behaviourTicks);
    RunFramePhase(kFramePhaseClothScene);
    // The second pass with this mask in a frame: a call that falls due after the one in RunUpdate
    // can still run before rendering.
    RunDelayedCalls(kRunDynamicFrameRate);
}

void UpdateAudioAndEffects()
{
    GetAudioModuleSlot().Get().Update();
    RunFramePhase(kFramePhaseLegacyParticles);
    // Ends the particle update whose jobs RunLateUpdate started, so LateUpdate, the cloth step and
    // the audio update fall between start and finish.
    RunFramePhase(kFramePhaseParticlesFinish);
    RunPreRenderUpdates();
    RunFramePhase(kFramePhaseGlobalIllumination);
}

void PrepareRendering(const FrameContext& frame)
{
    {
        // The inner block ends the timer before the queued messages run, so their time is not
        // counted as skinning.
        ScopedFrameTimer timer(s_FrameTimingStats.skinningTicks);
        if (CanRenderThisFrame(frame))
            GetRendererServices().PrepareSkinnedMeshesForRendering();
    }
    RunFramePhase(kFramePhaseQueuedMessages);
    RunBehaviourManager(GetUpdateManagerPtr(), s_FrameTimingStats.behaviourTicks);
    RunFramePhase(kFramePhaseCanvasesBeforeRender);
    // The observer's second call in a frame; the first comes from PlayerLoop before skinning.
    NotifyObserver(frame);
    if (CanRenderThisFrame(frame))
        GetAudioModuleSlot().Get().UpdateVideoTextures();
}

// Drawn, then the end-of-frame coroutines, then presented. In batch mode
// nothing is drawn, but the coroutines still run.
void RenderAndPresent(const FrameContext& frame)
{
    // A false render skips the end-of-frame calls as well, so the batch branch below is reached
    // only by a caller that passes both batchMode and render.
    if (!frame.render)
        return;
    // Covers the end-of-frame calls too, whose time therefore counts in both renderTicks and
    // delayedCallTicks. The timer ends after a present made below, so its ticks are added after
    // the counters were zeroed.
    ScopedFrameTimer timer(s_FrameTimingStats.renderTicks);
    if (frame.batchMode)
    {
        RunDelayedCalls(kEndOfFrame);
        return;
    }
    PlayerRender(false);
    // Runs after drawing but before EndFrame, so end-of-frame calls find the finished picture
    // while the device's frame is still open.
    RunDelayedCalls(kEndOfFrame);
    GetGfxDeviceServices().EndFrame();
    PlayerPresentIfNeeded(frame.presentImmediate);
}

void ResetPerFrameState(const FrameContext& frame)
{
    GetRenderSettingsServices().RendererSceneEndFrame();
    if (GetScreenServices().ApplyPendingResolution())
    {
        // A picture drawn at the old resolution must not be shown at the next frame's start.
        // Clearing presentedOnce makes the next drawn frame present at once, even on a
        // late-presenting device.
        s_FrameFlags.presentPending = false;
        s_FrameFlags.presentedOnce = false;
    }
    // A receiver may have replaced the input manager meanwhile.
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
        input->EndFrame();
    GetGUIServices().InputEventQueueEndFrame();
    GetShaderServices().ProcessDeferredShaderChanges();
    // Text input was off before the GUI took its input and is on now, so a text field became
    // active in this frame; the axes are reset so that their values do not linger while the user
    // types.
    if (input != nullptr && !frame.textFieldInputBefore && input->GetTextFieldInput())
        input->ResetInputAxes();
    GetHeapManager().FrameMaintenance(false);
    GetPlatformShellServices().ProcessDeferredRequest();
    if (frame.presentImmediate)
        GetGfxDeviceServices().BeginFrameStats();
}
}

PlayerFrameFlags& GetPlayerFrameFlags()
{
    return s_FrameFlags;
}

FrameTimingStats* GetFrameTimingStats()
{
    // Points at the live counters, which the next PlayerPresentFrame zeroes; a caller that needs
    // the values longer must copy them.
    return &s_FrameTimingStats;
}

ORVIX_DEFINE_HOOK_SLOT(PlayerPresentObserver, PlayerPresentObserver)

void PlayerUpdateTime()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    const int vSyncCount = GetRenderSettingsServices().GetVSyncCount();
    // The limit is cut to a whole number: 75 Hz with a vSyncCount of 2 gives 37.5 and is passed on
    // as 37. 0 tells the time manager that vsync is off.
    time->SetVSyncFrameRate(vSyncCount > 0 ? static_cast<int>(ComputeFrameRateLimit(vSyncCount)) : 0);
    time->Update();
}

void UpdateCursorInsideScreen()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    ScreenServices& screen = GetScreenServices();
    const Vector2f& mouse = input->GetMousePosition();
    const float width = static_cast<float>(screen.GetWidth());
    const float height = static_cast<float>(screen.GetHeight());
    // Both edges count as inside: on a window 1920 wide, x = 0 and x = 1920 pass and 1921 does
    // not.
    screen.SetCursorInsideWindow(mouse.x >= 0.0f && mouse.x <= width && mouse.y >= 0.0f && mouse.y <= height);
}

void PlayerPresentFrame()
{
    if (PlayerPresentObserver before = GetPlayerPresentObserverHook().Get())
        before(1);
    GetGfxDeviceServices().PresentFrame();
    s_FrameFlags.presentPending = false;
    // The hook is read again because the first call or the present may have changed it. The
    // argument tells the two calls apart: 1 before the present, 0 after.
    if (PlayerPresentObserver after = GetPlayerPresentObserverHook().Get())
        after(0);
    // Cleared last, so that the observer can still read the finished counters in both of its
    // calls.
    memset(&s_FrameTimingStats, 0, sizeof(s_FrameTimingStats));
}

void PlayerPresentIfNeeded(bool presentsImmediately)
{
    // On a late-presenting device the first drawn frame is shown at once. The second stays pending
    // and appears when the third begins, and so on, one frame behind.
    if (presentsImmediately || !s_FrameFlags.presentedOnce)
        PlayerPresentFrame();
    s_FrameFlags.presentedOnce = true;
}

void PlayerRender(bool presentNow)
{
    GfxDeviceServices& device = GetGfxDeviceServices();
    // A true answer from HandleInvalidState means try again, so the loop ends with a valid device
    // or gives up; giving up leaves presentPending as it was.
    while (!device.IsValidState())
    {
        if (!device.HandleInvalidState())
        {
            ReportMessageAtLine("Skipped rendering frame because GfxDevice is in invalid state (device lost)", kLogModeLog, 1431);
            return;
        }
    }
    CameraServices& cameras = GetCameraServices();
    cameras.RenderOffscreenCameras();
    cameras.RenderCameras();
    // The cameras may already have begun the device's frame; it is begun here only if they did
    // not, so that the overlay and the GUI have a frame to draw into.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    RunFramePhase(kFramePhaseCanvasOverlay);

    InputManager* input = GetInputManagerPtr();
    const int eyes = GetScreenServices().IsStereoEnabled() ? 2 : 1;
    for (int eye = 0; eye < eyes; ++eye)
    {
        if (eye == 1)
            device.SetStereoTarget(1);
        // Cleared before each repaint, so an earlier value does not survive; what the last repaint
        // leaves is what ResetPerFrameState compares.
        if (input != nullptr)
            input->SetTextFieldInput(false);
        GetGUIServices().Repaint();
    }
    // Drawing returns to the first eye's target, since the loop left the second one selected.
    if (eyes == 2)
        device.SetStereoTarget(0);

    device.FinishRendering();
    s_FrameFlags.presentPending = true;
    // PlayerLoop passes false and ends the frame itself after the end-of-frame calls. A direct
    // present here bypasses PlayerPresentFrame, so the observer is not called and the timing
    // counters keep their values.
    if (presentNow)
    {
        device.EndFrame();
        device.PresentFrame();
        s_FrameFlags.presentPending = false;
    }
}

int PlayerLoop(bool batchMode, bool render, PlayerFrameObserver* frameObserver)
{
    // Any answer but 1 means the override governs time, and the time manager is not updated here.
    if (GetFrameTimingOverrideSlot().Get().BeginFrameTiming() == 1)
        PlayerUpdateTime();
    // A frame started from inside a frame would run every pass re-entrantly.
    if (s_FrameFlags.loopRunning)
    {
        ReportMessageAtLine("PlayerLoop called recursively!", kLogModeError, 1576);
        return 0;
    }
    s_FrameFlags.loopRunning = true;
    // A lost device that cannot recover skips the whole frame.
    GfxDeviceServices& device = GetGfxDeviceServices();
    if (!device.IsValidState() && !device.HandleInvalidState())
    {
        ReportMessageAtLine("Skipped frame because GfxDevice is in invalid state (device lost)", kLogModeLog, 1585);
        // Each way out after the flag is set must clear it, otherwise all later frames would be
        // refused as recursive.
        s_FrameFlags.loopRunning = false;
        return 0;
    }

    // The true for presentImmediate is only a starting value; BeginDeviceFrame replaces it with
    // the device's answer before it is read.
    FrameContext frame = {batchMode, render, IsPlayModeActive(), true, false, frameObserver};
    // The order is the contract every subsystem relies on: the physics step
    // sees what FixedUpdate moved, Update sees the physics results, LateUpdate
    // sees the animation results, and the cameras render what all of them left.
    BeginDeviceFrame(frame);
    IntegrateBackgroundWork(frame);
    ProcessInputAndStartupCalls(frame);
    RunFixedSteps(frame);
    ProcessGUIInput(frame);
    RunUpdate();
    RunAnimationAndNetwork(frame);
    RunLateUpdate();
    UpdateAudioAndEffects();
    NotifyObserver(frame);
    PrepareRendering(frame);
    RenderAndPresent(frame);
    ResetPerFrameState(frame);

    s_FrameFlags.loopRunning = false;
    return 0;
}
