#include "Runtime/Scene/Player/PlayerLoop.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Core/Managers/Interfaces/IFrameTimingOverride.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ModuleInterfaces.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Threads/HighResolutionClock.h"
#include "Runtime/Scene/BehaviourManager.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "Runtime/Scene/InputManager.h"
#include "Runtime/Scene/Player/FrameRate.h"
#include "Runtime/Scene/Player/PlayerLoopHooks.h"
#include "Runtime/Scene/Player/PlayerServices.h"
#include "Runtime/Scene/Player/PlayerSettingsAccess.h"
#include "Runtime/Scene/TimeManager.h"

namespace
{
PlayerFrameFlags s_FrameFlags = {-1, false, false, false};
FrameTimingStats s_FrameTimingStats = {};
PlayerPresentObserver s_PresentObserver = nullptr;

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

void RunDelayedCalls(int mask)
{
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    if (calls == nullptr)
        return;
    ScopedFrameTimer timer(s_FrameTimingStats.delayedCallTicks);
    calls->Update(mask);
}

template<class Manager>
void RunBehaviourManager(Manager* manager, uint64_t& counter)
{
    if (manager == nullptr)
        return;
    ScopedFrameTimer timer(counter);
    manager->Update();
}

void UpdateNetworkManager(int index)
{
    GameManager* manager = GetManagerFromContext(index);
    if (manager != nullptr)
        GetPlayerFrameServices().UpdateNetworkManager(*manager);
}

// Steps 18-19: as many fixed steps as game time is ahead of fixed time.
void RunFixedSteps(bool playMode)
{
    TimeManager* time = GetTimeManagerPtr();
    int steps = 0;
    if (time != nullptr)
    {
        IAudio* audio = GetAudioModule();
        while (time->StepFixedTime() && playMode)
        {
            if (steps == 0)
                CallPlayerLoopHook(kHookBeforeFirstFixedStep);
            if (audio != nullptr)
                audio->FixedUpdate();
            RunBehaviourManager(GetFixedBehaviourManagerPtr(), s_FrameTimingStats.fixedBehaviourTicks);
            {
                ScopedFrameTimer timer(s_FrameTimingStats.animationTicks);
                CallPlayerLoopHook(kHookAnimatorFixedStep);
                CallPlayerLoopHook(kHookLegacyAnimationUpdate);
            }
            {
                ScopedFrameTimer timer(s_FrameTimingStats.physicsTicks);
                CallPlayerLoopHook(kHookPhysicsFixedStep);
                CallPlayerLoopHook(kHookPhysics2DFixedStep);
            }
            CallPlayerLoopHook(kHookFixedStepLast);
            RunDelayedCalls(kRunFixedFrameRate);
            ++steps;
        }
        // Outside play mode time still catches up, but nothing runs.
        while (!playMode && time->StepFixedTime())
        {
        }
    }
    s_FrameTimingStats.fixedStepCount = steps;
}

void SendScriptMouseEvents(bool playMode)
{
    if (!playMode || !GetPlayerSettingsAccess().HasBuildSettings() || !GetPlayerSettingsAccess().GetUsesMouseEvents())
        return;
    PlayerFrameServices& frame = GetPlayerFrameServices();
    frame.SendMouseEvents(frame.GetGUIMouseUsed() ? 1 : 0, 1);
}
}

PlayerFrameFlags& GetPlayerFrameFlags()
{
    return s_FrameFlags;
}

FrameTimingStats* GetFrameTimingStats()
{
    return &s_FrameTimingStats;
}

void SetPlayerPresentObserver(PlayerPresentObserver observer)
{
    s_PresentObserver = observer;
}

void PlayerUpdateTime()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    const int vSyncCount = GetPlayerFrameServices().GetVSyncCount();
    time->SetVSyncFrameRate(vSyncCount > 0 ? static_cast<int>(ComputeFrameRateLimit(vSyncCount)) : 0);
    time->Update();
}

void UpdateCursorInsideScreen()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    PlayerScreenServices& screen = GetPlayerScreenServices();
    const Vector2f& mouse = input->GetMousePosition();
    const float width = static_cast<float>(screen.GetWidth());
    const float height = static_cast<float>(screen.GetHeight());
    screen.SetCursorInsideWindow(mouse.x >= 0.0f && mouse.x <= width && mouse.y >= 0.0f && mouse.y <= height);
}

