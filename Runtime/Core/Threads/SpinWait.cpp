#include "Runtime/Core/Threads/SpinWait.h"

#include "Runtime/Core/Threads/HighResolutionClock.h"

namespace
{
// Rounds between clock reads: a pause is tens of cycles, a clock read about
// as much again.
const uint32_t kSpinRoundsPerClockRead = 16;
}

SpinWait::SpinWait(uint64_t budgetNanoseconds)
    : m_Start(GetHighResolutionTicks())
    , m_Budget(budgetNanoseconds)
    , m_Rounds(0)
{
}

bool SpinWait::SpinOnce()
{
    SpinYield();
    if (++m_Rounds % kSpinRoundsPerClockRead != 0)
        return true;
    return TicksToNanoseconds(GetHighResolutionTicks() - m_Start) < m_Budget;
}
