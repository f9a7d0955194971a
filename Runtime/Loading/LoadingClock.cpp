/*
 * Serves time and sleep through an installable clock, with a static default behind it, and
 * measures time slices by comparing a start stamp with a later reading of whichever clock is then
 * installed.
 */
#include "Runtime/Loading/LoadingClock.h"

#include <atomic>
#include "Runtime/Core/Threads/HighResolutionClock.h"
#include "Runtime/Core/Threads/Thread.h"

uint64_t LoadingClock::GetNanoseconds()
{
    return TicksToNanoseconds(GetHighResolutionTicks());
}

void LoadingClock::Sleep(double seconds)
{
    Thread::Sleep(seconds);
}

namespace
{
LoadingClock s_DefaultClock;
std::atomic<LoadingClock*> s_Clock{nullptr};
}

void SetLoadingClock(LoadingClock* clock)
{
    s_Clock.store(clock, std::memory_order_release);
}

LoadingClock& GetLoadingClock()
{
    LoadingClock* clock = s_Clock.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : s_DefaultClock;
}

IntegrationTimeSlice::IntegrationTimeSlice(int milliseconds)
    : m_Start(GetLoadingClock().GetNanoseconds())
    , m_Milliseconds(milliseconds)
{
}

uint64_t IntegrationTimeSlice::GetElapsedMilliseconds() const
{
    uint64_t now = GetLoadingClock().GetNanoseconds();
    // A clock that went back counts as no time spent.
    return now > m_Start ? (now - m_Start) / 1000000u : 0;
}

bool IntegrationTimeSlice::IsUsedUp() const
{
    // Without this test a budget of -1 would become a huge unsigned number in the cast below, and
    // the slice would practically never end.
    if (m_Milliseconds <= 0)
        return true;
    return GetElapsedMilliseconds() >= static_cast<uint64_t>(m_Milliseconds);
}