void PlayerPresentFrame()
{
    if (s_PresentObserver != nullptr)
        s_PresentObserver(1);
    GetPlayerGfxDeviceServices().PresentFrame();
    s_FrameFlags.presentPending = false;
    if (s_PresentObserver != nullptr)
        s_PresentObserver(0);
    memset(&s_FrameTimingStats, 0, sizeof(s_FrameTimingStats));
}

void PlayerPresentIfNeeded(bool presentsImmediately)
{
    if (presentsImmediately || !s_FrameFlags.presentedOnce)
        PlayerPresentFrame();
    s_FrameFlags.presentedOnce = true;
}

void PlayerRender(bool presentNow)
{
    PlayerGfxDeviceServices& device = GetPlayerGfxDeviceServices();
    while (!device.IsValidState())
    {
        if (!device.HandleInvalidState())
        {
            LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return;
        }
    }
    PlayerFrameServices& frame = GetPlayerFrameServices();
    frame.RenderOffscreenCameras();
    frame.RenderCameras();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    CallPlayerLoopHook(kHookAfterCameras);

    InputManager* input = GetInputManagerPtr();
    const int eyes = GetPlayerScreenServices().IsStereoEnabled() ? 2 : 1;
    for (int eye = 0; eye < eyes; ++eye)
    {
        if (eye == 1)
            device.SetStereoTarget(1);
        if (input != nullptr)
            input->SetTextFieldInput(false);
        frame.RepaintGUI();
    }
    if (eyes == 2)
        device.SetStereoTarget(0);

    device.FinishRendering();
    s_FrameFlags.presentPending = true;
    if (presentNow)
    {
        device.EndFrame();
        device.PresentFrame();
        s_FrameFlags.presentPending = false;
    }
}

