#pragma once
#include <cstdint>
#include <functional>

class CADisplayLink;

// The main thread's run loop: tasks queued for a later turn and the display
// refreshes that tick the display links. One turn runs the tasks that were
// due when it began (a task queued during the turn waits for the next one),
// then at most one display refresh. Refreshes come from the monotonic clock
// at 60 Hz, or, with manual refreshes, only from StepRefreshes (tests).
class NSRunLoop
{
public:
    enum { kRefreshesPerSecond = 60 };

    static NSRunLoop& Main();

    // performSelector:afterDelay: -- a delay of 0 or less runs the task on
    // the next turn, never inside the current one.
    void PerformAfterDelay(const std::function<void()>& task, double delaySeconds);
    size_t GetPendingTaskCount() const;

    void AddDisplayLink(CADisplayLink* link);
    void RemoveDisplayLink(CADisplayLink* link);

    void RunOnce();
    // Turns until Stop; between turns it sleeps until the next refresh or task.
    void Run();
    // Async-signal-safe: Run returns after the current turn.
    void Stop();
    bool IsStopRequested() const;
    // Forgets a Stop (a new run starts).
    void ClearStop();

    void SetManualRefresh(bool manual);
    // Unpaced: a refresh every turn, without waiting for the clock. For batch
    // runs at a fixed frame step, whose game time never reads the clock.
    void SetUnpacedRefresh(bool unpaced) { m_UnpacedRefresh = unpaced; }
    // Ticks every display link `count` times, as that many refreshes would.
    void StepRefreshes(int count);
    uint64_t GetRefreshCount() const { return m_RefreshCount; }

    // Drops every task and display link (end of a run, tests).
    void Reset();

private:
    void FireRefresh();
    double SecondsUntilNextEvent(double now) const;

    struct Task;
    struct State;
    State* m_State = nullptr;
    uint64_t m_RefreshCount = 0;
    double m_NextRefresh = 0.0; // clock seconds; 0 until the first automatic turn
    bool m_ManualRefresh = false;
    bool m_UnpacedRefresh = false;
};
