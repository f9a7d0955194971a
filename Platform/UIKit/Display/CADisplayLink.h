#pragma once
#include <cstdint>
#include <functional>

class NSRunLoop;

// Calls its action on every frameInterval-th refresh of the display, once
// added to a run loop. The interval is at least 1.
class CADisplayLink
{
public:
    explicit CADisplayLink(const std::function<void()>& action);
    ~CADisplayLink();

    // An interval below 1 is refused with the assertion "animationFrameInterval >= 1".
    void SetFrameInterval(int interval);
    int GetFrameInterval() const { return m_FrameInterval; }

    void AddToRunLoop(NSRunLoop& runLoop);
    // Leaves the run loop; the action is not called again.
    void Invalidate();

    // One display refresh (the run loop calls it).
    void OnDisplayRefresh();
    uint64_t GetFireCount() const { return m_FireCount; }

private:
    CADisplayLink(const CADisplayLink&) = delete;
    CADisplayLink& operator=(const CADisplayLink&) = delete;

    std::function<void()> m_Action;
    NSRunLoop* m_RunLoop = nullptr;
    int m_FrameInterval = 1;
    int m_RefreshesSinceFire = 0;
    uint64_t m_FireCount = 0;
};
