#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Core/Threads/HighResolutionClock.h"
#include "Runtime/Core/Threads/SpinWait.h"

namespace spin_wait_tests
{
// Rounds until the spin gives up, capped so a spin that never ends fails
// instead of hanging the suite.
uint64_t RoundsUntilSpent(SpinWait& spin)
{
    const uint64_t kCap = 1ull << 32;
    uint64_t rounds = 1;
    while (spin.SpinOnce() && rounds < kCap)
        ++rounds;
    return rounds;
}

TEST(SpinWait, ANoTimeBudgetEndsAtTheFirstClockRead)
{
    SpinWait spin(0);
    EXPECT_LE(RoundsUntilSpent(spin), 16u);
}

TEST(SpinWait, ABudgetIsSpentOnlyAfterItsTimePassed)
{
    const uint64_t budget = 200000; // 0.2 ms
    const uint64_t start = GetHighResolutionTicks();
    SpinWait spin(budget);
    const uint64_t rounds = RoundsUntilSpent(spin);
    EXPECT_LT(rounds, 1ull << 32);
    EXPECT_GE(TicksToNanoseconds(GetHighResolutionTicks() - start), budget);
}
}
