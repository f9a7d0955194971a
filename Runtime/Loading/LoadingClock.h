#pragma once
#include <cstdint>

// The clock and the sleep that loading integration measures and waits with.
// Installable so that a test can drive time by hand; the default reads the
// monotonic high-resolution clock and suspends the calling thread.
class LoadingClock
{
public:
    virtual ~LoadingClock() {}
    // Monotonic nanoseconds; only differences mean anything.
    virtual uint64_t GetNanoseconds();
    virtual void Sleep(double seconds);
};

// Null restores the default. Not owned; install it while no loading runs.
void SetLoadingClock(LoadingClock* clock);
LoadingClock& GetLoadingClock();

// A main-thread time budget in whole milliseconds, started at construction.
// Integration checks it before each unit of work, so the unit that starts
// just before the budget runs out may overrun it.
class IntegrationTimeSlice
{
public:
    explicit IntegrationTimeSlice(int milliseconds);

    // Whole milliseconds since construction (nanoseconds / 1,000,000).
    uint64_t GetElapsedMilliseconds() const;
    bool IsUsedUp() const;
    int GetMilliseconds() const { return m_Milliseconds; }

private:
    uint64_t m_Start;   // nanoseconds of the loading clock
    int m_Milliseconds;
};