int PlayerLoop(bool batchMode, bool render, PlayerFrameObserver* frameObserver)
{
    // 1. Time.
    IFrameTimingOverride* timingOverride = GetFrameTimingOverride();
    if (timingOverride == nullptr || timingOverride->BeginFrameTiming() == 1)
        PlayerUpdateTime();
    // 2.
    CallPlayerLoopHook(kHookLoopStartFirst);
    CallPlayerLoopHook(kHookLoopStartSecond);
    // 3-4. A frame started from inside a frame would run every pass re-entrantly.
    if (s_FrameFlags.loopRunning)
    {
        ErrorString("PlayerLoop called recursively!");
        return 0;
    }
    s_FrameFlags.loopRunning = true;

    // 5. A lost device that cannot recover skips the whole frame.
    PlayerGfxDeviceServices& device = GetPlayerGfxDeviceServices();
    if (!device.IsValidState() && !device.HandleInvalidState())
    {
        LogString("Skipped frame because GfxDevice is in invalid state (device lost)");
        s_FrameFlags.loopRunning = false;
        return 0;
    }

    PlayerFrameServices& frame = GetPlayerFrameServices();
    const bool playMode = IsPlayModeActive();
    InputManager* input = GetInputManagerPtr();
    IAudio* audio = GetAudioModule();

    // 6-8.
    frame.IntegrateProceduralTextures();
    if (!batchMode)
        UpdateCursorInsideScreen();
    const bool presentImmediate = device.IsPresentImmediate();
    if (!presentImmediate)
    {
        if (!batchMode && s_FrameFlags.presentPending)
            PlayerPresentFrame();
        device.BeginFrameStats();
    }

    // 9-13. Background work and the start of the frame.
    frame.UpdateWebStreams();
    frame.UpdatePreloading();
    if (render)
        frame.RendererSceneBeginFrameUpdate();
    frame.CollectTemporaryRenderTextures(15);
    CallPlayerLoopHook(kHookTextRendering);
    CallPlayerLoopHook(kHookStartOfFrameSecond);

    // 14-17.
    if (playMode && input != nullptr)
        input->ProcessInput();
    RunDelayedCalls(kRunStartupFrame);
    TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr && std::fabs(time->GetTimeScale()) <= 1e-6f)
        CallPlayerLoopHook(kHookTimeScaleZero);
    frame.DeliverPendingNotifications();

    // 18-19. Fixed steps.
    RunFixedSteps(playMode);
    if (playMode)
    {
        CallPlayerLoopHook(kHookPhysicsFrameUpdate);
        CallPlayerLoopHook(kHookPhysics2DFrameUpdate);
    }

    // 20-22. GUI input and the scripts' mouse events.
    const bool textFieldInputBefore = input != nullptr && input->GetTextFieldInput();
    frame.ProcessGUIInput();
    SendScriptMouseEvents(playMode);

    // 23-26. Update.
    CallPlayerLoopHook(kHookNavigationFirstStep);
    CallPlayerLoopHook(kHookWind);
    RunBehaviourManager(GetBehaviourManagerPtr(), s_FrameTimingStats.behaviourTicks);
    RunDelayedCalls(kRunDynamicFrameRate);
    CallPlayerLoopHook(kHookNavigationSecondStep);

    // 27-30. Animation, network, LateUpdate.
    if (playMode)
    {
        {
            ScopedFrameTimer timer(s_FrameTimingStats.animationTicks);
            CallPlayerLoopHook(kHookAnimationFirst);
            CallPlayerLoopHook(kHookLegacyAnimationUpdate);
            CallPlayerLoopHook(kHookAnimationThird);
        }
        UpdateNetworkManager(kNetworkManagerIndex);
        UpdateNetworkManager(kMasterServerInterfaceIndex);
    }
    CallPlayerLoopHook(kHookParticlesStart);
    RunBehaviourManager(GetLateBehaviourManagerPtr(), s_FrameTimingStats.behaviourTicks);
    RunDelayedCalls(kRunDynamicFrameRate);

    // 31-37. Audio and the pre-render updates.
    if (audio != nullptr)
        audio->Update();
    CallPlayerLoopHook(kHookLegacyParticles);
    if (render && device.IsValidState())
        CallPlayerLoopHook(kHookAfterAudioWhenRendering);
    CallPlayerLoopHook(kHookParticlesFinish);
    frame.RunPreRenderUpdates();
    CallPlayerLoopHook(kHookGlobalIllumination);
    if (frameObserver != nullptr)
        frameObserver->OnFrameStep();

    // 38-42.
    {
        ScopedFrameTimer timer(s_FrameTimingStats.skinningTicks);
        if (render && device.IsValidState())
            frame.PrepareSkinnedMeshesForRendering();
    }
    frame.DeliverSendMessageQueue();
    RunBehaviourManager(GetUpdateManagerPtr(), s_FrameTimingStats.behaviourTicks);
    if (frameObserver != nullptr)
        frameObserver->OnFrameStep();
    if (render && device.IsValidState() && audio != nullptr)
        audio->UpdateVideoTextures();

    // 43-44. End of frame and rendering.
    CallPlayerLoopHook(kHookEndOfFrameFirst);
    CallPlayerLoopHook(kHookEndOfFrameSecond);
    CallPlayerLoopHook(kHookEndOfFrameThird);
    CallPlayerLoopHook(kHookEndOfFrameFourth);
    if (render)
    {
        ScopedFrameTimer timer(s_FrameTimingStats.renderTicks);
        if (batchMode)
        {
            RunDelayedCalls(kEndOfFrame);
        }
        else
        {
            PlayerRender(false);
            RunDelayedCalls(kEndOfFrame);
            device.EndFrame();
            PlayerPresentIfNeeded(presentImmediate);
        }
    }

    // 45-50. Per-frame resets.
    frame.RendererSceneEndFrame();
    if (GetPlayerScreenServices().ApplyPendingResolution())
    {
        s_FrameFlags.presentPending = false;
        s_FrameFlags.presentedOnce = false;
    }
    // A receiver may have replaced the input manager meanwhile.
    input = GetInputManagerPtr();
    if (input != nullptr)
        input->EndFrame();
    frame.InputEventQueueEndFrame();
    frame.ProcessDeferredShaderChanges();
    if (input != nullptr && !textFieldInputBefore && input->GetTextFieldInput())
        input->ResetInputAxes();

    // 51-54.
    GetHeapManager().FrameMaintenance(false);
    frame.ProcessDeferredRequest();
    if (presentImmediate)
        device.BeginFrameStats();
    s_FrameFlags.loopRunning = false;
    return 0;
}
