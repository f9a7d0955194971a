#include "Runtime/Core/Threads/HighResolutionClock.h"

#include <ctime>

// Ticks are nanoseconds of CLOCK_MONOTONIC, so the timebase is 1/1. The
// conversion still goes through a numerator/denominator pair so callers never
// assume the unit of a tick.
namespace
{
struct Timebase
{
    uint64_t numerator;
    uint64_t denominator;
};

const Timebase& GetTimebase()
{
    static const Timebase s_Timebase = { 1, 1 };
    return s_Timebase;
}
}

uint64_t GetHighResolutionTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t TicksToNanoseconds(uint64_t ticks)
{
    const Timebase& timebase = GetTimebase();
    if (timebase.numerator == timebase.denominator)
        return ticks;
    return ticks * timebase.numerator / timebase.denominator;
}
