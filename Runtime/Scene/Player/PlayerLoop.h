#pragma once
#include <cstdint>
#include "Runtime/Core/Startup/EngineService.h"

// One frame of the player, on the main thread: time, background work, the
// fixed steps, Update and LateUpdate with the delayed calls between them,
// the modules' per-frame hooks, rendering, presenting and the per-frame
// resets. The order of the steps is the contract every module relies on.

// Process-wide flags of the frame, all clear at program load.
struct PlayerFrameFlags
{
    int8_t focusEventGate; // -1 until computed; then 1 when focus messages go out, 0 when not
    bool loopRunning;      // set while PlayerLoop runs
    bool presentPending;   // drawn and not yet presented
    bool presentedOnce;    // PlayerPresentIfNeeded ran
};
PlayerFrameFlags& GetPlayerFrameFlags();

// Host clock ticks spent in each phase, summed over a frame and zeroed by
// PlayerPresentFrame, and the number of fixed steps of the last frame.
struct FrameTimingStats
{
    uint64_t fixedBehaviourTicks;
    uint64_t physicsTicks;
    uint64_t behaviourTicks;
    uint64_t delayedCallTicks;
    uint64_t skinningTicks;
    uint64_t animationTicks;
    uint64_t renderTicks;
    int32_t fixedStepCount;
};
FrameTimingStats* GetFrameTimingStats();

// Called twice by the frame, once after the pre-render updates and once
// after the late Update list.
class PlayerFrameObserver
{
public:
    virtual ~PlayerFrameObserver() {}
    virtual void OnFrameStep() = 0;
};

// batchMode suppresses drawing and cursor handling; render enables the
// render block and the steps that need a valid device. The platform passes
// (batch, not batch, null). Always returns 0. A recursive call reports
// "PlayerLoop called recursively!" and returns at once.
int PlayerLoop(bool batchMode, bool render, PlayerFrameObserver* frameObserver);

// Draws the cameras and the GUI; with presentNow also ends and presents.
void PlayerRender(bool presentNow);
// Observer (1), present, clear presentPending, observer (0), zero the stats.
void PlayerPresentFrame();
// Presents when the device presents immediately, else only the first time.
void PlayerPresentIfNeeded(bool presentsImmediately);
// The frame-rate limit for the vertical-sync count into the time manager,
// then the time manager's per-frame update.
void PlayerUpdateTime();
// Whether the mouse lies inside the screen, to the screen manager.
void UpdateCursorInsideScreen();

// Called around each present with 1 before and 0 after, while the hook holds one.
typedef void (*PlayerPresentObserver)(int presenting);
EngineHookSlot<PlayerPresentObserver>& GetPlayerPresentObserverHook();
