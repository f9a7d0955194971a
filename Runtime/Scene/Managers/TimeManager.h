#pragma once
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Startup/EngineService.h"

// Class 5, global manager 7: the game's clocks.
//
// Game time (the dynamic clock) advances once per frame by the real time
// elapsed, scaled and bounded; the fixed clock follows it in equal steps; the
// active clock is whichever of the two the engine is running right now.
// Main thread only.

// One clock. 32 bytes.
struct TimeHolder
{
    double curTime;        // seconds
    double lastTime;       // curTime one step earlier
    float deltaTime;       // curTime - lastTime
    float smoothDeltaTime;
    float smoothingWeight; // running weight of the smoothing, 0 restarts it
    float invDeltaTime;    // 1 / deltaTime, 1 when deltaTime <= 1e-5
};
static_assert(sizeof(TimeHolder) == 32, "TimeHolder is two doubles and four floats");

// 1 / x when x > 1e-5, else 1.
float CalcInvDeltaTime(float x);

// The host clock the time manager reads: seconds, monotonic. Tests install
// their own clock to drive time exactly; empty, GetTimeSinceStartup is read.
typedef double (*TimeManagerClockFunction)();
EngineHookSlot<TimeManagerClockFunction>& GetTimeManagerClockHook();
double GetTimeManagerClockNow();

// A run that repeats itself: with a step above 0, every frame advances game
// time by exactly the step (scaled, as a capture frame rate does) and the
// clock the time manager reads advances by the step once per frame, so no
// host time reaches the game, its real-time reads or the fixed-step loop.
// The setting belongs to the run: time resets keep it. 0 turns it off;
// false (reported) for a step that is not finite or not in 0-10 s.
[[nodiscard]] bool SetFixedFrameStep(float seconds);
float GetFixedFrameStep();

class TimeManager : public GlobalGameManager
{
public:
    explicit TimeManager(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(TimeManager)
    // The serialized fields; bodies in TimeManagerTransfer.cpp.
    DECLARE_OBJECT_SERIALIZE()
    // Recomputes the fixed clock's inverse and smoothed delta from the step.
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    // Clamps the fixed step to 0.0001-10 and raises the maximum delta to it.
    void CheckConsistency() override;

    // Once per frame, before anything reads time.
    void Update();
    // Called by the fixed-step loop until it answers false; each true is one
    // fixed step, with the active clock switched to the fixed clock.
    bool StepFixedTime();

    void ResetTime(bool isPlaying);
    // The player calls it on every pause change: the next frame is not
    // measured, so time does not jump by the length of the pause.
    void RestartFrameTiming() { m_FirstFrame = true; }
    void DidLoadLevel();

    void SetFixedDeltaTime(float step);
    void SetMaximumDeltaTime(float maximum);
    // Accepts 0 to 100; anything else is reported and ignored.
    void SetTimeScale(float scale);
    void SetCaptureFramerate(int rate) { m_CaptureFramerate = rate; }
    void SetVSyncFrameRate(int rate) { m_VSyncFrameRate = rate; }

    // --- Reads (the scripting accessors convert to float) --------------------
    double GetCurTime() const { return m_ActiveTime.curTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.curTime + m_LevelLoadTimeOffset; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.invDeltaTime; }
    double GetFixedTime() const { return m_FixedTime.curTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    double GetDynamicTime() const { return m_DynamicTime.curTime; }
    // Real time since the reset at the start of this frame, and its change.
    double GetUnscaledTime() const { return m_RealtimeSinceStartup; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    // Real time since the reset, read now.
    double GetRealtimeSinceStartup() const;
    float GetMaximumDeltaTime() const { return m_MaximumDeltaTime; }
    float GetTimeScale() const { return m_TimeScale; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderedFrameCount() const { return m_RenderedFrameCount; }
    int GetCaptureFramerate() const { return m_CaptureFramerate; }
    int GetVSyncFrameRate() const { return m_VSyncFrameRate; }
    bool IsUsingFixedTimeStep() const { return m_InFixedTimeStep; }

    const TimeHolder& GetActiveTimeHolder() const { return m_ActiveTime; }
    const TimeHolder& GetDynamicTimeHolder() const { return m_DynamicTime; }
    const TimeHolder& GetFixedTimeHolder() const { return m_FixedTime; }

private:
    TimeHolder m_FixedTime;   // deltaTime is the fixed step ("Fixed Timestep")
    TimeHolder m_DynamicTime; // the per-frame game clock
    TimeHolder m_ActiveTime;  // copy of the fixed clock inside a fixed step, else of the dynamic one
    bool m_SkipNextUpdate;    // the next Update only clears it
    bool m_FirstFrame;        // the next advancing Update adds 0.02 s scaled
    bool m_FirstFixedStep;    // the next StepFixedTime runs without advancing
    int m_FrameCount;
    int m_RenderedFrameCount;
    int m_CaptureFramerate;   // >= 1: every frame adds exactly 1 / rate, scaled
    double m_ZeroTime;        // host time at which game time would be 0
    double m_StartupTime;     // host time at the reset
    double m_LevelLoadTimeOffset;  // minus the game time of the last level load
    double m_RealtimeSinceStartup; // at the start of this frame
    double m_UnscaledDeltaTime;
    bool m_InFixedTimeStep;
    float m_TimeScale;        // "m_TimeScale", 0-100
    float m_MaximumDeltaTime; // "Maximum Allowed Timestep": real time one frame may add, before scaling
    int m_VSyncFrameRate;     // stored by the player loop, -1 until then
};

// The manager of table index 7; null when the table has none (or holds an
// object that is not a TimeManager).
TimeManager* GetTimeManagerPtr();
// The same for callers that run only once the global managers are loaded.
TimeManager& GetTimeManager();

void RegisterClass_TimeManager();
